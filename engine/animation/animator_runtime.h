// The playing state of one animator: parameter values, each layer's current and next state with
// its queued request, the bound bones and the scratch space of the pose, all sized once when the
// controller is set so that the frame allocates nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/controller.h"
#include "platform/animation.h"

namespace fr {

struct AnimatorRuntime {
  // A state playing on a layer; time is normalised and keeps counting past 1.
  struct Instance {
    int state = -1;
    double time = 0;
  };
  enum class RequestKind : uint8_t { none, cross_fade, fixed_time, play };
  struct Request {
    RequestKind kind = RequestKind::none;
    int state = -1;
    float value = 0;      // normalised duration, seconds, or the start time of a play
    uint64_t serial = 0;  // the animation update during which it was made (see AnimationSystem)
  };
  struct LayerState {
    Instance current, next;           // next.state < 0 outside a cross-fade
    float elapsed = 0, duration = 0;  // of the cross-fade, seconds
    float weight = 1;
    Request request;
    bool in_transition() const { return next.state >= 0; }
  };
  struct Bone {
    Ref<GameObject> object;
    Transform* transform = nullptr;
    Vec3 rest_position{0, 0, 0};
    Quat rest_rotation{1, 0, 0, 0};
    Vec3 written_position{0, 0, 0};
    Quat written_rotation{1, 0, 0, 0};
    uint32_t layers = ~0u;  // bit l: layer l's mask holds this bone
  };

  explicit AnimatorRuntime(const AnimatorController& c);

  const AnimatorController* controller;
  std::vector<anim::ParameterValue> values;
  std::vector<float> damp_velocity;
  std::vector<LayerState> layers;
  std::vector<Bone> bones;  // one per controller channel
  bool bound = false;
  bool any_bone = false;
  float overlay = 0;  // how much of the figure the layers above the first covered in the last pose
  bool updating = false;
  bool held = false;  // a held pose: the layers stand as set (Animator::hold_pose)

  std::vector<std::string> reported;  // names already reported as unknown

  const anim::State& state(int layer, int index) const {
    return controller->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(index)];
  }
  // Reports a bad name once per animator; true the first time.
  bool first_report(std::string_view name);
};

namespace anim {

// The pose's scratch space, one entry per channel, shared by every animator the system updates:
// a pose fills it anew, so a crowd's animators need no copies of their own.
struct PoseScratch {
  std::vector<Quat> pose_rotation, a_rotation, b_rotation;
  std::vector<Vec3> pose_position, a_position, b_position;
  // Sizes it for that many channels; it only allocates when a controller has more than any before.
  void fit(size_t channels);
};

AnimatorStateInfo describe(const AnimatorRuntime& rt, int layer,
                           const AnimatorRuntime::Instance& in);

// One animation update of one animator: queued requests made before `serial`, time, automatic
// transitions, entry hooks, root motion and the pose.
void update_animator(Animator& animator, AnimatorRuntime& rt, float dt, uint64_t serial,
                     PoseScratch& scratch);

// Finds the bones of the controller's channels below the avatar root.
void bind_bones(Animator& animator, AnimatorRuntime& rt);

// Moves the character by a world displacement through its enabled character mover; false when
// it has none (or it is disabled), so the caller moves the transform.
bool move_through_mover(GameObject& object, Vec3 displacement);

}  // namespace anim
}  // namespace fr
