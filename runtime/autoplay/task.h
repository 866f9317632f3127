#pragma once
/// A small coroutine type for the autoplay player's script: the player resumes it once per
/// frame, at the end of the frame, on the main thread.
///
///   Task Play() { ...; co_await NextFrame{}; ...; co_await Step(); }
///
/// `co_await NextFrame{}` waits for the next resume; `co_await task` runs a sub-step (another
/// Task) to its end, resuming it frame by frame, and then goes on in the same frame. A Task owns
/// its coroutine frame; a sub-step lives in the awaiting frame for as long as it runs.

#include <coroutine>
#include <utility>

namespace autoplay {

class Task {
 public:
  struct promise_type {
    /// The step that awaits this one (resumed when this one ends).
    std::coroutine_handle<> continuation;
    /// Where the driver resumes from: shared by a step and all its sub-steps.
    std::coroutine_handle<>* resumePoint = nullptr;

    Task get_return_object() {
      return Task(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    auto final_suspend() noexcept {
      struct Final {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
          std::coroutine_handle<> next = h.promise().continuation;
          return next ? next : std::noop_coroutine();
        }
        void await_resume() noexcept {}
      };
      return Final{};
    }
    void return_void() {}
    // The script throws nothing; a fault in it is a bug to stop at.
    void unhandled_exception() { throw; }
  };

  Task() = default;
  Task(Task&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() {
    if (handle_) handle_.destroy();
  }

  /// True once the script has returned (or for an empty Task).
  bool done() const { return !handle_ || handle_.done(); }

  /// Runs the script from where it waits, up to its next wait (the first call starts it).
  void Resume() {
    if (done()) return;
    if (!started_) {
      started_ = true;
      handle_.promise().resumePoint = &resumePoint_;
      resumePoint_ = handle_;
    }
    std::coroutine_handle<> h = std::exchange(resumePoint_, {});
    if (h) h.resume();
  }

  /// Awaiting a Task runs it as a sub-step.
  auto operator co_await() && noexcept {
    struct Awaiter {
      std::coroutine_handle<promise_type> child;
      bool await_ready() noexcept { return !child || child.done(); }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> parent) noexcept {
        child.promise().continuation = parent;
        child.promise().resumePoint = parent.promise().resumePoint;
        return child;
      }
      void await_resume() noexcept {}
    };
    return Awaiter{handle_};
  }

 private:
  explicit Task(std::coroutine_handle<promise_type> h) : handle_(h) {}
  std::coroutine_handle<promise_type> handle_;
  std::coroutine_handle<> resumePoint_;
  bool started_ = false;
};

/// Waits until the player resumes the script again (the end of the next frame).
struct NextFrame {
  bool await_ready() noexcept { return false; }
  void await_suspend(std::coroutine_handle<Task::promise_type> h) noexcept {
    *h.promise().resumePoint = h;
  }
  void await_resume() noexcept {}
};

}  // namespace autoplay
