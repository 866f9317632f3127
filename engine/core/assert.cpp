/*
 * Routes a failed assertion to one process-wide handler, which can be swapped at run time; the
 * default one logs and then aborts when NDEBUG is not defined.
 */
#include "engine/core/assert.h"

#include <atomic>
#include <cstdlib>
#include <string>

#include "engine/core/log.h"

namespace eng {

namespace {
std::atomic<AssertHandler>& InstalledHandler() {
  static std::atomic<AssertHandler> handler{&DefaultAssertHandler};
  return handler;
}
}  // namespace

AssertHandler SetAssertHandler(AssertHandler handler) {
  // Null is replaced here, so AssertFailed can call the stored pointer without a check.
  return InstalledHandler().exchange(handler ? handler : &DefaultAssertHandler);
}

void DefaultAssertHandler(const AssertFailure& f) {
  log::Error(std::string("assertion failed: ") + f.condition + ": " + f.message + " (" + f.file +
             ":" + std::to_string(f.line) + ")");
#ifndef NDEBUG
  std::abort();
#endif
}

namespace detail {
void AssertFailed(const char* condition, const char* message, const char* file, int line) {
  InstalledHandler().load()(AssertFailure{condition, message, file, line});
}
}  // namespace detail

}  // namespace eng
