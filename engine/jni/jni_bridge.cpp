/*
 * Carries texts between the game and a Java activity over JNI, as UTF-8 on the game's side and
 * UTF-16 on Java's. Once the VM is set, attaching an activity looks up its methods, registers two
 * native methods on the player class and makes the attaching object the owner of a shared inbox.
 * Calls out to Java run at once on the calling thread. What Java delivers is converted on whatever
 * thread it comes from and waits in the inbox, under its mutex, until the owner's NativeMessages
 * phase hands messages to the Native service and writes log lines. Failures become log lines or
 * error texts, and the Java exceptions met on the way are cleared.
 */
#include "engine/jni/jni_bridge.h"

#include <atomic>
#include <climits>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/log.h"

namespace eng::jni {

namespace {

// Atomic because Env() reads it on whichever thread needs a JNIEnv.
std::atomic<JavaVM*> g_vm{nullptr};

// Pads with zeros to at least `digits` places, so Hex(10, 2) gives "0A"; a larger value is not
// cut.
std::string Hex(unsigned v, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*X", digits, v);
  return buf;
}

/// What Java delivered, waiting for the game thread.
struct Incoming {
  // For a log line `level` and `text` count; for a message `object`, `entry` and `text` do.
  bool isLog = false;
  LogLevel level = LogLevel::Info;
  std::string object;
  std::string entry;
  std::string text;
};

/// Replies and log lines from Java. Its mutex is the native part's one lock (besides it the game
/// locks only while a singleton instance is made, and in the mobile ads SDK's notice queue):
/// Java may deliver from any of its threads, and the game thread takes the whole list once a
/// frame. The lock is held only to add an item or to swap the list out; nothing of the game runs
/// under it.
struct Inbox {
  std::mutex mutex;
  std::vector<Incoming> items;
  /// The activity that takes the items (the last attached); none: items are dropped.
  const JniActivity* owner = nullptr;
  // The thread that called Attach; meaningful while `owner` is set.
  std::thread::id gameThread;
};

Inbox& TheInbox() {
  // Never destroyed: a Java thread may still deliver while the process ends.
  static Inbox* inbox = new Inbox;
  return *inbox;
}

// The owner is tested under the same lock that Detach takes to clear it, so nothing can slip into
// the list after a detach has emptied it.
void Push(Incoming item) {
  Inbox& inbox = TheInbox();
  std::lock_guard lock(inbox.mutex);
  if (inbox.owner) inbox.items.push_back(std::move(item));
}

void PushError(std::string text) {
  Incoming item;
  item.isLog = true;
  item.level = LogLevel::Error;
  item.text = std::move(text);
  Push(std::move(item));
}

// False on every thread while no activity is attached; a log line arriving then goes to Push,
// which drops it.
bool OnGameThread() {
  Inbox& inbox = TheInbox();
  std::lock_guard lock(inbox.mutex);
  return inbox.owner && inbox.gameThread == std::this_thread::get_id();
}

// The player class's native methods. Java may call them from any thread: they only read their
// arguments and add to the inbox.

void JNICALL DeliverFromJava(JNIEnv* env, jclass, jstring object, jstring entry, jstring text) {
  Incoming item;
  std::string error;
  // Names the text being read, so that the error tells which one failed. Reading stops at the
  // first failure: with a null entry name the message ends in "its entry name is null" and the
  // third text is not looked at.
  const char* part = "object name";
  std::optional<std::string> o = GetString(env, object, error);
  std::optional<std::string> e, t;
  if (o) {
    part = "entry name";
    e = GetString(env, entry, error);
  }
  if (o && e) {
    part = "text";
    t = GetString(env, text, error);
  }
  if (!o || !e || !t) {
    std::string to = o ? " to \"" + log::Excerpt(*o) + "\"" : std::string();
    if (o && e) to += " entry " + log::Excerpt(*e);
    PushError("JNI: a reply from Java" + to + " was dropped: its " + part + " " + error);
    return;
  }
  item.object = std::move(*o);
  item.entry = std::move(*e);
  item.text = std::move(*t);
  Push(std::move(item));
}

void JNICALL LogFromJava(JNIEnv* env, jclass, jint level, jstring text) {
  std::string error;
  std::optional<std::string> t = GetString(env, text, error);
  Incoming item;
  item.isLog = true;
  // Zero and below is Info, 1 is Warning, 2 and above is Error, so no level from Java is out of
  // range.
  item.level = level <= 0 ? LogLevel::Info : level == 1 ? LogLevel::Warning : LogLevel::Error;
  if (t) {
    item.text = std::move(*t);
  } else {
    item.level = LogLevel::Error;
    item.text = "JNI: a log line from Java cannot be read: its text " + error;
  }
  // On the game thread a line is written at once, in its place among the game's own.
  if (OnGameThread())
    log::Write(item.level, item.text);
  else
    Push(std::move(item));
}

}  // namespace

// The VM ----------------------------------------------------------------------------------------

void SetVM(JavaVM* vm) {
  g_vm.store(vm);
}

JavaVM* VM() {
  return g_vm.load();
}

JNIEnv* Env() {
  // Gives null when no VM has been set or the thread cannot be attached. A thread the VM does not
  // know yet is attached here, as a daemon so that it does not hold up the VM's shutdown.
  JavaVM* vm = VM();
  if (!vm) return nullptr;
  void* env = nullptr;
  const jint got = vm->GetEnv(&env, JNI_VERSION_1_8);
  if (got == JNI_EDETACHED) {
    if (vm->AttachCurrentThreadAsDaemon(&env, nullptr) != JNI_OK) return nullptr;
  } else if (got != JNI_OK) {
    return nullptr;
  }
  return static_cast<JNIEnv*>(env);
}

// Texts -----------------------------------------------------------------------------------------

bool Utf8ToUtf16(std::string_view in, std::u16string& out, std::string& error) {
  // Indexed by sequence length: the smallest code point that needs that many bytes. It refuses
  // overlong forms: C0 80 decodes to 0 in two bytes, below 0x80.
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  out.clear();
  out.reserve(in.size());
  size_t i = 0;
  while (i < in.size()) {
    const auto lead = static_cast<unsigned char>(in[i]);
    size_t length = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
      length = 1;
      cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      cp = lead & 0x07;
    }
    // A length of 0 means the byte cannot start a sequence. The bounds test comes before the loop,
    // so a sequence cut off by the end of the text is refused without reading past it.
    bool ok = length > 0 && i + length <= in.size();
    for (size_t k = 1; ok && k < length; ++k) {
      const auto next = static_cast<unsigned char>(in[i + k]);
      ok = (next & 0xC0) == 0x80;
      cp = (cp << 6) | (next & 0x3F);
    }
    // The upper limit is needed because leads up to F7 pass the mask above and can give values
    // beyond U+10FFFF. Surrogates are refused since they stand for no character by themselves.
    if (ok) ok = cp >= kSmallest[length] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
    if (!ok) {
      // Error texts here are the end of a sentence; callers put the subject before them, as in
      // "its text is not UTF-8 ...".
      error = "is not UTF-8 (byte 0x" + Hex(lead, 2) + " at " + std::to_string(i) + ")";
      return false;
    }
    if (cp == 0) {
      error = "holds a NUL character (U+0000) at byte " + std::to_string(i);
      return false;
    }
    // Beyond 16 bits a character takes two units. U+1F600 less 0x10000 is 0xF600; its upper ten
    // bits, 0x3D, give D83D and its lower ten, 0x200, give DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += length;
  }
  return true;
}

// On failure `out` is left with the part converted so far, so use it only when the result is true.
// The same holds for Utf8ToUtf16.
bool Utf16ToUtf8(std::u16string_view in, std::string& out, std::string& error) {
  out.clear();
  // One unit makes at most three bytes; a surrogate pair makes four out of two units, so this is
  // room enough.
  out.reserve(in.size() * 3);
  for (size_t i = 0; i < in.size(); ++i) {
    char32_t cp = in[i];
    // The next unit is looked at only if there is one; a high surrogate at the very end falls
    // through to the lone surrogate error.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 &&
        in[i + 1] <= 0xDFFF) {
      // The reverse of the split in Utf8ToUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
      // U+1F600.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      error = "holds a lone surrogate U+" + Hex(static_cast<unsigned>(cp), 4) + " at unit " +
              std::to_string(i);
      return false;
    } else if (cp == 0) {
      error = "holds a NUL character (U+0000) at unit " + std::to_string(i);
      return false;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      // U+00E9, for example, becomes C3 A9: its upper bits, 3, go into the lead byte and its lower
      // six, 0x29, into the next.
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return true;
}

// Returns the exception's toString text and leaves none pending; empty when there was none.
std::string TakeException(JNIEnv* env) {
  if (!env->ExceptionCheck()) return {};
  // The reference is taken before the clear, which would lose the exception, and the clear comes
  // before the lookups below, because JNI allows few calls while an exception is pending.
  Local<jthrowable> thrown(env, env->ExceptionOccurred());
  env->ExceptionClear();
  std::string text = "an exception that cannot be described";
  Local<jclass> type(env, env->GetObjectClass(thrown.get()));
  const jmethodID toString = env->GetMethodID(type.get(), "toString", "()Ljava/lang/String;");
  if (!toString) {
    env->ExceptionClear();
    return text;
  }
  Local<jstring> described(env,
                           static_cast<jstring>(env->CallObjectMethod(thrown.get(), toString)));
  if (env->ExceptionCheck()) {
    env->ExceptionClear();  // its toString threw as well
    return text;
  }
  std::string error;
  if (std::optional<std::string> s = GetString(env, described.get(), error)) text = std::move(*s);
  return text;
}

// Goes through UTF-16 because JNI's NewStringUTF expects modified UTF-8, which encodes characters
// beyond U+FFFF differently. An empty result means failure, with the reason in `error`.
Local<jstring> NewString(JNIEnv* env, std::string_view text, std::string& error) {
  static_assert(sizeof(jchar) == sizeof(char16_t));
  std::u16string units;
  if (!Utf8ToUtf16(text, units, error)) return {};
  // The length is passed as a jsize, a signed 32-bit number, so the cast below needs this limit.
  if (units.size() > static_cast<size_t>(INT_MAX)) {
    error = "is longer than a Java string can be";
    return {};
  }
  jstring s = env->NewString(reinterpret_cast<const jchar*>(units.data()),
                             static_cast<jsize>(units.size()));
  if (!s) {
    error = "cannot be made in Java: " + TakeException(env);
    return {};
  }
  return Local<jstring>(env, s);
}

// Gives no value, with the reason in `error`, for a null string, a failed read, a lone surrogate
// or a NUL. An empty Java string is a valid, empty result.
std::optional<std::string> GetString(JNIEnv* env, jstring s, std::string& error) {
  if (!s) {
    error = "is null";
    return std::nullopt;
  }
  const jsize length = env->GetStringLength(s);
  std::u16string units(static_cast<size_t>(length), u'\0');
  env->GetStringRegion(s, 0, length, reinterpret_cast<jchar*>(units.data()));
  if (env->ExceptionCheck()) {
    error = "cannot be read: " + TakeException(env);
    return std::nullopt;
  }
  std::string out;
  if (!Utf16ToUtf8(units, out, error)) return std::nullopt;
  return out;
}

// The activity ----------------------------------------------------------------------------------

JniActivity::JniActivity(ActivityNames names) : names_(std::move(names)) {}

JniActivity::~JniActivity() {
  Detach();
}

// To be called right after a call into Java, before any other JNI work. True means the call threw
// and its result must not be used.
bool JniActivity::CheckException(JNIEnv* env, std::string_view what) {
  if (!env->ExceptionCheck()) return false;
  log::Error("JNI: " + std::string(what) + " threw " + log::Excerpt(TakeException(env)) +
             "; cleared, the call had no effect");
  return true;
}

// Counts log lines as well as messages, for whichever activity owns the inbox.
size_t JniActivity::Waiting() {
  Inbox& inbox = TheInbox();
  std::lock_guard lock(inbox.mutex);
  return inbox.items.size();
}

// Null when no activity is attached or it has no such method. The lookup uses the activity's own
// class, so ask again after attaching another.
jmethodID JniActivity::FindMethod(JNIEnv* env, const char* name, const char* signature) const {
  if (!activity_) return nullptr;
  Local<jclass> type(env, env->GetObjectClass(activity_));
  const jmethodID method = env->GetMethodID(type.get(), name, signature);
  if (!method) env->ExceptionClear();  // NoSuchMethodError
  return method;
}

bool JniActivity::Attach(std::string& error) {
  // Starting detached means that a failed attach leaves no earlier activity in use: the members
  // are set only after the last check has passed.
  Detach();
  JNIEnv* env = Env();
  if (!env) {
    error = "there is no Java VM";
    return false;
  }
  const std::string& cls = names_.playerClass;
  // FindClass takes the name with slashes, as in java/lang/String.
  Local<jclass> player(env, env->FindClass(cls.c_str()));
  if (!player) {
    error = "there is no class " + cls + " (" + TakeException(env) + ")";
    return false;
  }
  const jfieldID field =
      env->GetStaticFieldID(player.get(), names_.activityField.c_str(), "Ljava/lang/Object;");
  if (!field) {
    error = cls + " has no static Object field " + names_.activityField + " (" +
            TakeException(env) + ")";
    return false;
  }
  Local<jobject> activity(env, env->GetStaticObjectField(player.get(), field));
  if (!activity) {
    error = cls + "." + names_.activityField + " holds no activity";
    return false;
  }
  Local<jclass> type(env, env->GetObjectClass(activity.get()));
  const jmethodID getInfo =
      env->GetMethodID(type.get(), names_.getInfo.c_str(), "()Ljava/lang/String;");
  if (!getInfo) {
    error =
        "the activity has no method String " + names_.getInfo + "() (" + TakeException(env) + ")";
    return false;
  }
  const jmethodID send =
      env->GetMethodID(type.get(), names_.sendToPlatform.c_str(), "(ILjava/lang/String;)V");
  if (!send) {
    error = "the activity has no method void " + names_.sendToPlatform + "(int, String) (" +
            TakeException(env) + ")";
    return false;
  }
  // The signatures must match the parameters of the two functions after the environment and the
  // class; JNI does not check them against the C++ side.
  const JNINativeMethod natives[] = {
      {const_cast<char*>(names_.deliver.c_str()),
       const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
       reinterpret_cast<void*>(&DeliverFromJava)},
      {const_cast<char*>(names_.log.c_str()), const_cast<char*>("(ILjava/lang/String;)V"),
       reinterpret_cast<void*>(&LogFromJava)},
  };
  if (env->RegisterNatives(player.get(), natives, 2) != JNI_OK) {
    error = cls + " does not declare the native methods " + names_.deliver + " and " + names_.log +
            " (" + TakeException(env) + ")";
    return false;
  }
  // Local references end when the native call returns to Java, so the class and the activity are
  // kept as global ones until Detach. Method IDs are not references and need no release.
  player_ = static_cast<jclass>(env->NewGlobalRef(player.get()));
  activity_ = env->NewGlobalRef(activity.get());
  getInfo_ = getInfo;
  send_ = send;
  Inbox& inbox = TheInbox();
  std::lock_guard lock(inbox.mutex);
  inbox.items.clear();  // anything delivered before was meant for an earlier activity
  // From here on deliveries are kept, and this thread counts as the game thread. An earlier owner
  // is simply replaced.
  inbox.owner = this;
  inbox.gameThread = std::this_thread::get_id();
  return true;
}

void JniActivity::Detach() {
  {
    Inbox& inbox = TheInbox();
    std::lock_guard lock(inbox.mutex);
    // Another activity may have taken over the inbox since; its items must then stay.
    if (inbox.owner == this) {
      inbox.owner = nullptr;
      inbox.items.clear();
    }
  }
  // Makes a second Detach, or one without an Attach, do nothing more; Attach and the destructor
  // rely on that.
  if (!activity_ && !player_) return;
  if (JNIEnv* env = Env()) {
    if (activity_) env->DeleteGlobalRef(activity_);
    if (player_) env->DeleteGlobalRef(player_);
  }
  activity_ = nullptr;
  player_ = nullptr;
  getInfo_ = send_ = nullptr;
}

std::string JniActivity::getInfo() {
  JNIEnv* env = Env();
  if (!env || !activity_) return {};
  Local<jstring> info(env, static_cast<jstring>(env->CallObjectMethod(activity_, getInfo_)));
  // Comes before the result is read, since GetString makes JNI calls of its own.
  if (CheckException(env, names_.getInfo)) return {};
  std::string error;
  std::optional<std::string> text = GetString(env, info.get(), error);
  if (!text) {
    log::Error("JNI: the text that " + names_.getInfo + " returned " + error +
               "; the platform info is empty");
    return {};
  }
  return std::move(*text);
}

// No payload reaches Java as null, while an empty one arrives as an empty string. A payload that
// cannot be converted stops the message with a logged error.
void JniActivity::sendMessageToPlatform(int messageId, const std::optional<std::string>& payload) {
  JNIEnv* env = Env();
  if (!env || !activity_) return;
  Local<jstring> text;
  if (payload) {
    std::string error;
    text = NewString(env, *payload, error);
    if (!text) {
      log::Error("JNI: message " + std::to_string(messageId) + " not sent: its payload " + error);
      return;
    }
  }
  env->CallVoidMethod(activity_, send_, static_cast<jint>(messageId), text.get());
  CheckException(env, names_.sendToPlatform + "(" + std::to_string(messageId) + ")");
}

void JniActivity::OnPhase(World& world, Phase phase) {
  if (phase != Phase::NativeMessages) return;
  std::vector<Incoming> batch;
  {
    Inbox& inbox = TheInbox();
    std::lock_guard lock(inbox.mutex);
    if (inbox.owner != this) return;
    // Takes the whole list and leaves an empty one, so logging and posting run without the lock.
    // What Java delivers meanwhile waits for the next NativeMessages phase.
    batch.swap(inbox.items);
  }
  // Without a Native service the messages of this batch are dropped, but its log lines are still
  // written.
  Native* native = world.service<Native>();
  for (Incoming& item : batch) {
    if (item.isLog)
      log::Write(item.level, item.text);
    else if (native)
      native->Post(std::move(item.object), std::move(item.entry), std::move(item.text));
  }
}

}  // namespace eng::jni
