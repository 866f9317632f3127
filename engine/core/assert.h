#pragma once
/// Assertions for programmer errors: a call that breaks an engine contract (a key declared
/// twice, a wait outside a routine), never an expected failure at run time (a missing file,
/// a bad reply: those are logged and answered with an empty value).
///
///   ENGINE_ASSERT(condition, "what the caller got wrong");
///   if (!condition) return;  // the safe way out, kept in release builds
///
/// CONTRACT
/// - The condition is evaluated in every build, exactly once per ENGINE_ASSERT.
/// - When it is false, the installed handler is called with the condition's text, the message
///   and the place. The default handler logs an error line through the engine log
///   ("assertion failed: <condition>: <message> (<file>:<line>)") and then, in builds without
///   NDEBUG, aborts; with NDEBUG it only logs.
/// - A handler may return, so every call site follows its assertion with a safe return or skip
///   that leaves the program running and its state consistent.
/// - Tests install a handler that records the failure and returns, then check that the call
///   site went on safely; they put the previous handler back when done.

namespace eng {

/// One failed assertion. The texts are static (string literals), valid for the whole run.
struct AssertFailure {
  const char* condition;
  const char* message;
  const char* file;
  int line;
};

/// Called on a failed assertion; may return (see CONTRACT).
using AssertHandler = void (*)(const AssertFailure& failure);

/// Installs `handler` (nullptr: the default one) and returns the one installed before.
AssertHandler SetAssertHandler(AssertHandler handler);
/// The default handler: logs an error line, then aborts unless built with NDEBUG.
void DefaultAssertHandler(const AssertFailure& failure);

namespace detail {
void AssertFailed(const char* condition, const char* message, const char* file, int line);
}  // namespace detail

}  // namespace eng

#define ENGINE_ASSERT(condition, message) \
  (static_cast<bool>(condition)           \
       ? static_cast<void>(0)             \
       : ::eng::detail::AssertFailed(#condition, message, __FILE__, __LINE__))
