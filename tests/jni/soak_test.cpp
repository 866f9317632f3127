// A bounded soak of the bridge: 100,000 messages to Java and as many replies back through the
// game's receiver and a channel component, with the VM checking local references (-Xcheck:jni
// warns once more of them are alive than a frame holds), and the C++ heap, the Java heap and the
// process's resident memory measured before and after (past a warm-up).

#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <fstream>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/native/native.h"
#include "jvm.h"
#include "platform/channel_sdk.h"
#include "platform/common_sdk.h"
#include "platform/game_entry.h"
#include "platform/jvm/java_stand_in.h"
#include "tests/platform/platform_world.h"

using namespace jnitest;

namespace {

long ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

/// Bytes the C and C++ heap hands out (every arena).
long MallocInUse() {
  return static_cast<long>(mallinfo2().uordblks);
}

/// Bytes of the Java heap in use after a collection.
long JavaHeapInUse() {
  JNIEnv* env = Env();
  eng::jni::Local<jclass> c(env, env->FindClass("com/scopeshot/jvmtest/ScriptedActivity"));
  const jmethodID heapInUse =
      StaticMethod("com/scopeshot/jvmtest/ScriptedActivity", "heapInUse", "()J");
  const jlong bytes = env->CallStaticLongMethod(c.get(), heapInUse);
  EXPECT_FALSE(env->ExceptionCheck());
  env->ExceptionClear();
  return static_cast<long>(bytes);
}

class Soak : public JniTest {};

TEST_F(Soak, AHundredThousandMessagesAndRepliesLeaveReferencesAndMemoryFlat) {
  constexpr int kWarmUp = 20'000;
  constexpr int kMessages = 100'000;
  constexpr int kPerFrame = 500;
  constexpr long kKiB = 1024;

  // Every message's payload is its own reply, and the echo comes back inside the call.
  eng::jni::Local<jobject> activity = New("com/scopeshot/jvmtest/ScriptedActivity");
  CallVoid(activity.get(), "setMode", "(Ljava/lang/String;I)V", Java("echo").get(), 1);
  platformtest::ResetPlatformMessage();
  eng::World world({SCOPESHOT_PLATFORM_FIXTURES, 1});
  world.AddService<eng::Native>(world);
  SetCurrentActivity(activity.get());
  ASSERT_TRUE(jvm::InstallJavaNativePart(world, {}));
  ASSERT_TRUE(world.LoadSceneList("scenes"));
  ASSERT_TRUE(world.LoadSceneNow(0));
  const bool echo = eng::log::SetEchoToStderr(false);

  int paid = 0;
  GameEntry::HUAWEISDK->HUAWEIADVideoPlay("{\"iMsgId\":305,\"iPararm1\":1}",
                                          [&](int code) { paid += code; });
  const auto run = [&](int messages) {
    for (int sent = 0; sent < messages; sent += kPerFrame) {
      for (int i = 0; i < kPerFrame; ++i)
        GameEntry::CommonSDK->SendMessageToPlatform(
            305,
            "{\"iMsgId\":305,\"iPararm1\":1,\"n\":\"第" + std::to_string(sent + i) + "条 🎯\"}");
      world.Frame(1.0 / 60.0);
    }
  };
  run(kWarmUp);
  world.Frame(1.0 / 60.0);
  const long residentBefore = ResidentBytes();
  const long mallocBefore = MallocInUse();
  const long heapBefore = JavaHeapInUse();
  paid = 0;
  run(kMessages);
  world.Frame(1.0 / 60.0);
  const long residentAfter = ResidentBytes();
  const long mallocAfter = MallocInUse();
  const long heapAfter = JavaHeapInUse();
  eng::log::SetEchoToStderr(echo);

  EXPECT_EQ(paid, kMessages) << "every reply reached the callback";
  EXPECT_EQ(eng::jni::JniActivity::Waiting(), 0u);
#ifdef SCOPESHOT_SANITIZED
  GTEST_SKIP()
      << "the memory figures mean nothing under AddressSanitizer (quarantine, its own allocator)";
#endif
  // A byte kept per message would be 100 KB; each bound is far below what a leaked string, copy
  // or reference per message keeps.
  EXPECT_LT(mallocAfter - mallocBefore, kKiB * 256)
      << "malloc'd " << mallocBefore << " -> " << mallocAfter;
  EXPECT_LT(heapAfter - heapBefore, kKiB * 256)
      << "Java heap " << heapBefore << " -> " << heapAfter;
  EXPECT_LT(residentAfter - residentBefore, kKiB * 2048)
      << "resident " << residentBefore << " -> " << residentAfter;
  std::printf(
      "soak: %d messages and replies; malloc'd %+ld KiB, Java heap %+ld KiB, resident %+ld KiB\n",
      kMessages, (mallocAfter - mallocBefore) / kKiB, (heapAfter - heapBefore) / kKiB,
      (residentAfter - residentBefore) / kKiB);
  // The VM's local-reference warning, if any, fails the test in JniTest::TearDown.
}

}  // namespace
