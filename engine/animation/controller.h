// A loaded animation controller: parameters, layers, states, transitions, clips, root motion and
// the state-entry hooks with their field values. Read-only once loaded; shared by every animator
// that names the same file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/clip.h"
#include "platform/animation.h"

namespace fr::anim {

struct ParameterValue {
  float f = 0;
  int i = 0;
  bool b = false;
};

struct Parameter {
  std::string name;
  uint32_t hash = 0;
  ParameterKind kind = ParameterKind::floating;
  ParameterValue initial;
};

enum class CompareOp { greater, less, greater_equal, less_equal, equal, not_equal };

struct Condition {
  int parameter = -1;
  CompareOp op = CompareOp::greater;
  ParameterValue value;
};

struct Transition {
  int target = -1;  // state index in the layer
  std::vector<Condition> conditions;
  bool has_exit_time = false;
  float exit_time = 0;  // normalised time of the state left
  float duration = 0;   // normalised (times the length of the state left), or seconds
  bool fixed_duration = false;
  float offset = 0;             // normalised time at which the target starts
  bool can_enter_self = false;  // any-state transitions only
};

// Over the normalised-time window [from, to] the character moves by `move` (its own frame:
// x right, y up, z forward) and turns by `turn` degrees about up, evenly; once per cycle for
// looping states.
struct RootMotionSegment {
  float from = 0, to = 1;
  Vec3 move{0, 0, 0};
  float turn = 0;
};

// A parameter that bends a bone on top of the clip: rotation = parameter x degrees (Euler),
// position offset = parameter x offset.
struct Drive {
  int channel = -1;
  int parameter = -1;
  Vec3 degrees{0, 0, 0};
  Vec3 offset{0, 0, 0};
};

struct State {
  std::string name, tag;
  uint32_t hash = 0;
  float length = 1;  // seconds at speed 1
  float speed = 1;
  bool loop = false;
  int speed_parameter = -1;  // a float that multiplies the speed
  std::shared_ptr<const Clip> clip;
  std::vector<int> track_channels;  // per clip track: the controller channel it drives
  std::vector<RootMotionSegment> root_motion;
  std::vector<Drive> drives;
  std::vector<std::unique_ptr<StateHook>> hooks;
  std::vector<Transition> transitions;

  // A state that neither poses nor moves the figure (a layer's resting "Null"): it contributes
  // nothing, so the layers below show through.
  bool empty() const { return !clip && root_motion.empty() && drives.empty(); }
};

struct Layer {
  std::string name;
  float weight = 1;
  int default_state = 0;
  std::vector<std::string> mask;  // bone names (with their descendants); empty: every bone
  std::vector<State> states;
  std::vector<Transition> any_state;

  int find_state(std::string_view name) const;
};

}  // namespace fr::anim

namespace fr {

class AnimatorController {
 public:
  std::string path;
  std::vector<anim::Parameter> parameters;
  std::vector<anim::Layer> layers;
  std::vector<std::string> channels;  // every bone a clip or drive animates; "" is the root

  int find_parameter(std::string_view name) const;
  // The first layer holding a state of that name, or -1.
  int find_layer_of(std::string_view state) const;
};

namespace anim {

// Parses a controller file; hook types come from the animation service. Throws
// std::runtime_error naming the file, the state and the field.
class ControllerLoader {
 public:
  using HookLookup = std::function<const HookType*(std::string_view)>;
  using ClipLookup = std::function<std::shared_ptr<const Clip>(const std::string& path)>;
  ControllerLoader(World& world, HookLookup hooks, ClipLookup clips)
      : world_(world), hooks_(std::move(hooks)), clips_(std::move(clips)) {}

  std::unique_ptr<AnimatorController> load(const std::string& path, std::string_view text) const;

 private:
  World& world_;
  HookLookup hooks_;
  ClipLookup clips_;
};

}  // namespace anim
}  // namespace fr
