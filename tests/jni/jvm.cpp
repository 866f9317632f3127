/*
 * Starts one Java VM for the whole test process and wraps the JNI calls the tests share. The first
 * call to Env makes the VM and hands it to the bridge, and the other helpers get their environment
 * through Env. What the VM prints goes through a hook into one buffer guarded by a mutex. JniTest
 * empties that buffer before each test and searches it afterwards, so a warning is charged to the
 * test that caused it.
 */
#include "jvm.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <utility>

namespace jnitest {

namespace {

// The VM may print from any of its threads.
std::mutex g_outputMutex;
std::string g_output;

// Stands in for vfprintf inside the VM. A single piece longer than 4095 characters is kept cut
// short.
jint JNICALL KeepOutput(FILE*, const char* format, va_list args) {
  char buffer[4096];
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  std::lock_guard lock(g_outputMutex);
  g_output += buffer;
  return n;
}

JavaVM* MakeVm() {
  std::string classPath = "-Djava.class.path=" SCOPESHOT_JAR ":" SCOPESHOT_TEST_JAR;
  std::string check = "-Xcheck:jni";
  // A heap of one size, touched at the start, and a plain collector: the soak's figure of the
  // process's resident memory does not move with the Java heap.
  std::string heap = "-Xmx64m";
  std::string heapStart = "-Xms64m";
  std::string collector = "-XX:+UseSerialGC";
  std::string preTouch = "-XX:+AlwaysPreTouch";
  std::string hook = "vfprintf";
  // The options point into the strings above, which must therefore live until the VM has been
  // made.
  JavaVMOption options[] = {{classPath.data(), nullptr},
                            {check.data(), nullptr},
                            {heap.data(), nullptr},
                            {heapStart.data(), nullptr},
                            {collector.data(), nullptr},
                            {preTouch.data(), nullptr},
                            {hook.data(), reinterpret_cast<void*>(&KeepOutput)}};
  JavaVMInitArgs init{};
  init.version = JNI_VERSION_1_8;
  // Must equal the number of entries in options.
  init.nOptions = 7;
  init.options = options;
  // An option the VM does not know makes the start fail instead of being silently dropped.
  init.ignoreUnrecognized = JNI_FALSE;
  JavaVM* vm = nullptr;
  JNIEnv* env = nullptr;
  if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &init) != JNI_OK) {
    ADD_FAILURE() << "cannot make the Java VM";
    return nullptr;
  }
  eng::jni::SetVM(vm);
  return vm;
}

}  // namespace

JNIEnv* Env() {
  // Initialised once even if several threads arrive together; a failed start is not tried again.
  static JavaVM* vm = MakeVm();
  (void)vm;
  return eng::jni::Env();
}

std::string TakeVmOutput() {
  std::lock_guard lock(g_outputMutex);
  return std::exchange(g_output, {});
}

jmethodID Method(jobject o, const char* name, const char* signature) {
  JNIEnv* env = Env();
  eng::jni::Local<jclass> c(env, env->GetObjectClass(o));
  const jmethodID m = env->GetMethodID(c.get(), name, signature);
  EXPECT_TRUE(m) << name << signature;
  // A failed lookup leaves a Java exception pending, which has to go before the next JNI call.
  env->ExceptionClear();
  return m;
}

jmethodID StaticMethod(const char* cls, const char* name, const char* signature) {
  JNIEnv* env = Env();
  eng::jni::Local<jclass> c(env, env->FindClass(cls));
  const jmethodID m = c ? env->GetStaticMethodID(c.get(), name, signature) : nullptr;
  EXPECT_TRUE(m) << cls << "." << name << signature;
  env->ExceptionClear();
  return m;
}

eng::jni::Local<jobject> New(const char* cls) {
  JNIEnv* env = Env();
  eng::jni::Local<jclass> c(env, env->FindClass(cls));
  EXPECT_TRUE(c) << cls;
  env->ExceptionClear();
  if (!c) return {};
  const jmethodID make = env->GetMethodID(c.get(), "<init>", "()V");
  return eng::jni::Local<jobject>(env, env->NewObject(c.get(), make));
}

void SetCurrentActivity(jobject activity) {
  JNIEnv* env = Env();
  eng::jni::Local<jclass> player(env, env->FindClass("com/scopeshot/jvm/GamePlayer"));
  ASSERT_TRUE(player);
  // The signature must match the declared type of the field, which is Object and not an activity
  // class.
  const jfieldID field =
      env->GetStaticFieldID(player.get(), "currentActivity", "Ljava/lang/Object;");
  ASSERT_TRUE(field);
  env->SetStaticObjectField(player.get(), field, activity);
}

eng::jni::Local<jstring> Java(std::string_view text) {
  std::string error;
  eng::jni::Local<jstring> s = eng::jni::NewString(Env(), text, error);
  EXPECT_TRUE(s) << error;
  return s;
}

eng::jni::Local<jstring> JavaUnits(std::u16string_view units) {
  JNIEnv* env = Env();
  // The length is passed along, so NULs inside the text survive.
  return eng::jni::Local<jstring>(env, env->NewString(reinterpret_cast<const jchar*>(units.data()),
                                                      static_cast<jsize>(units.size())));
}

void JniTest::SetUp() {
  ASSERT_TRUE(Env());
  // Discards what was printed earlier, including during the VM's start.
  TakeVmOutput();
}

void JniTest::TearDown() {
  // Done before the output is taken, so a warning from this call counts too, and the next test
  // starts without an activity.
  SetCurrentActivity(nullptr);
  const std::string output = TakeVmOutput();
  EXPECT_EQ(output.find("WARNING"), std::string::npos) << "the VM warned:\n" << output;
}

}  // namespace jnitest
