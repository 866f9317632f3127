#pragma once
// The Java VM of the JNI tests, made once per process: -Xcheck:jni (the VM then reports a JNI
// call made with an exception pending, local references piling up past their capacity, and
// other misuse), the class path of scopeshot.jar and of the tests' own classes, and what the VM
// prints kept for the tests to read. JniTest fails a test during which the VM warned.

#include <gtest/gtest.h>
#include <jni.h>

#include <string>
#include <string_view>

#include "engine/jni/jni_bridge.h"

namespace jnitest {

/// The test thread's environment (the VM is made at the first call).
JNIEnv* Env();
/// What the VM printed since the last call.
std::string TakeVmOutput();

/// A new object of `cls` ("com/scopeshot/jvmtest/ScriptedActivity") made with its constructor
/// without arguments.
eng::jni::Local<jobject> New(const char* cls);
/// Makes `activity` the player class's current activity (null: none).
void SetCurrentActivity(jobject activity);

jmethodID Method(jobject o, const char* name, const char* signature);
jmethodID StaticMethod(const char* cls, const char* name, const char* signature);

template <class... A>
void CallVoid(jobject o, const char* name, const char* signature, A... args) {
  JNIEnv* env = Env();
  env->CallVoidMethod(o, Method(o, name, signature), args...);
  EXPECT_FALSE(env->ExceptionCheck()) << name;
  env->ExceptionClear();
}
template <class... A>
int CallInt(jobject o, const char* name, const char* signature, A... args) {
  JNIEnv* env = Env();
  const jint v = env->CallIntMethod(o, Method(o, name, signature), args...);
  EXPECT_FALSE(env->ExceptionCheck()) << name;
  env->ExceptionClear();
  return v;
}
/// A String method's result as UTF-8; "(null)" for null.
template <class... A>
std::string CallString(jobject o, const char* name, const char* signature, A... args) {
  JNIEnv* env = Env();
  eng::jni::Local<jstring> s(
      env, static_cast<jstring>(env->CallObjectMethod(o, Method(o, name, signature), args...)));
  EXPECT_FALSE(env->ExceptionCheck()) << name;
  env->ExceptionClear();
  if (!s) return "(null)";
  std::string error;
  return eng::jni::GetString(env, s.get(), error).value_or("(unreadable: " + error + ")");
}
template <class... A>
void CallStaticVoid(const char* cls, const char* name, const char* signature, A... args) {
  JNIEnv* env = Env();
  eng::jni::Local<jclass> c(env, env->FindClass(cls));
  env->CallStaticVoidMethod(c.get(), StaticMethod(cls, name, signature), args...);
  EXPECT_FALSE(env->ExceptionCheck()) << name;
  env->ExceptionClear();
}

/// A Java string of UTF-8 text (it must be able to cross).
eng::jni::Local<jstring> Java(std::string_view text);
/// A Java string of any UTF-16 units (lone surrogates and NULs included).
eng::jni::Local<jstring> JavaUnits(std::u16string_view units);

/// Fails a test during which the VM warned; starts each test with the VM's output read.
class JniTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace jnitest
