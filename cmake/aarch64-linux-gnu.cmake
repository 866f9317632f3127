# Cross build for 64-bit ARM Linux with Debian's cross compiler (g++-aarch64-linux-gnu) against
# the arm64 libraries of a multiarch system (the :arm64 -dev packages, in
# /usr/lib/aarch64-linux-gnu). The programs it builds run under qemu-aarch64 (qemu-user): ctest
# starts each test's program through it, and the tests that start programs themselves are given
# a wrapper that does the same (scopeshot_program in tests/CMakeLists.txt). tools/cross-check configures build-arm64/ with this file.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# Libraries and packages of the target only; the host's programs (pkg-config, the compilers)
# stay usable.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu /)
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu)

# pkg-config for the target: the arm64 .pc files only.
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "")

# The programs run with the loader and C library of the multiarch system (libc6:arm64, whose
# loader is /lib/ld-linux-aarch64.so.1), the ones the arm64 libraries come with. No -L prefix:
# qemu would then take the loader of the cross compiler's own C library
# (/usr/aarch64-linux-gnu) and pair it with libc6:arm64's libc.so.6, a mix of two builds under
# which pthread_create never returns.
find_program(SCOPESHOT_QEMU qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${SCOPESHOT_QEMU})
