// Runs the routines of every behaviour of a world: starts them, resumes them when their wait is
// over, and ends them with their owner.
#pragma once

#include <string>
#include <vector>

#include "platform/routines.h"

namespace fr {

class World;
class Behaviour;

class Routines {
 public:
  explicit Routines(World& world) : world_(world) {}
  ~Routines();
  Routines(const Routines&) = delete;
  Routines& operator=(const Routines&) = delete;

  RoutineHandle start(Behaviour& owner, Routine routine, std::string invoke_name = {});
  void stop(RoutineHandle handle);
  void stop_all(const Behaviour& owner);
  void stop_invokes(const Behaviour& owner, const std::string& name);  // empty name: all
  bool running(RoutineHandle handle) const;
  size_t count() const;

  void resume_frame();         // frame step 5
  void resume_end_of_frame();  // frame step 8
  World& world() { return world_; }

 private:
  struct Entry {
    Routine::Handle handle;
    Behaviour* owner = nullptr;
    uint32_t id = 0;
    bool running = false;
    bool stop = false;
    bool dead = false;
    std::string invoke_name;
  };
  bool ready(const RoutineWait& w) const;
  // A routine of a behaviour that does not run while the world is paused, which it is.
  bool waits_for_play(const Entry& e) const;
  void resume(size_t index);
  void finish(Entry& e);
  void compact();

  World& world_;
  std::vector<Entry> entries_;
  uint32_t next_id_ = 1;
  int depth_ = 0;  // nested passes (a routine started inside a resume)
};

}  // namespace fr
