// The game as a library that a JVM loads (libscopeshot_game.so), as a phone's app loads it:
// JNI_OnLoad keeps the VM and registers the launcher class's entry, which runs the game on the
// calling Java thread with the Java side as its native part.

#include <jni.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/jni/jni_bridge.h"
#include "platform/jvm/bridge_names.h"
#include "platform/jvm/java_stand_in.h"
#include "runtime/game.h"
#include "runtime/recipe.h"

namespace {

constexpr const char* kProgram = "scopeshot-jvm";

/// static native int runGame(byte[][] args): the game's command line, as the bytes the system
/// gave; returns the game's exit code.
jint JNICALL RunGame(JNIEnv* env, jclass, jobjectArray args) {
  std::vector<std::string> list;
  const jsize count = args ? env->GetArrayLength(args) : 0;
  for (jsize i = 0; i < count; ++i) {
    eng::jni::Local<jbyteArray> arg(env,
                                    static_cast<jbyteArray>(env->GetObjectArrayElement(args, i)));
    std::string bytes(arg ? static_cast<size_t>(env->GetArrayLength(arg.get())) : 0, '\0');
    if (arg)
      env->GetByteArrayRegion(arg.get(), 0, static_cast<jsize>(bytes.size()),
                              reinterpret_cast<jbyte*>(bytes.data()));
    list.push_back(std::move(bytes));
  }
  runtime::SetNativePartMaker(jvm::InstallJavaNativePart);
  const int code = runtime::RunGame(list, kProgram);
  runtime::SetNativePartMaker({});
  return code;
}

}  // namespace

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_8) != JNI_OK) return JNI_ERR;
  eng::jni::SetVM(vm);
  eng::jni::Local<jclass> launcher(env, env->FindClass(jvm::names::kLauncherClass));
  if (!launcher) {
    std::fprintf(stderr, "%s: no class %s (%s)\n", kProgram, jvm::names::kLauncherClass,
                 eng::jni::TakeException(env).c_str());
    return JNI_ERR;
  }
  const JNINativeMethod entry{const_cast<char*>(jvm::names::kLauncherRunGame),
                              const_cast<char*>("([[B)I"), reinterpret_cast<void*>(&RunGame)};
  if (env->RegisterNatives(launcher.get(), &entry, 1) != JNI_OK) {
    std::fprintf(stderr, "%s: %s declares no native %s (%s)\n", kProgram,
                 jvm::names::kLauncherClass, jvm::names::kLauncherRunGame,
                 eng::jni::TakeException(env).c_str());
    return JNI_ERR;
  }
  return JNI_VERSION_1_8;
}
