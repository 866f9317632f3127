#pragma once
/// The native part reached through JNI, as on a phone: the activity is a Java object, "getInfo"
/// and the send-to-platform method are Java methods, and Java hands its replies to the game by
/// object name and entry name through a static native method of the player class.
///
/// - The activity is taken once (`JniActivity::Attach`) from a static field of the player
///   class and kept as a global reference; the player class too. Every other reference is a
///   local one, released on every path (`Local`), also in a loop that never returns to Java.
/// - Texts cross as UTF-16 (`NewString`, `GetStringRegion`), never as modified UTF-8, so that
///   Chinese text and characters outside the BMP (emoji) arrive unchanged. A text with a NUL
///   character is refused both ways with an error naming it, as is text that is not UTF-8 (game
///   side) or holds a lone surrogate (Java side).
/// - A Java exception is cleared and logged by the call that met it, before any further JNI
///   call; the call then acts as if the native part had not answered.
/// - Java may deliver replies (and log lines) from any of its threads. They wait in an inbox
///   under a lock and are handed to the World's Native service on the game thread, at the start
///   of Phase::NativeMessages, which delivers them in that same phase.
///
/// Everything but the delivery entry runs on the game thread.

#include <jni.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/native/native.h"

namespace eng::jni {

/// The process's Java VM: set once by whoever holds it (a library's JNI_OnLoad, or the program
/// that created the VM).
void SetVM(JavaVM* vm);
JavaVM* VM();
/// The calling thread's JNI environment; a thread that is not attached is attached (as a
/// daemon). Null without a VM.
JNIEnv* Env();

/// Strict conversions between UTF-8 and UTF-16. False with `error` set on text that is not
/// UTF-8 (overlong forms, surrogates and values above U+10FFFF included), on a lone surrogate,
/// and on a NUL character.
bool Utf8ToUtf16(std::string_view in, std::u16string& out, std::string& error);
bool Utf16ToUtf8(std::u16string_view in, std::string& out, std::string& error);

/// A local reference, deleted when this goes.
template <class T = jobject>
class Local {
 public:
  Local() = default;
  Local(JNIEnv* env, T ref) : env_(env), ref_(ref) {}
  Local(Local&& o) noexcept : env_(o.env_), ref_(std::exchange(o.ref_, nullptr)) {}
  Local& operator=(Local&& o) noexcept {
    if (this != &o) {
      reset();
      env_ = o.env_;
      ref_ = std::exchange(o.ref_, nullptr);
    }
    return *this;
  }
  Local(const Local&) = delete;
  Local& operator=(const Local&) = delete;
  ~Local() { reset(); }

  T get() const { return ref_; }
  explicit operator bool() const { return ref_ != nullptr; }
  void reset() {
    if (ref_) env_->DeleteLocalRef(ref_);
    ref_ = nullptr;
  }

 private:
  JNIEnv* env_ = nullptr;
  T ref_ = nullptr;
};

/// When a Java exception is pending: clears it and returns its text (the throwable's
/// toString(), e.g. "java.lang.IllegalStateException: why"). Empty when none is pending.
std::string TakeException(JNIEnv* env);

/// A Java string of UTF-8 text; empty with `error` set when the text cannot cross (see above)
/// or Java could not make it (the exception is cleared).
Local<jstring> NewString(JNIEnv* env, std::string_view text, std::string& error);
/// The UTF-8 text of a Java string; none with `error` set for a null reference, a NUL
/// character or a lone surrogate.
std::optional<std::string> GetString(JNIEnv* env, jstring s, std::string& error);

/// The names the game and the Java side know each other by (JNI forms: "a/b/C").
struct ActivityNames {
  /// The player class: a static field holding the current activity (any object), and the
  /// static native methods registered by `Attach`.
  std::string playerClass;
  std::string activityField;
  /// The activity's methods: String getInfo() and void send(int id, String payload).
  std::string getInfo;
  std::string sendToPlatform;
  /// Native methods of the player class: void deliver(String object, String entry, String
  /// text) and void log(int level, String text) (0 information, 1 warning, 2 error).
  std::string deliver;
  std::string log;
};

/// The activity of a native part in Java.
class JniActivity : public NativeActivity {
 public:
  explicit JniActivity(ActivityNames names);
  ~JniActivity() override;
  JniActivity(const JniActivity&) = delete;
  JniActivity& operator=(const JniActivity&) = delete;

  /// Takes the current activity of the player class, finds its methods and registers the
  /// player class's native methods; from now on this activity takes the replies Java delivers
  /// (one at a time: the last attached takes them). False with `error` set when there is no
  /// VM, no player class, no current activity or a method is missing.
  bool Attach(std::string& error);
  bool attached() const { return activity_ != nullptr; }

  std::string getInfo() override;
  void sendMessageToPlatform(int messageId, const std::optional<std::string>& payload) override;
  /// Phase::NativeMessages: hands what Java delivered since the last frame to the World's
  /// Native service, in the order it came.
  void OnPhase(World& world, Phase phase) override;

  /// The activity object (a global reference), for the further methods a caller knows of.
  jobject activity() const { return activity_; }
  /// A method of the activity's class; null when it has none (no exception left pending).
  jmethodID FindMethod(JNIEnv* env, const char* name, const char* signature) const;
  /// Clears and logs a pending exception of a call to `what`; true when there was one.
  static bool CheckException(JNIEnv* env, std::string_view what);
  /// Replies and log lines delivered and not yet handed out (any thread may add to them).
  static size_t Waiting();

 private:
  void Detach();

  ActivityNames names_;
  jclass player_ = nullptr;     // global reference
  jobject activity_ = nullptr;  // global reference
  jmethodID getInfo_ = nullptr;
  jmethodID send_ = nullptr;
};

}  // namespace eng::jni
