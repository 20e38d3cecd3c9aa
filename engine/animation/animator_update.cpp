// One animation update of one animator. Per layer, in this order: the queued request starts (its
// entry hooks run), time advances (a cross-fade that reaches its end leaves its target as the
// current state), and, outside a cross-fade, the first automatic transition whose exit time and
// conditions hold starts (any-state transitions first). Then the root motion of all layers is
// applied and the figure is posed.
#include <algorithm>
#include <cmath>

#include "engine/animation/animator_runtime.h"

namespace fr::anim {
namespace {

using Instance = AnimatorRuntime::Instance;
using LayerState = AnimatorRuntime::LayerState;

// Layer 0 is the base of the figure: always fully weighted.
float layer_weight(const LayerState& L, size_t layer) {
  return layer == 0 ? 1.0f : L.weight;
}

float effective_speed(const State& s, const AnimatorRuntime& rt) {
  // The parameter multiplies the state's own speed: 1.5 with a parameter at 2 plays at 3. A
  // negative product plays backwards.
  float speed = s.speed;
  if (s.speed_parameter >= 0) speed *= rt.values[static_cast<size_t>(s.speed_parameter)].f;
  return speed;
}

// Cumulative share of a segment's motion at normalised time n: one per completed cycle.
double segment_progress(const RootMotionSegment& seg, double n, bool loop) {
  double cycles = 0, u = n;
  if (loop) {
    // `floor` also handles time below zero when playing backwards: -0.25 becomes cycle -1 at 0.75,
    // so differences across the wrap stay correct.
    cycles = std::floor(n);
    u = n - cycles;
  } else {
    // A state that does not loop stops gaining progress at its end, so its root motion ends there
    // although its time keeps counting.
    u = std::clamp(n, 0.0, 1.0);
  }
  // Needs `seg.to` above `seg.from`, as their difference is the divisor. For a looping segment
  // from 0.25 to 0.75, time 0.9 gives 1 and time 1.5 gives 1.5, so a step between them earns half
  // of the segment's motion.
  return cycles + std::clamp((u - seg.from) / (seg.to - seg.from), 0.0, 1.0);
}

struct RootDelta {
  Vec3 move{0, 0, 0};
  float turn = 0;
};

// Taking the difference of two cumulative shares makes the sum over many small frames equal that
// of one large frame, including frames that cross a loop or skip a whole segment. Playing
// backwards gives negative shares.
RootDelta root_delta(const State& s, double from, double to) {
  RootDelta d;
  for (const RootMotionSegment& seg : s.root_motion) {
    float share =
        static_cast<float>(segment_progress(seg, to, s.loop) - segment_progress(seg, from, s.loop));
    d.move += seg.move * share;
    d.turn += seg.turn * share;
  }
  return d;
}

bool condition_holds(const Condition& c, const AnimatorRuntime& rt) {
  const ParameterValue& v = rt.values[static_cast<size_t>(c.parameter)];
  switch (rt.controller->parameters[static_cast<size_t>(c.parameter)].kind) {
    case ParameterKind::floating:
      switch (c.op) {
        case CompareOp::greater:
          return v.f > c.value.f;
        case CompareOp::less:
          return v.f < c.value.f;
        case CompareOp::greater_equal:
          return v.f >= c.value.f;
        case CompareOp::less_equal:
          return v.f <= c.value.f;
        // Equality tests on a float do not hold, so a transition that has one is not taken.
        default:
          return false;
      }
    case ParameterKind::integer:
      switch (c.op) {
        case CompareOp::greater:
          return v.i > c.value.i;
        case CompareOp::less:
          return v.i < c.value.i;
        case CompareOp::greater_equal:
          return v.i >= c.value.i;
        case CompareOp::less_equal:
          return v.i <= c.value.i;
        case CompareOp::equal:
          return v.i == c.value.i;
        case CompareOp::not_equal:
          return v.i != c.value.i;
      }
      return false;
    case ParameterKind::boolean:
      // For a bool, every operator other than `equal` acts as `not_equal`.
      return c.op == CompareOp::equal ? v.b == c.value.b : v.b != c.value.b;
  }
  return false;
}

bool transition_ready(const Transition& t, const Instance& current, const AnimatorRuntime& rt) {
  // Time is not wrapped, so an exit time of 0.9 is met from 0.9 onwards, also at 1.4 in the second
  // cycle, and conditions that become true late can still fire.
  if (t.has_exit_time && current.time < t.exit_time) return false;
  // All conditions must hold. An empty list holds too, so such a transition depends on its exit
  // time alone, or is ready at once without one.
  for (const Condition& c : t.conditions) {
    if (!condition_holds(c, rt)) return false;
  }
  return true;
}

void call_hooks(Animator& animator, AnimatorRuntime& rt, int layer, const Instance& in) {
  const State& s = rt.state(layer, in.state);
  if (s.hooks.empty()) return;
  // The info is taken once before the loop, so each hook gets the same snapshot even when an
  // earlier one changes a parameter that drives the speed.
  AnimatorStateInfo info = describe(rt, layer, in);
  for (const auto& hook : s.hooks)
    hook->on_state_enter(animator, info, layer);
}

// Starts entering `target`: a cross-fade of `seconds`, or an instant switch for 0.
void enter(Animator& animator, AnimatorRuntime& rt, int layer, int target, float seconds,
           float offset) {
  LayerState& L = rt.layers[static_cast<size_t>(layer)];
  Instance in{target, offset};
  // The instant switch must also clear `next`, because `in_transition` looks at nothing else.
  if (seconds <= 0) {
    L.current = in;
    L.next = Instance{};
    L.elapsed = L.duration = 0;
  } else {
    L.next = in;
    L.elapsed = 0;
    L.duration = seconds;
  }
  // The hooks run last so that a hook querying the animator sees the layer already changed: the
  // target is the current state after a switch and the next state during a fade. With a fade they
  // run at its start, not at its end.
  call_hooks(animator, rt, layer, in);
}

// A request or transition that interrupts a cross-fade leaves whichever of the two states shows
// more; the other is dropped.
void settle_for_interrupt(LayerState& L) {
  if (!L.in_transition()) return;
  // Half way counts for the target: 0.2 seconds into a 0.4 second fade keeps the target, 0.19
  // keeps the old state. The kept state retains its time, and no hooks run.
  if (L.duration <= 0 || L.elapsed >= 0.5f * L.duration) L.current = L.next;
  L.next = Instance{};
  L.elapsed = L.duration = 0;
}

void start_request(Animator& animator, AnimatorRuntime& rt, int layer) {
  LayerState& L = rt.layers[static_cast<size_t>(layer)];
  AnimatorRuntime::Request r = L.request;
  // The slot is emptied before the state is entered. Clearing it afterwards would erase a request
  // that an entry hook queues on this same layer.
  L.request = AnimatorRuntime::Request{};
  // This has to come before the switch below, since a normalised fade is measured by the length of
  // whichever state is kept here.
  settle_for_interrupt(L);
  switch (r.kind) {
    case AnimatorRuntime::RequestKind::play:
      enter(animator, rt, layer, r.state, 0, r.value);
      break;
    case AnimatorRuntime::RequestKind::cross_fade:
      enter(animator, rt, layer, r.state, r.value * rt.state(layer, L.current.state).length, 0);
      break;
    case AnimatorRuntime::RequestKind::fixed_time:
      enter(animator, rt, layer, r.state, r.value, 0);
      break;
    case AnimatorRuntime::RequestKind::none:
      break;
  }
}

// Interrupts nothing: its caller has already returned if a fade is running, so `L.current` is the
// state being left, and its length turns a normalised duration into seconds.
void start_transition(Animator& animator, AnimatorRuntime& rt, int layer, const Transition& t) {
  LayerState& L = rt.layers[static_cast<size_t>(layer)];
  float seconds =
      t.fixed_duration ? t.duration : t.duration * rt.state(layer, L.current.state).length;
  enter(animator, rt, layer, t.target, seconds, t.offset);
}

void automatic_transitions(Animator& animator, AnimatorRuntime& rt, int layer) {
  const LayerState& L = rt.layers[static_cast<size_t>(layer)];
  // Automatic transitions wait for a running fade to end; only requests can cut one short.
  if (L.in_transition()) return;
  const Layer& def = rt.controller->layers[static_cast<size_t>(layer)];
  for (const Transition& t : def.any_state) {
    // Without this test an any-state transition whose conditions stay true would enter its own
    // target again and again and hold it at the start.
    if (t.target == L.current.state && !t.can_enter_self) continue;
    // The first ready transition wins, so list order is priority, and a layer starts at most one
    // per call.
    if (transition_ready(t, L.current, rt)) return start_transition(animator, rt, layer, t);
  }
  for (const Transition& t : rt.state(layer, L.current.state).transitions) {
    if (transition_ready(t, L.current, rt)) return start_transition(animator, rt, layer, t);
  }
}

// Advances the layer's states; returns the root motion this frame weighted by the layer's blend,
// and in `coverage` how much of the layer's states pose or move the figure.
RootDelta advance(AnimatorRuntime& rt, int layer, float dt, float& coverage) {
  LayerState& L = rt.layers[static_cast<size_t>(layer)];
  RootDelta total;
  coverage = 0;
  auto step = [&](Instance& in, float weight) {
    const State& s = rt.state(layer, in.state);
    double before = in.time;
    // Time is counted in lengths of the state, so `s.length` must not be zero: 0.02 seconds at
    // speed 1.5 in a 0.6 second state adds 0.05. The value is a double because it keeps growing
    // while a state loops.
    in.time += static_cast<double>(dt) * effective_speed(s, rt) / s.length;
    // An empty state still advances, so its exit times work, but it adds no coverage and leaves
    // the layers below visible.
    if (s.empty()) return;
    coverage += weight;
    if (s.root_motion.empty()) return;
    RootDelta d = root_delta(s, before, in.time);
    total.move += d.move * weight;
    total.turn += d.turn * weight;
  };
  if (L.in_transition()) {
    // The fade runs on frame time and ignores the speed of both states.
    L.elapsed += dt;
    float t = L.duration > 0 ? std::min(L.elapsed / L.duration, 1.0f) : 1.0f;
    step(L.current, 1 - t);
    step(L.next, t);
    // The fade ends after both states have stepped, so the last frame's motion is included and the
    // target carries on from the time it reached during the fade.
    if (L.elapsed >= L.duration) {
      L.current = L.next;
      L.next = Instance{};
      L.elapsed = L.duration = 0;
    }
  } else {
    step(L.current, 1);
  }
  return total;
}

// Samples one state into per-channel rotations and offsets (rest for channels it leaves alone).
void sample(const AnimatorRuntime& rt, const State& s, const Instance& in, std::vector<Quat>& rot,
            std::vector<Vec3>& pos) {
  std::fill(rot.begin(), rot.end(), kIdentity);
  std::fill(pos.begin(), pos.end(), Vec3(0));
  if (s.clip) {
    // A loop uses the fraction of the time, 2.3 becoming 0.3; other states hold their last key
    // from 1 onwards.
    float u = s.loop ? static_cast<float>(in.time - std::floor(in.time))
                     : static_cast<float>(std::clamp(in.time, 0.0, 1.0));
    const auto& tracks = s.clip->tracks;
    for (size_t i = 0; i < tracks.size(); ++i) {
      size_t ch = static_cast<size_t>(s.track_channels[i]);
      if (!rt.bones[ch].transform) continue;
      rot[ch] = tracks[i].rotation_at(u);
      pos[ch] = tracks[i].position_at(u);
    }
  }
  for (const Drive& d : s.drives) {
    size_t ch = static_cast<size_t>(d.channel);
    float v = rt.values[static_cast<size_t>(d.parameter)].f;
    // Drives come after the clip and add to what it wrote, also when there is no clip: 30 degrees
    // with a parameter at 0.5 turns the bone by 15.
    rot[ch] = rot[ch] * euler(d.degrees * v);
    pos[ch] += d.offset * v;
  }
}

void pose(AnimatorRuntime& rt, PoseScratch& s) {
  const size_t n = rt.bones.size();
  s.fit(n);
  std::fill(s.pose_rotation.begin(), s.pose_rotation.end(), kIdentity);
  std::fill(s.pose_position.begin(), s.pose_position.end(), Vec3(0));
  for (size_t l = 0; l < rt.layers.size(); ++l) {
    const LayerState& L = rt.layers[l];
    const float weight = layer_weight(L, l);
    if (weight <= 0) continue;
    const int layer = static_cast<int>(l);
    const State& a = rt.state(layer, L.current.state);
    const State* b = L.in_transition() ? &rt.state(layer, L.next.state) : nullptr;
    float tb = b ? (L.duration > 0 ? std::min(L.elapsed / L.duration, 1.0f) : 1.0f) : 0.0f;
    bool has_a = !a.empty(), has_b = b && !b->empty();
    float coverage = (has_a ? 1 - tb : 0) + (has_b ? tb : 0);
    if (coverage <= 0) continue;
    float f = std::min(weight * coverage, 1.0f);
    if (has_a) sample(rt, a, L.current, s.a_rotation, s.a_position);
    if (has_b) sample(rt, *b, L.next, s.b_rotation, s.b_position);
    float mix = !has_a ? 1.0f : (!has_b ? 0.0f : tb / coverage);
    const uint32_t bit = 1u << l;
    for (size_t ch = 0; ch < n; ++ch) {
      if (!(rt.bones[ch].layers & bit) || !rt.bones[ch].transform) continue;
      Quat q;
      Vec3 p;
      if (mix <= 0) {
        q = s.a_rotation[ch], p = s.a_position[ch];
      } else if (mix >= 1) {
        q = s.b_rotation[ch], p = s.b_position[ch];
      } else {
        q = qlerp(s.a_rotation[ch], s.b_rotation[ch], mix);
        p = s.a_position[ch] + (s.b_position[ch] - s.a_position[ch]) * mix;
      }
      if (f >= 1) {
        s.pose_rotation[ch] = q;
        s.pose_position[ch] = p;
      } else {
        s.pose_rotation[ch] = qlerp(s.pose_rotation[ch], q, f);
        s.pose_position[ch] += (p - s.pose_position[ch]) * f;
      }
    }
  }
  for (size_t ch = 0; ch < n; ++ch) {
    AnimatorRuntime::Bone& bone = rt.bones[ch];
    if (!bone.transform) continue;
    Vec3 p = bone.rest_position + s.pose_position[ch];
    Quat q = bone.rest_rotation * s.pose_rotation[ch];
    if (p == bone.written_position && q == bone.written_rotation) continue;
    // Only a bone about to be written is asked whether it still lives: most of a standing
    // figure's bones keep their pose, and the look-up of each is a miss in a large crowd.
    if (!bone.object) {
      bone.transform = nullptr;
      continue;
    }
    bone.transform->set_local_pose(p, q);
    bone.written_position = p;
    bone.written_rotation = q;
  }
}

void apply_root_motion(Animator& animator, const RootDelta& d) {
  if (d.move == Vec3(0) && d.turn == 0) return;
  Transform& t = animator.transform();
  if (d.move != Vec3(0)) {
    // Root motion is stored in the figure's own axes. It is turned into world space before the
    // turn below is applied, so this frame's move follows the old heading.
    Vec3 world = rotate(t.rotation(), d.move);
    if (!move_through_mover(animator.object(), world)) t.set_position(t.position() + world);
  }
  if (d.turn != 0) t.set_rotation(angle_axis(d.turn, vec3::up) * t.rotation());
}

}  // namespace

AnimatorStateInfo describe(const AnimatorRuntime& rt, int layer, const Instance& in) {
  AnimatorStateInfo info;
  // Without a state the info goes back with `valid` not set here, which is how callers tell that
  // there is none.
  if (in.state < 0) return info;
  const State& s = rt.state(layer, in.state);
  info.name = s.name;
  info.tag = s.tag;
  info.normalized_time = static_cast<float>(in.time);
  info.length = s.length;
  info.speed = effective_speed(s, rt);
  info.loop = s.loop;
  info.valid = true;
  return info;
}

void PoseScratch::fit(size_t channels) {
  for (auto* v : {&pose_rotation, &a_rotation, &b_rotation})
    v->resize(channels);
  for (auto* v : {&pose_position, &a_position, &b_position})
    v->resize(channels);
}

void update_animator(Animator& animator, AnimatorRuntime& rt, float dt, uint64_t serial,
                     PoseScratch& scratch) {
  if (!rt.bound) bind_bones(animator, rt);
  if (rt.held) {
    // Asked for while held: dropped, so that letting go plays on from the held states.
    for (LayerState& L : rt.layers)
      L.request = {};
    if (rt.any_bone) pose(rt, scratch);
    return;
  }
  rt.updating = true;
  RootDelta root;
  float uncovered = 1;  // by the layers above the first
  for (size_t l = 0; l < rt.layers.size(); ++l) {
    const int layer = static_cast<int>(l);
    LayerState& L = rt.layers[l];
    if (L.request.kind != AnimatorRuntime::RequestKind::none && L.request.serial < serial) {
      start_request(animator, rt, layer);
    }
    float coverage = 0;
    RootDelta d = advance(rt, layer, dt, coverage);
    // Layers override the ones below by weight, as far as their states cover the figure.
    const float weight = layer_weight(L, l);
    float f = std::min(weight * coverage, 1.0f);
    if (l > 0 && f > 0) uncovered *= 1 - f;
    if (f > 0) {
      root.move = root.move * (1 - f) + d.move * weight;
      root.turn = root.turn * (1 - f) + d.turn * weight;
    }
    automatic_transitions(animator, rt, layer);
  }
  rt.updating = false;
  rt.overlay = 1 - uncovered;
  if (animator.apply_root_motion()) apply_root_motion(animator, root);
  if (rt.any_bone) pose(rt, scratch);
}

}  // namespace fr::anim
