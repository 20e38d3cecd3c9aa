// The Animator component: parameters, queued requests and queries on its runtime.
#include <algorithm>

#include "engine/animation/animation_system.h"
#include "engine/animation/animator_runtime.h"
#include "engine/animation/controller.h"
#include "platform/log.h"

namespace fr {

// The vectors run parallel to the controller's parameters, layers and channels, so one index
// serves both sides. Only a pointer to the controller is kept, so it must outlive the runtime.
AnimatorRuntime::AnimatorRuntime(const AnimatorController& c)
    : controller(&c),
      damp_velocity(c.parameters.size(), 0.0f),
      layers(c.layers.size()),
      bones(c.channels.size()) {
  for (const anim::Parameter& p : c.parameters)
    values.push_back(p.initial);
  for (size_t l = 0; l < layers.size(); ++l) {
    // The default state is current from the start without passing through enter(), so its entry
    // hooks don't run for it here.
    layers[l].current.state = c.layers[l].default_state;
    layers[l].weight = c.layers[l].weight;
  }
}

// Parameter and state names share this list, so a name reported as one is not reported again as
// the other. The list goes with the runtime: a new controller starts with an empty one.
bool AnimatorRuntime::first_report(std::string_view name) {
  if (std::find(reported.begin(), reported.end(), name) != reported.end()) return false;
  reported.emplace_back(name);
  return true;
}

namespace {

const char* kind_name(ParameterKind k) {
  switch (k) {
    case ParameterKind::floating:
      return "float";
    case ParameterKind::integer:
      return "int";
    case ParameterKind::boolean:
      return "bool";
  }
  return "";
}

void report(const Animator& a, AnimatorRuntime* rt, std::string_view name,
            const std::string& problem) {
  if (rt && !rt->first_report(name)) return;
  std::string controller = rt ? rt->controller->path : std::string("no controller");
  log_warning("Animator on \"" + a.object().path() + "\" (" + controller + "): " + problem);
}

// The value slot of a parameter of that kind, or null (reported once).
anim::ParameterValue* value_of(const Animator& a, std::string_view name, ParameterKind kind) {
  AnimatorRuntime* rt = a.runtime();
  if (!rt) {
    report(a, rt, name, "no parameter \"" + std::string(name) + "\" without a controller");
    return nullptr;
  }
  int p = rt->controller->find_parameter(name);
  // A parameter of another kind counts as missing, so a float setter can't write into an int's
  // slot. The returned pointer is good only until the runtime is replaced.
  if (p < 0 || rt->controller->parameters[static_cast<size_t>(p)].kind != kind) {
    report(a, rt, name,
           "no " + std::string(kind_name(kind)) + " parameter \"" + std::string(name) + "\"");
    return nullptr;
  }
  return &rt->values[static_cast<size_t>(p)];
}

// Accepts a null runtime, so the queries below need no separate check for a missing controller.
bool valid_layer(const AnimatorRuntime* rt, int layer) {
  return rt && layer >= 0 && layer < static_cast<int>(rt->layers.size());
}

}  // namespace

Animator::Animator() = default;
Animator::~Animator() = default;

void Animator::declare(Fields<Animator>& f) {
  f.field("controller", &Animator::controller_);
  f.field("applyRootMotion", &Animator::apply_root_motion_);
  f.field("avatar", &Animator::avatar_);
  f.field("speed", &Animator::speed_);
}

// Builds the runtime on demand, and again when the controller has changed since. Parameters and
// states then start from the new controller's defaults. The references and pointers others take
// from it end with the old runtime.
AnimatorRuntime* Animator::runtime() const {
  // A hook may swap the controller during the update; the new one starts after it.
  if (runtime_ && runtime_->updating) return runtime_.get();
  if (!controller_) {
    runtime_.reset();
    return nullptr;
  }
  if (!runtime_ || runtime_->controller != controller_) {
    runtime_ = std::make_unique<AnimatorRuntime>(*controller_);
  }
  return runtime_.get();
}

// Outside an update the runtime is dropped even when the same controller is set again, which
// restarts it. Inside one the old runtime stays, so names a hook passes after the swap are still
// looked up in the old controller.
void Animator::set_controller(AnimatorController* controller) {
  controller_ = controller;
  if (runtime_ && !runtime_->updating) runtime_.reset();
}

void Animator::set_float(std::string_view name, float value) {
  if (auto* v = value_of(*this, name, ParameterKind::floating)) v->f = value;
}

void Animator::set_float(std::string_view name, float value, float damp_time, float dt) {
  anim::ParameterValue* v = value_of(*this, name, ParameterKind::floating);
  if (!v) return;
  // The slot's distance from the start of `values` is the parameter's index, which also finds its
  // damping velocity. value_of() has already made sure that runtime_ exists.
  float& velocity = runtime_->damp_velocity[static_cast<size_t>(v - runtime_->values.data())];
  if (damp_time <= 0) {
    v->f = value;
    // Cleared so that a later damped call starts from rest and not with the speed of an earlier
    // one.
    velocity = 0;
  } else {
    v->f = smooth_damp(v->f, value, velocity, damp_time, dt);
  }
}

// Unknown names read as 0, as they do in get_integer, and as false in get_bool.
float Animator::get_float(std::string_view name) const {
  auto* v = value_of(*this, name, ParameterKind::floating);
  return v ? v->f : 0.0f;
}

void Animator::set_integer(std::string_view name, int value) {
  if (auto* v = value_of(*this, name, ParameterKind::integer)) v->i = value;
}

int Animator::get_integer(std::string_view name) const {
  auto* v = value_of(*this, name, ParameterKind::integer);
  return v ? v->i : 0;
}

void Animator::set_bool(std::string_view name, bool value) {
  if (auto* v = value_of(*this, name, ParameterKind::boolean)) v->b = value;
}

bool Animator::get_bool(std::string_view name) const {
  auto* v = value_of(*this, name, ParameterKind::boolean);
  return v && v->b;
}

// Unlike the getters this logs nothing, so it suits probing for optional parameters.
bool Animator::has_parameter(std::string_view name) const {
  AnimatorRuntime* rt = runtime();
  return rt && rt->controller->find_parameter(name) >= 0;
}

bool Animator::has_parameter(std::string_view name, ParameterKind kind) const {
  AnimatorRuntime* rt = runtime();
  if (!rt) return false;
  int p = rt->controller->find_parameter(name);
  return p >= 0 && rt->controller->parameters[static_cast<size_t>(p)].kind == kind;
}

namespace {

// Stores the request without starting it; the layer changes state in a later update. There is one
// slot per layer, so a second request before then replaces the first.
void queue(Animator& a, std::string_view state, int layer, AnimatorRuntime::RequestKind kind,
           float value) {
  AnimatorRuntime* rt = a.runtime();
  if (!rt) {
    report(a, rt, state, "no state \"" + std::string(state) + "\" without a controller");
    return;
  }
  // A negative layer means the one that has the state. If none does, `layer` stays negative,
  // valid_layer() refuses it, and the message below says so.
  if (layer < 0) layer = rt->controller->find_layer_of(state);
  int index = valid_layer(rt, layer)
                  ? rt->controller->layers[static_cast<size_t>(layer)].find_state(state)
                  : -1;
  if (index < 0) {
    report(a, rt, state,
           layer < 0 ? "no state \"" + std::string(state) + "\" on any layer"
                     : "no state \"" + std::string(state) + "\" on layer " + std::to_string(layer));
    return;
  }
  anim::AnimationSystem* system = anim::system_of(a.world());
  AnimatorRuntime::Request& r = rt->layers[static_cast<size_t>(layer)].request;
  r.kind = kind;
  r.state = index;
  // Negative durations and start times become 0; for a cross-fade that means an instant switch.
  r.value = std::max(value, 0.0f);
  // The update starts a request only when its own serial is greater than this one.
  r.serial = system ? system->serial() : 0;
}

}  // namespace

// The duration is a fraction of the length of the state being left: 0.25 from a state 2 seconds
// long fades for 0.5 seconds.
void Animator::cross_fade(std::string_view state, float normalized_duration, int layer) {
  queue(*this, state, layer, AnimatorRuntime::RequestKind::cross_fade, normalized_duration);
}

void Animator::cross_fade_in_fixed_time(std::string_view state, float seconds, int layer) {
  queue(*this, state, layer, AnimatorRuntime::RequestKind::fixed_time, seconds);
}

// Switches without a fade and begins at `normalized_time`, so 0.5 starts halfway through the
// state. current_state() shows the old state until the update has run.
void Animator::play(std::string_view state, int layer, float normalized_time) {
  queue(*this, state, layer, AnimatorRuntime::RequestKind::play, normalized_time);
}

// During a cross-fade this is still the state being left; the target is in next_state() and moves
// here when the fade ends.
AnimatorStateInfo Animator::current_state(int layer) const {
  AnimatorRuntime* rt = runtime();
  if (!valid_layer(rt, layer)) return {};
  return anim::describe(*rt, layer, rt->layers[static_cast<size_t>(layer)].current);
}

AnimatorStateInfo Animator::next_state(int layer) const {
  AnimatorRuntime* rt = runtime();
  if (!valid_layer(rt, layer)) return {};
  const auto& L = rt->layers[static_cast<size_t>(layer)];
  return L.in_transition() ? anim::describe(*rt, layer, L.next) : AnimatorStateInfo{};
}

bool Animator::is_in_transition(int layer) const {
  AnimatorRuntime* rt = runtime();
  return valid_layer(rt, layer) && rt->layers[static_cast<size_t>(layer)].in_transition();
}

bool Animator::has_state(std::string_view state, int layer) const {
  AnimatorRuntime* rt = runtime();
  if (!rt) return false;
  if (layer < 0) return rt->controller->find_layer_of(state) >= 0;
  return valid_layer(rt, layer) &&
         rt->controller->layers[static_cast<size_t>(layer)].find_state(state) >= 0;
}

int Animator::layer_count() const {
  AnimatorRuntime* rt = runtime();
  return rt ? static_cast<int>(rt->layers.size()) : 0;
}

std::string_view Animator::layer_name(int layer) const {
  AnimatorRuntime* rt = runtime();
  if (!valid_layer(rt, layer)) return {};
  return rt->controller->layers[static_cast<size_t>(layer)].name;
}

// Pass the -1 for an unknown name on with care: cross_fade and play take a negative layer as a
// request to search for the state.
int Animator::layer_index(std::string_view name) const {
  AnimatorRuntime* rt = runtime();
  if (!rt) return -1;
  for (size_t l = 0; l < rt->controller->layers.size(); ++l) {
    if (rt->controller->layers[l].name == name) return static_cast<int>(l);
  }
  return -1;
}

float Animator::layer_weight(int layer) const {
  AnimatorRuntime* rt = runtime();
  return valid_layer(rt, layer) ? rt->layers[static_cast<size_t>(layer)].weight : 0.0f;
}

// The first layer stores its weight too, but the update and the pose use 1 for it whatever is set.
void Animator::set_layer_weight(int layer, float weight) {
  AnimatorRuntime* rt = runtime();
  if (valid_layer(rt, layer)) rt->layers[static_cast<size_t>(layer)].weight = clamp01(weight);
}

int Animator::state_index(int layer, std::string_view name) const {
  AnimatorRuntime* rt = runtime();
  return valid_layer(rt, layer)
             ? rt->controller->layers[static_cast<size_t>(layer)].find_state(name)
             : -1;
}

std::string_view Animator::state_name(int layer, int index) const {
  AnimatorRuntime* rt = runtime();
  // The check on the layer comes first, since state_count() would otherwise be asked about a layer
  // that doesn't exist.
  if (!valid_layer(rt, layer) || index < 0 || index >= state_count(layer)) return {};
  return rt->state(layer, index).name;
}

int Animator::state_count(int layer) const {
  AnimatorRuntime* rt = runtime();
  return valid_layer(rt, layer)
             ? static_cast<int>(rt->controller->layers[static_cast<size_t>(layer)].states.size())
             : 0;
}

void Animator::capture_pose(AnimatorPose& out) const {
  AnimatorRuntime* rt = runtime();
  // Without a controller the pose has no layers, which hold_pose() reads as letting go.
  out.layers.resize(rt ? rt->layers.size() : 0);
  for (size_t l = 0; l < out.layers.size(); ++l) {
    const AnimatorRuntime::LayerState& L = rt->layers[l];
    AnimatorPose::Layer& p = out.layers[l];
    p.current = L.current.state;
    p.current_time = static_cast<float>(L.current.time);
    p.next = L.next.state;
    p.next_time = L.in_transition() ? static_cast<float>(L.next.time) : 0.0f;
    // The fade as a share from 0 to 1: 0.3 seconds into a fade of 0.4 gives 0.75. A fade without
    // length counts as finished, which also avoids dividing by zero.
    p.blend = !L.in_transition() ? 0.0f
              : L.duration > 0   ? std::min(L.elapsed / L.duration, 1.0f)
                                 : 1.0f;
    p.weight = L.weight;
  }
}

// While held, the update only poses the figure: time stands still and no request, transition or
// entry hook runs. A pose without layers lets go, and the loop then changes nothing, so play goes
// on from the held states.
void Animator::hold_pose(const AnimatorPose& pose) {
  AnimatorRuntime* rt = runtime();
  if (!rt) return;
  rt->held = !pose.layers.empty();
  // The pose may come from another controller, so layers are matched by index up to the shorter
  // list, and state indices are checked against this controller.
  for (size_t l = 0; l < rt->layers.size() && l < pose.layers.size(); ++l) {
    const int count = static_cast<int>(rt->controller->layers[l].states.size());
    const AnimatorPose::Layer& p = pose.layers[l];
    AnimatorRuntime::LayerState& L = rt->layers[l];
    L.current = {
        p.current >= 0 && p.current < count ? p.current : rt->controller->layers[l].default_state,
        p.current_time};
    const bool fading = p.next >= 0 && p.next < count;
    L.next = fading ? AnimatorRuntime::Instance{p.next, p.next_time} : AnimatorRuntime::Instance{};
    L.elapsed = fading ? clamp01(p.blend) : 0.0f;
    // With a duration of 1 the elapsed time is the blend itself: 0.75 gives 0.75 / 1. After
    // letting go, such a fade has 0.25 seconds left to run.
    L.duration = fading ? 1.0f : 0.0f;
    L.weight = clamp01(p.weight);
    // A request queued before the hold would otherwise still be waiting.
    L.request = {};
  }
}

// The next update finds the bones again before it poses. Without a runtime there is nothing to
// reset, as a new one starts unbound.
void Animator::rebind() {
  if (runtime_) runtime_->bound = false;
}

void Animator::on_enable() {
  if (anim::AnimationSystem* s = anim::system_of(world())) s->add(*this);
}

// Only the updates stop. The runtime stays, so an animator enabled again with the same controller
// goes on from the states, times and parameters it had.
void Animator::on_disable() {
  if (anim::AnimationSystem* s = anim::system_of(world())) s->remove(*this);
}

}  // namespace fr
