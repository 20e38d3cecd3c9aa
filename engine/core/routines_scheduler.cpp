/*
 * Runs coroutines as entries of one vector: an await stores a RoutineWait in the promise, and two
 * passes per frame resume the entries whose wait is over. An entry that ends is only marked dead
 * while a resume is on the stack; compact() erases it once depth_ is back at zero, so indices hold
 * through nested starts and stops. A routine stopped while it runs gets a flag, and its coroutine
 * is destroyed when it next suspends.
 */
#include "engine/core/routines_scheduler.h"

#include <algorithm>

#include "platform/world.h"

namespace fr {
namespace {
// Summed frame times drift below exact values (30 × 1/60 is 0.49999…); a wait that ends within
// this tolerance of the frame's time ends in that frame.
constexpr double kTimeTolerance = 1e-6;
}  // namespace

namespace detail {
// Turns the duration in until into an end time on the matching clock: 2 seconds awaited at time 10
// end at 12. The frame number is kept too, so that ready() holds even a wait of zero seconds until
// a later frame.
void begin_wait(Routine::promise_type& promise, RoutineWait wait) {
  const Time& t = promise.scheduler->world().time();
  wait.frame = t.frame_count;
  if (wait.kind == WaitKind::seconds) wait.until = t.time + wait.until;
  if (wait.kind == WaitKind::real_seconds) wait.until = t.unscaled_time + wait.until;
  promise.wait = wait;
}
}  // namespace detail

void WaitSeconds::await_suspend(Routine::Handle h) const {
  RoutineWait w;
  w.kind = WaitKind::seconds;
  w.until = seconds;
  detail::begin_wait(h.promise(), w);
}

void WaitRealSeconds::await_suspend(Routine::Handle h) const {
  RoutineWait w;
  w.kind = WaitKind::real_seconds;
  w.until = seconds;
  detail::begin_wait(h.promise(), w);
}

void WaitFrame::await_suspend(Routine::Handle h) const {
  RoutineWait w;
  w.kind = WaitKind::frame;
  detail::begin_wait(h.promise(), w);
}

void WaitEndOfFrame::await_suspend(Routine::Handle h) const {
  RoutineWait w;
  w.kind = WaitKind::end_of_frame;
  detail::begin_wait(h.promise(), w);
}

void WaitRoutine::await_suspend(Routine::Handle h) const {
  RoutineWait w;
  w.kind = WaitKind::routine;
  w.routine_id = routine.id;
  detail::begin_wait(h.promise(), w);
}

Routines::~Routines() {
  for (Entry& e : entries_) {
    if (e.handle) e.handle.destroy();
  }
}

// Resumes the routine once before returning, so its first part runs inside this call. If it ends
// there, the returned handle is already one for which running() is false.
RoutineHandle Routines::start(Behaviour& owner, Routine routine, std::string invoke_name) {
  Routine::Handle h = routine.release();
  if (!h) return {};
  h.promise().scheduler = this;
  Entry e;
  e.handle = h;
  e.owner = &owner;
  e.id = next_id_++;
  e.invoke_name = std::move(invoke_name);
  uint32_t id = e.id;
  entries_.push_back(std::move(e));
  resume(entries_.size() - 1);
  if (depth_ == 0) compact();
  return RoutineHandle{id};
}

void Routines::resume(size_t index) {
  ++depth_;
  entries_[index].running = true;
  Routine::Handle h = entries_[index].handle;
  h.resume();
  // The vector may have grown while the routine ran.
  Entry& e = entries_[index];
  e.running = false;
  // A coroutine may be destroyed only while suspended, so a stop asked for during the run is
  // carried out here.
  if (h.done() || e.stop) finish(e);
  --depth_;
}

void Routines::finish(Entry& e) {
  if (e.dead) return;
  // The entry is dead and has lost its handle before destroy() runs the destructors of the
  // routine's locals, which may call back into the scheduler.
  e.dead = true;
  if (e.handle) {
    Routine::Handle h = e.handle;
    e.handle = {};
    h.destroy();
  }
}

void Routines::stop(RoutineHandle handle) {
  for (Entry& e : entries_) {
    if (e.id != handle.id || e.dead) continue;
    if (e.running) {
      e.stop = true;
    } else {
      finish(e);
    }
  }
  if (depth_ == 0) compact();
}

void Routines::stop_all(const Behaviour& owner) {
  for (size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (e.owner != &owner || e.dead) continue;
    if (e.running) {
      e.stop = true;
    } else {
      finish(e);
    }
  }
  if (depth_ == 0) compact();
}

void Routines::stop_invokes(const Behaviour& owner, const std::string& name) {
  for (Entry& e : entries_) {
    // Routines started without an invoke name are left alone, even when an empty name asks for all
    // invokes.
    if (e.owner != &owner || e.dead || e.invoke_name.empty()) continue;
    if (!name.empty() && e.invoke_name != name) continue;
    if (e.running) {
      e.stop = true;
    } else {
      finish(e);
    }
  }
  if (depth_ == 0) compact();
}

bool Routines::running(RoutineHandle handle) const {
  for (const Entry& e : entries_) {
    // A routine that has been told to stop counts as ended, although its coroutine may still be on
    // the stack.
    if (e.id == handle.id) return !e.dead && !e.stop;
  }
  return false;
}

size_t Routines::count() const {
  return static_cast<size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.dead; }));
}

bool Routines::ready(const RoutineWait& w) const {
  const Time& t = world_.time();
  bool later_frame = t.frame_count > w.frame;
  switch (w.kind) {
    case WaitKind::none:
    case WaitKind::frame:
      return later_frame;
    case WaitKind::seconds:
      return later_frame && t.time + kTimeTolerance >= w.until;
    case WaitKind::real_seconds:
      return later_frame && t.unscaled_time + kTimeTolerance >= w.until;
    // These waits are left to resume_end_of_frame(), which does not call ready().
    case WaitKind::end_of_frame:
      return false;
    case WaitKind::condition:
      return later_frame && w.condition(w.context);
    case WaitKind::routine:
      // There is no later-frame test here: if the awaited routine ends earlier in the same pass,
      // the waiting one goes on in that pass.
      return !running(RoutineHandle{w.routine_id});
  }
  return false;
}

bool Routines::waits_for_play(const Entry& e) const {
  return world_.paused() && e.owner && !e.owner->runs_while_paused();
}

void Routines::resume_frame() {
  size_t n = entries_.size();  // routines started during this pass wait for the next one
  for (size_t i = 0; i < n; ++i) {
    Entry& e = entries_[i];
    if (e.dead || e.running || !e.handle || waits_for_play(e)) continue;
    if (!ready(e.handle.promise().wait)) continue;
    resume(i);
  }
  compact();
}

void Routines::resume_end_of_frame() {
  size_t n = entries_.size();
  for (size_t i = 0; i < n; ++i) {
    Entry& e = entries_[i];
    if (e.dead || e.running || !e.handle || waits_for_play(e)) continue;
    // The frame number is not compared, so a routine that began this wait earlier in the frame is
    // resumed in the same frame.
    if (e.handle.promise().wait.kind != WaitKind::end_of_frame) continue;
    resume(i);
  }
  compact();
}

void Routines::compact() {
  if (depth_ != 0) return;
  entries_.erase(
      std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.dead; }),
      entries_.end());
}

}  // namespace fr
