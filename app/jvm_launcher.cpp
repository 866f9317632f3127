// scopeshot-jvm: the game inside a JVM. Starts a Java VM with scopeshot.jar (beside this
// program) on a thread of its own, as the java launcher does, and calls the launcher class,
// which makes the activity, loads the game library (libscopeshot_game.so, beside it too) and
// runs the game with this program's arguments. Exits with the game's exit code; 3 when the VM,
// the jar or the library cannot be used. Options for the VM come from JAVA_TOOL_OPTIONS (for
// example -Xcheck:jni).

#include <jni.h>
#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/jvm/bridge_names.h"

namespace {

constexpr int kCannotStart = 3;
/// The game thread's stack (the main thread's usual size, twice).
constexpr size_t kStackBytes = size_t{16} << 20;

struct Launch {
  int argc = 0;
  char** argv = nullptr;
  int code = kCannotStart;
};

std::filesystem::path ProgramFolder(const char* argv0) {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) exe = std::filesystem::absolute(argv0, ec);
  return exe.parent_path();
}

/// Prints and clears a pending exception; true when there was one.
bool Thrown(JNIEnv* env) {
  if (!env->ExceptionCheck()) return false;
  env->ExceptionDescribe();
  env->ExceptionClear();
  return true;
}

int CallLauncher(JNIEnv* env, const std::filesystem::path& library, int argc, char** argv) {
  using namespace jvm::names;
  const jclass launcher = env->FindClass(kLauncherClass);
  if (!launcher || Thrown(env)) {
    std::fprintf(stderr, "scopeshot-jvm: no class %s in the class path\n", kLauncherClass);
    return kCannotStart;
  }
  const jmethodID run = env->GetStaticMethodID(launcher, kLauncherRun, "(Ljava/lang/String;[[B)I");
  if (!run || Thrown(env)) return kCannotStart;
  // The arguments go as the bytes the system gave, and reach the game unchanged.
  const jclass bytesClass = env->FindClass("[B");
  const jobjectArray args = env->NewObjectArray(argc - 1, bytesClass, nullptr);
  if (!args || Thrown(env)) return kCannotStart;
  for (int i = 1; i < argc; ++i) {
    const auto length = static_cast<jsize>(std::strlen(argv[i]));
    const jbyteArray arg = env->NewByteArray(length);
    if (!arg || Thrown(env)) return kCannotStart;
    env->SetByteArrayRegion(arg, 0, length, reinterpret_cast<const jbyte*>(argv[i]));
    env->SetObjectArrayElement(args, i - 1, arg);
    env->DeleteLocalRef(arg);
  }
  // The folder of this program as Java text (its modified UTF-8 is UTF-8 for any path without
  // characters beyond U+FFFF).
  const jstring path = env->NewStringUTF(library.c_str());
  if (!path || Thrown(env)) return kCannotStart;
  const jint code = env->CallStaticIntMethod(launcher, run, path, args);
  if (Thrown(env)) return kCannotStart;
  return code;
}

void* RunVm(void* data) {
  Launch& launch = *static_cast<Launch*>(data);
  const std::filesystem::path folder = ProgramFolder(launch.argv[0]);
  std::string classPath = "-Djava.class.path=" + (folder / "scopeshot.jar").string();
  // -Xrs: the game, not the VM, answers Ctrl+C and the termination signals.
  std::string reduceSignals = "-Xrs";
  JavaVMOption options[] = {{classPath.data(), nullptr}, {reduceSignals.data(), nullptr}};
  JavaVMInitArgs init{};
  init.version = JNI_VERSION_1_8;
  init.nOptions = 2;
  init.options = options;
  init.ignoreUnrecognized = JNI_FALSE;
  JavaVM* vm = nullptr;
  JNIEnv* env = nullptr;
  if (const jint made = JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &init);
      made != JNI_OK) {
    std::fprintf(stderr, "scopeshot-jvm: cannot start the Java VM (JNI error %d)\n",
                 static_cast<int>(made));
    return nullptr;
  }
  launch.code = CallLauncher(env, folder / "libscopeshot_game.so", launch.argc, launch.argv);
  vm->DestroyJavaVM();
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  Launch launch;
  launch.argc = argc;
  launch.argv = argv;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kStackBytes);
  pthread_t thread;
  if (pthread_create(&thread, &attr, &RunVm, &launch) != 0) {
    std::fprintf(stderr, "scopeshot-jvm: cannot start the game thread\n");
    return kCannotStart;
  }
  pthread_attr_destroy(&attr);
  pthread_join(thread, nullptr);
  return launch.code;
}
