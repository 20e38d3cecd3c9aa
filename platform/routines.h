// Routines: C++20 coroutines that a behaviour starts and owns. Starting one runs it at once up to
// its first wait; the frame resumes it when its wait is over. Ending the behaviour (deactivation,
// destruction, stop_all_routines) ends its routines.
//
//   fr::Routine Door::Open() {
//     co_await fr::wait_seconds(0.5f);
//     open = true;
//     co_await fr::wait_until([this] { return !busy; });
//   }
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace fr {

class Behaviour;
class Routines;

enum class WaitKind : uint8_t { none, frame, seconds, real_seconds, end_of_frame, condition, routine };

struct RoutineWait {
  WaitKind kind = WaitKind::none;
  uint64_t frame = 0;  // frame in which the wait began
  double until = 0;    // game or real time at which a timed wait is over
  bool (*condition)(void* context) = nullptr;
  void* context = nullptr;
  uint32_t routine_id = 0;
};

class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    Routines* scheduler = nullptr;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  Handle release() { return std::exchange(handle_, {}); }

 private:
  Handle handle_;
};

// Names a started routine; stopping a finished one does nothing.
struct RoutineHandle {
  uint32_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

namespace detail {
struct WaitBase {
  bool await_ready() const noexcept { return false; }
  void await_resume() const noexcept {}
};
// Fills in the wait of the suspending routine; defined by the scheduler.
void begin_wait(Routine::promise_type& promise, RoutineWait wait);
}  // namespace detail

// Waits a time in game (scaled) seconds.
struct WaitSeconds : detail::WaitBase {
  float seconds;
  explicit WaitSeconds(float s) : seconds(s) {}
  void await_suspend(Routine::Handle h) const;
};
// Waits a time in real (unscaled) seconds.
struct WaitRealSeconds : detail::WaitBase {
  float seconds;
  explicit WaitRealSeconds(float s) : seconds(s) {}
  void await_suspend(Routine::Handle h) const;
};
// Waits until the routines of the next frame run.
struct WaitFrame : detail::WaitBase {
  void await_suspend(Routine::Handle h) const;
};
// Waits until this frame has been drawn.
struct WaitEndOfFrame : detail::WaitBase {
  void await_suspend(Routine::Handle h) const;
};
// Waits until another started routine has finished (or was stopped).
struct WaitRoutine : detail::WaitBase {
  RoutineHandle routine;
  explicit WaitRoutine(RoutineHandle r) : routine(r) {}
  void await_suspend(Routine::Handle h) const;
};
// Checks the condition once per frame, from the next frame on, and resumes when it holds. The
// condition lives in the routine's own frame, so waiting allocates nothing.
template <class F>
struct WaitUntil : detail::WaitBase {
  F condition;
  explicit WaitUntil(F f) : condition(std::move(f)) {}
  void await_suspend(Routine::Handle h) {
    RoutineWait w;
    w.kind = WaitKind::condition;
    w.condition = [](void* c) { return static_cast<bool>((*static_cast<F*>(c))()); };
    w.context = &condition;
    detail::begin_wait(h.promise(), w);
  }
};

inline WaitSeconds wait_seconds(float s) { return WaitSeconds(s); }
inline WaitRealSeconds wait_real_seconds(float s) { return WaitRealSeconds(s); }
inline WaitFrame next_frame() { return {}; }
inline WaitEndOfFrame end_of_frame() { return {}; }
inline WaitRoutine wait_routine(RoutineHandle r) { return WaitRoutine(r); }
template <class F>
WaitUntil<F> wait_until(F f) {
  return WaitUntil<F>(std::move(f));
}
// Waits while the condition holds.
template <class F>
auto wait_while(F f) {
  return wait_until([f = std::move(f)]() mutable { return !f(); });
}

}  // namespace fr
