// The native part across JNI with an activity the tests script (ScriptedActivity.java): texts
// both ways, texts that cannot cross, Java exceptions, replies from Java threads, replies to
// names nobody answers to, and activities the game cannot use.

#include <gtest/gtest.h>

#include <thread>

#include "engine/core/log.h"
#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "engine/native/native.h"
#include "jvm.h"
#include "platform/common_sdk.h"
#include "platform/game_entry.h"
#include "platform/jvm/java_stand_in.h"
#include "tests/platform/platform_world.h"

using namespace jnitest;
using eng::jni::JniActivity;

namespace {

// Written with slashes, the form in which JNI looks classes up.
constexpr const char* kScripted = "com/scopeshot/jvmtest/ScriptedActivity";

/// The object the scripted replies go to: it notes every text, with the phase and the thread
/// it came in.
class NoteTaker : public eng::Component {
  ENGINE_COMPONENT(NoteTaker, eng::Component)

 public:
  struct Note {
    std::string text;
    std::optional<eng::Phase> phase;
    std::thread::id thread;
  };
  std::vector<Note> notes;
  void Take(const std::string& text) {
    // Phase and thread are read at the moment of the call, which lets a test prove where a reply
    // was handed out and not just that it came.
    notes.push_back({text, world().currentPhase(), std::this_thread::get_id()});
  }
};

}  // namespace

ENGINE_REGISTER(NoteTaker)
void NoteTaker::Reflect(eng::TypeBuilder<NoteTaker>& t) {
  // Replies address this entry by the name "Note", not by the C++ name of the method. Scripted and
  // the tests that call Deliver depend on that name.
  t.Method("Note", &NoteTaker::Take);
}

namespace {

/// The platform fixtures' start-up scene with the Java side as the native part, and an object
/// "Notes" for the replies.
struct BridgeWorld {
  // The order matters: the native part is installed from the player's current activity, so the
  // activity has to be set first. If it cannot be used, part stays empty and the world still
  // starts. The checks here are EXPECT because gtest's ASSERT macros cannot be used in a
  // constructor.
  explicit BridgeWorld(jobject activity) : world({SCOPESHOT_PLATFORM_FIXTURES, 1}) {
    platformtest::ResetPlatformMessage();
    native = &world.AddService<eng::Native>(world);
    SetCurrentActivity(activity);
    part = jvm::InstallJavaNativePart(world, {});
    EXPECT_TRUE(world.LoadSceneList("scenes"));
    EXPECT_TRUE(world.LoadSceneNow(0));
    notes = world.CreateObject("Notes")->AddComponent<NoteTaker>();
  }
  void Frame() { world.Frame(1.0 / 60.0); }
  // An empty optional reaches Java as null, which is distinct from an empty text.
  void Send(int id, const std::optional<std::string>& payload) {
    GameEntry::CommonSDK->SendMessageToPlatform(id, payload);
  }

  // Declared first and therefore destroyed last, after part has been released. The plain pointers
  // below refer to things that live in this world.
  eng::World world;
  eng::Native* native = nullptr;
  std::shared_ptr<eng::NativeActivity> part;
  NoteTaker* notes = nullptr;
};

/// A scripted activity whose replies go to "Notes".
eng::jni::Local<jobject> Scripted(const char* mode, int copies = 1) {
  eng::jni::Local<jobject> a = New(kScripted);
  CallVoid(a.get(), "setMode", "(Ljava/lang/String;I)V", Java(mode).get(), copies);
  CallVoid(a.get(), "setTarget", "(Ljava/lang/String;Ljava/lang/String;)V", Java("Notes").get(),
           Java("Note").get());
  return a;
}

// Takes raw Java strings rather than C++ text, so that tests can also pass null and strings that
// have no valid UTF-8 form.
void Deliver(jstring object, jstring entry, jstring text) {
  CallStaticVoid(kScripted, "deliver", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
                 object, entry, text);
}

// Counts the bytes that do not have the continuation form 10xxxxxx. "🎯" is the four bytes F0 9F 8E
// AF, of which only F0 counts, so the result is 1, while UTF-16 needs two units for it.
int CodePoints(const std::string& utf8) {
  int n = 0;
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

class Bridge : public JniTest {};

TEST(Utf, ConversionsAreStrictBothWays) {
  struct Case {
    std::string utf8;
    const char* error;  // nullptr: converts
  };
  // The text with an embedded NUL is built with an explicit length, since construction from a
  // plain literal would stop at the NUL and test "a" instead.
  const Case cases[] = {
      {"", nullptr},
      {"plain", nullptr},
      {"本地测试公司", nullptr},
      {"🎯 and 𝄞, U+10FFFF \xF4\x8F\xBF\xBF", nullptr},
      {std::string("a\0b", 3), "NUL character (U+0000) at byte 1"},
      {"\xC0\x80", "not UTF-8"},                  // NUL as modified UTF-8 writes it
      {"\xED\xA0\xBD\xED\xB8\x80", "not UTF-8"},  // an emoji as modified UTF-8 writes it
      {"\xF4\x90\x80\x80", "not UTF-8"},          // beyond U+10FFFF
      {"\xE4\xB8", "not UTF-8"},                  // cut short
      {"\xFF", "not UTF-8 (byte 0xFF at 0)"},
  };
  for (const Case& c : cases) {
    std::u16string units;
    std::string error;
    const bool ok = eng::jni::Utf8ToUtf16(c.utf8, units, error);
    ASSERT_EQ(ok, c.error == nullptr) << c.utf8 << ": " << error;
    if (!ok) {
      // The expected text is only a part of the message, so a case may leave out the position when
      // it does not matter.
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
      continue;
    }
    std::string back;
    ASSERT_TRUE(eng::jni::Utf16ToUtf8(units, back, error)) << error;
    EXPECT_EQ(back, c.utf8);
  }
  std::string out, error;
  // A surrogate pair joins into one character: 0x10000 + (0x3C << 10) + 0x3AF = U+1F3AF.
  EXPECT_TRUE(eng::jni::Utf16ToUtf8(u"\xD83C\xDFAF", out, error));
  EXPECT_EQ(out, "🎯");
  EXPECT_FALSE(eng::jni::Utf16ToUtf8(u"x\xD83C", out, error));
  EXPECT_EQ(error, "holds a lone surrogate U+D83C at unit 1");
  // A low surrogate with no high one before it is just as unpaired as a high one at the end of the
  // text.
  EXPECT_FALSE(eng::jni::Utf16ToUtf8(u"\xDFAF", out, error));
  EXPECT_FALSE(eng::jni::Utf16ToUtf8(std::u16string(u"a\0", 2), out, error));
  EXPECT_EQ(error, "holds a NUL character (U+0000) at unit 1");
}

TEST_F(Bridge, TextsCrossBothWaysUnchanged) {
  eng::jni::Local<jobject> activity = Scripted("echo");
  BridgeWorld w(activity.get());
  ASSERT_TRUE(w.part);
  for (const char* raw : {"", "plain", "著作权人：苏州瞄准镜网络科技有限公司", "🎯😀 and 𝄞",
                          "{\"q\":\"\\\"\",\"n\":\"a\\nb\"}\t\x01"}) {
    const std::string text = raw;
    // The last argument makes getInfo throw when true, so it stays false here.
    CallVoid(activity.get(), "setInfo", "(Ljava/lang/String;Z)V", Java(text).get(), JNI_FALSE);
    EXPECT_EQ(GameEntry::CommonSDK->GetPlatformInfo(), text);
    w.Send(305, text);
    EXPECT_EQ(CallString(activity.get(), "lastPayload", "()Ljava/lang/String;"), text);
    // Counting inside Java shows that Java held whole characters. The echo alone could not tell,
    // as damage on the way in might be undone on the way back.
    EXPECT_EQ(CallInt(activity.get(), "lastPayloadCodePoints", "()I"), CodePoints(text)) << text;
    // Emptied for each text, so that the single note expected after the frame belongs to this one.
    w.notes->notes.clear();
    w.Frame();
    ASSERT_EQ(w.notes->notes.size(), 1u) << text;
    EXPECT_EQ(w.notes->notes[0].text, text);
  }
  // No payload is not the empty text.
  CallVoid(activity.get(), "setMode", "(Ljava/lang/String;I)V", Java("quiet").get(), 1);
  // CallString reports a null Java string as "(null)", so the check below can tell a missing
  // payload from the empty one sent earlier in the loop.
  w.Send(-2, std::nullopt);
  EXPECT_EQ(CallInt(activity.get(), "lastId", "()I"), -2);
  EXPECT_EQ(CallString(activity.get(), "lastPayload", "()Ljava/lang/String;"), "(null)");
}

TEST_F(Bridge, TextsThatCannotCrossAreRefusedWithAClearError) {
  eng::jni::Local<jobject> activity = Scripted("echo");
  BridgeWorld w(activity.get());
  ASSERT_TRUE(w.part);
  eng::LogCapture log;
  // The errors are provoked on purpose, so they are kept off stderr while the capture still
  // collects them. The previous setting is put back at the end.
  const bool echo = eng::log::SetEchoToStderr(false);

  // Game to Java: the message is not sent.
  w.Send(305, std::string("a\0b", 3));
  w.Send(303, std::string("\xC0\x80"));
  // A count of zero proves that both messages were stopped before the call, not refused by Java.
  EXPECT_EQ(CallInt(activity.get(), "count", "()I"), 0);
  EXPECT_TRUE(log.Contains(
      "JNI: message 305 not sent: its payload holds a NUL character (U+0000) at byte 1",
      eng::LogLevel::Error))
      << log.Text();
  EXPECT_TRUE(
      log.Contains("JNI: message 303 not sent: its payload is not UTF-8", eng::LogLevel::Error));

  // Java to the game: the info text is empty, replies are dropped, the game goes on.
  CallVoid(activity.get(), "setInfo", "(Ljava/lang/String;Z)V",
           JavaUnits(std::u16string(u"{\0}", 3)).get(), JNI_FALSE);
  EXPECT_EQ(GameEntry::CommonSDK->GetPlatformInfo(), "");
  EXPECT_TRUE(
      log.Contains("the text that getInfo returned holds a NUL character (U+0000) at unit 1",
                   eng::LogLevel::Error));
  // Held in named locals because several deliveries use them.
  eng::jni::Local<jstring> notes = Java("Notes"), note = Java("Note");
  Deliver(notes.get(), note.get(), JavaUnits(std::u16string(u"x\0", 2)).get());
  Deliver(notes.get(), note.get(), JavaUnits(u"\xD83D").get());
  Deliver(notes.get(), note.get(), nullptr);
  Deliver(nullptr, note.get(), Java("x").get());
  // The frame would hand out anything that had been queued, so an empty list after it means the
  // replies were dropped and not merely delayed.
  w.Frame();
  EXPECT_TRUE(w.notes->notes.empty());
  EXPECT_TRUE(log.Contains(
      "JNI: a reply from Java to \"Notes\" entry Note was dropped: its text holds a NUL "
      "character (U+0000) at unit 1",
      eng::LogLevel::Error))
      << log.Text();
  EXPECT_TRUE(
      log.Contains("its text holds a lone surrogate U+D83D at unit 0", eng::LogLevel::Error));
  EXPECT_TRUE(log.Contains("entry Note was dropped: its text is null", eng::LogLevel::Error));
  EXPECT_TRUE(log.Contains("JNI: a reply from Java was dropped: its object name is null",
                           eng::LogLevel::Error));

  // What can cross still does.
  w.Send(305, "fine");
  w.Frame();
  ASSERT_EQ(w.notes->notes.size(), 1u);
  EXPECT_EQ(w.notes->notes[0].text, "fine");
  eng::log::SetEchoToStderr(echo);
}

TEST_F(Bridge, AJavaExceptionIsClearedAndLoggedAndTheNextCallsWork) {
  eng::jni::Local<jobject> activity = Scripted("throw");
  BridgeWorld w(activity.get());
  ASSERT_TRUE(w.part);
  eng::LogCapture log;
  const bool echo = eng::log::SetEchoToStderr(false);
  w.Send(305, "x");
  // This call is made right after one that threw. It works only because the first exception was
  // cleared, as JNI forbids most calls while one is pending.
  w.Send(303, std::nullopt);
  EXPECT_TRUE(log.Contains(
      "JNI: sendMessageToPlatform(305) threw java.lang.IllegalStateException: refused 305; "
      "cleared, the call had no effect",
      eng::LogLevel::Error))
      << log.Text();
  EXPECT_TRUE(log.Contains(
      "sendMessageToPlatform(303) threw java.lang.IllegalStateException: refused 303"));
  // True makes getInfo throw. The game then sees an empty text, the same as for a text that cannot
  // cross.
  CallVoid(activity.get(), "setInfo", "(Ljava/lang/String;Z)V", Java("{}").get(), JNI_TRUE);
  EXPECT_EQ(GameEntry::CommonSDK->GetPlatformInfo(), "");
  EXPECT_TRUE(log.Contains("JNI: getInfo threw java.lang.IllegalStateException: no info today",
                           eng::LogLevel::Error));

  CallVoid(activity.get(), "setMode", "(Ljava/lang/String;I)V", Java("echo").get(), 1);
  CallVoid(activity.get(), "setInfo", "(Ljava/lang/String;Z)V", Java("{}").get(), JNI_FALSE);
  EXPECT_EQ(GameEntry::CommonSDK->GetPlatformInfo(), "{}");
  w.Send(305, "after");
  w.Frame();
  ASSERT_EQ(w.notes->notes.size(), 1u);
  EXPECT_EQ(w.notes->notes[0].text, "after");
  eng::log::SetEchoToStderr(echo);
}

TEST_F(Bridge, RepliesFromAnyThreadAreHandedOutOnTheGameThreadInTheNativeMessagePhase) {
  // One message is answered 40 times, from Java threads.
  eng::jni::Local<jobject> activity = Scripted("thread", 40);
  BridgeWorld w(activity.get());
  ASSERT_TRUE(w.part);
  const std::thread::id game = std::this_thread::get_id();
  w.Send(305, "from a Java thread");
  // Waiting for the Java threads to end makes the count below exact instead of dependent on
  // timing.
  CallVoid(activity.get(), "joinThreads", "()V");
  // Delivered into the inbox, not yet to the game.
  EXPECT_EQ(JniActivity::Waiting(), 40u);
  EXPECT_TRUE(w.notes->notes.empty());
  eng::LogCapture log;
  // Log lines from Java threads are held back like replies: this one shows up only after the next
  // frame, and its level 1 arrives as a warning.
  CallStaticVoid(kScripted, "logFromThread", "(ILjava/lang/String;)V", 1,
                 Java("a line from a Java thread").get());
  EXPECT_FALSE(log.Contains("a line from a Java thread"));
  w.Frame();
  ASSERT_EQ(w.notes->notes.size(), 40u);
  for (const NoteTaker::Note& n : w.notes->notes) {
    EXPECT_EQ(n.text, "from a Java thread");
    EXPECT_EQ(n.thread, game);
    EXPECT_EQ(n.phase, eng::Phase::NativeMessages);
  }
  EXPECT_TRUE(log.Contains("a line from a Java thread", eng::LogLevel::Warning));
  EXPECT_EQ(JniActivity::Waiting(), 0u);

  // A reply given inside the call is not handed out during it either.
  CallVoid(activity.get(), "setMode", "(Ljava/lang/String;I)V", Java("echo").get(), 1);
  w.notes->notes.clear();
  // Here the reply comes on the game's own thread, yet it is queued all the same. The game is
  // therefore not re-entered from within its own send.
  w.Send(305, "inside the call");
  EXPECT_TRUE(w.notes->notes.empty());
  w.Frame();
  ASSERT_EQ(w.notes->notes.size(), 1u);
  EXPECT_EQ(w.notes->notes[0].phase, eng::Phase::NativeMessages);
}

TEST_F(Bridge, RepliesToNamesNobodyAnswersToAreDroppedWithAWarning) {
  eng::jni::Local<jobject> activity = Scripted("quiet");
  BridgeWorld w(activity.get());
  ASSERT_TRUE(w.part);
  eng::LogCapture log;
  const bool echo = eng::log::SetEchoToStderr(false);
  Deliver(Java("NoSuchObject").get(), Java("Note").get(), Java("x").get());
  Deliver(Java("Notes").get(), Java("NoSuchEntry").get(), Java("y").get());
  // The good reply is delivered last to show that the two undeliverable ones before it do not stop
  // the rest of the queue.
  Deliver(Java("Notes").get(), Java("Note").get(), Java("z").get());
  w.Frame();
  eng::log::SetEchoToStderr(echo);
  EXPECT_TRUE(
      log.Contains("Native: no active object \"NoSuchObject\" to receive Note; reply dropped",
                   eng::LogLevel::Warning))
      << log.Text();
  EXPECT_TRUE(log.Contains("Native: object \"Notes\" has no NoSuchEntry; reply dropped",
                           eng::LogLevel::Warning));
  ASSERT_EQ(w.notes->notes.size(), 1u);
  EXPECT_EQ(w.notes->notes[0].text, "z");
}

TEST_F(Bridge, WithoutAUsableActivityTheGameRunsWithoutANativePart) {
  struct Case {
    const char* activityClass;  // nullptr: none
    const char* error;
  };
  const Case cases[] = {
      {nullptr, "com/scopeshot/jvm/GamePlayer.currentActivity holds no activity"},
      {"java/lang/Object", "the activity has no method String getInfo()"},
  };
  for (const Case& c : cases) {
    eng::jni::Local<jobject> activity =
        c.activityClass ? New(c.activityClass) : eng::jni::Local<jobject>();
    // The capture has to exist before the world, whose constructor installs the native part and so
    // logs the error.
    eng::LogCapture log;
    const bool echo = eng::log::SetEchoToStderr(false);
    BridgeWorld w(activity.get());
    EXPECT_EQ(GameEntry::CommonSDK->GetPlatformInfo(), "");
    eng::log::SetEchoToStderr(echo);
    EXPECT_FALSE(w.part);
    EXPECT_FALSE(w.native->currentActivity());
    EXPECT_TRUE(log.Contains(std::string("Java native part: ") + c.error, eng::LogLevel::Error))
        << log.Text();
    EXPECT_TRUE(log.Contains("不存在安卓对象"));
  }
}

}  // namespace
