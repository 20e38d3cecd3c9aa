// Reads controller files (format in engine/animation/README.md). Loading is strict: an unknown
// key, a wrong value type, an unknown state, parameter or hook type is an error whose text names
// the file, the state (or layer or parameter) and the field:
//   anim/player.json: state "Climb_1" (layer 1): transitions[0].to: unknown state "Nul"
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "engine/animation/controller.h"
#include "engine/animation/name_hash.h"
#include "engine/scene_io/field_json.h"
#include "engine/scene_io/json_number.h"
#include "engine/scene_io/load_error.h"

namespace fr::anim {
namespace {

using nlohmann::json;

// Where in the file a value sits, for messages.
struct Where {
  // Held by reference, so a Where must not outlive the file name it was made with.
  const std::string& file;
  std::string place;  // `state "Jog" (layer 0)`, `layer 1`, `parameter "moveY"`

  // Empty parts are left out together with their colon, so top-level errors have no place and
  // whole-value errors have no field.
  [[noreturn]] void fail(const std::string& field, const std::string& problem) const {
    std::string text = file + ": ";
    if (!place.empty()) text += place + ": ";
    if (!field.empty()) text += field + ": ";
    throw LoadError(text + problem);
  }
};

// The prefix only completes the field name in the message. Callers make sure first that the value
// is an object.
void check_keys(const json& object, std::initializer_list<std::string_view> allowed,
                const Where& at, const std::string& prefix) {
  for (const auto& [key, value] : object.items()) {
    if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
      at.fail(prefix + key, "unknown field");
    }
  }
}

// Returns a reference into the parsed document, valid only while that document lives. A key that
// is present with a null value passes here and is left to the caller's type check.
const json& require(const json& object, const char* key, const Where& at,
                    const std::string& prefix) {
  auto it = object.find(key);
  if (it == object.end()) at.fail(prefix + key, "missing");
  return *it;
}

// The check comes before the conversion, so get is reached only for values float_problem accepts.
float number(const json& v, const Where& at, const std::string& field) {
  if (std::string problem = float_problem(v); !problem.empty()) at.fail(field, problem);
  return v.get<float>();
}

// The fallback applies only when the key is absent; a value that is present but wrong is an error
// and is not replaced.
float number_or(const json& object, const char* key, float fallback, const Where& at,
                const std::string& prefix) {
  auto it = object.find(key);
  return it == object.end() ? fallback : number(*it, at, prefix + key);
}

bool boolean_or(const json& object, const char* key, bool fallback, const Where& at,
                const std::string& prefix) {
  auto it = object.find(key);
  if (it == object.end()) return fallback;
  if (!it->is_boolean()) at.fail(prefix + key, "expected a boolean, got " + json_type_name(*it));
  return it->get<bool>();
}

std::string string_of(const json& v, const Where& at, const std::string& field) {
  if (!v.is_string()) at.fail(field, "expected a string, got " + json_type_name(v));
  return v.get<std::string>();
}

// A missing key and an explicit "" give the same result, so callers cannot tell them apart.
std::string string_or(const json& object, const char* key, const Where& at,
                      const std::string& prefix) {
  auto it = object.find(key);
  return it == object.end() ? std::string() : string_of(*it, at, prefix + key);
}

Vec3 vec3_of(const json& v, const Where& at, const std::string& field) {
  if (!v.is_array() || v.size() != 3)
    at.fail(field, "expected [x, y, z], got " + json_type_name(v));
  return Vec3(number(v[0], at, field), number(v[1], at, field), number(v[2], at, field));
}

// Hands the same value back so that the check can wrap a lookup in one expression; object_of does
// the same.
const json& array_of(const json& v, const Where& at, const std::string& field) {
  if (!v.is_array()) at.fail(field, "expected a list, got " + json_type_name(v));
  return v;
}

const json& object_of(const json& v, const Where& at, const std::string& field) {
  if (!v.is_object()) at.fail(field, "expected an object, got " + json_type_name(v));
  return v;
}

std::string indexed(const std::string& name, size_t i) {
  return name + "[" + std::to_string(i) + "]";
}

// Gives each bone name one channel, shared by every clip track and drive that uses it. Channels
// are only appended, so indices already stored in states stay valid: "Hips" then "Head" give 0 and
// 1, and "Hips" again gives 0.
int add_channel(AnimatorController& c, const std::string& bone) {
  auto it = std::find(c.channels.begin(), c.channels.end(), bone);
  if (it != c.channels.end()) return static_cast<int>(it - c.channels.begin());
  c.channels.push_back(bone);
  return static_cast<int>(c.channels.size()) - 1;
}

// Looks through lists of any depth, so a list of lists of object references is caught as well.
bool holds_reference(const FieldType& t) {
  if (t.kind == FieldKind::object_ref || t.kind == FieldKind::component_ref) return true;
  return t.kind == FieldKind::list && t.element && holds_reference(*t.element);
}

// Fills a controller from one document in dependent steps: parameters, then the names of all
// layers and states, then their contents. Names are resolved to indices on the way, so whatever a
// name refers to must already be in the controller. It stores references to its arguments and is
// meant to live only for one load.
class Reader {
 public:
  Reader(World& world, const std::string& file, const ControllerLoader::HookLookup& hooks,
         const ControllerLoader::ClipLookup& clips, AnimatorController& out)
      : world_(world), file_(file), hooks_(hooks), clips_(clips), c_(out) {}

  void read(const json& doc) {
    Where top{file_, ""};
    object_of(doc, top, "");
    check_keys(doc, {"parameters", "layers"}, top, "");
    // Parameters come first because conditions, drives and speed parameters look them up by name.
    // The list may be absent, but then nothing can refer to a parameter.
    if (auto it = doc.find("parameters"); it != doc.end()) {
      const json& list = array_of(*it, top, "parameters");
      for (size_t i = 0; i < list.size(); ++i)
        read_parameter(list[i], i);
    }
    const json& layers = array_of(require(doc, "layers", top, ""), top, "layers");
    if (layers.empty()) top.fail("layers", "a controller needs at least one layer");
    if (layers.size() > 32) top.fail("layers", "at most 32 layers");
    // State names first, so that transitions may name states defined further down.
    for (size_t l = 0; l < layers.size(); ++l)
      declare_layer(layers[l], l);
    // By now c_.layers has its final size, so references to its elements hold throughout this
    // pass.
    for (size_t l = 0; l < layers.size(); ++l)
      read_layer(layers[l], l);
  }

 private:
  void read_parameter(const json& p, size_t index) {
    // Errors name the parameter by its position until its name has been read, then by that name.
    Where at{file_, "parameters[" + std::to_string(index) + "]"};
    object_of(p, at, "");
    check_keys(p, {"name", "type", "default"}, at, "");
    Parameter param;
    param.name = string_of(require(p, "name", at, ""), at, "name");
    at.place = "parameter \"" + param.name + "\"";
    if (param.name.empty()) at.fail("name", "must not be empty");
    // The parameter is appended only at the end, so this lookup sees just the earlier ones and
    // cannot match itself.
    if (c_.find_parameter(param.name) >= 0) at.fail("name", "defined twice");
    param.hash = name_hash(param.name);
    std::string type = string_of(require(p, "type", at, ""), at, "type");
    // Without a default the value stays at 0 or false from ParameterValue. Only the member that
    // matches the kind is ever set.
    auto def = p.find("default");
    if (type == "float") {
      param.kind = ParameterKind::floating;
      if (def != p.end()) param.initial.f = number(*def, at, "default");
    } else if (type == "int") {
      param.kind = ParameterKind::integer;
      if (def != p.end()) {
        // The range is checked on the JSON number before it is narrowed; 3000000000, for example,
        // is reported and not wrapped.
        if (std::string problem = integer_problem(*def, INT32_MIN, INT32_MAX); !problem.empty()) {
          at.fail("default", problem);
        }
        param.initial.i = def->get<int>();
      }
    } else if (type == "bool") {
      param.kind = ParameterKind::boolean;
      if (def != p.end()) {
        if (!def->is_boolean())
          at.fail("default", "expected a boolean, got " + json_type_name(*def));
        param.initial.b = def->get<bool>();
      }
    } else {
      at.fail("type", "expected \"float\", \"int\" or \"bool\", got \"" + type + "\"");
    }
    c_.parameters.push_back(std::move(param));
  }

  // First pass over a layer: checks its keys and records each state's name and hash, nothing more.
  // States are stored in file order, and read_layer depends on that to pair each JSON entry with
  // its State.
  void declare_layer(const json& l, size_t index) {
    Where at{file_, "layer " + std::to_string(index)};
    object_of(l, at, "");
    check_keys(l, {"name", "weight", "default", "mask", "states", "any_state"}, at, "");
    Layer layer;
    layer.name = string_or(l, "name", at, "");
    // An unnamed second layer becomes "Layer 1", as the index counts from 0.
    if (layer.name.empty()) layer.name = "Layer " + std::to_string(index);
    const json& states = array_of(require(l, "states", at, ""), at, "states");
    if (states.empty()) at.fail("states", "a layer needs at least one state");
    for (size_t s = 0; s < states.size(); ++s) {
      // This is the only check that a state is an object; read_state relies on it.
      const json& st = object_of(states[s], at, indexed("states", s));
      State state;
      state.name = string_of(require(st, "name", at, indexed("states", s) + "."), at,
                             indexed("states", s) + ".name");
      if (state.name.empty()) at.fail(indexed("states", s) + ".name", "must not be empty");
      // Names must be unique within a layer only. Another layer may reuse one, and find_layer_of
      // then returns the lower layer.
      if (layer.find_state(state.name) >= 0) {
        at.fail(indexed("states", s) + ".name", "state \"" + state.name + "\" defined twice");
      }
      state.hash = name_hash(state.name);
      layer.states.push_back(std::move(state));
    }
    c_.layers.push_back(std::move(layer));
  }

  // Second pass over a layer, run once every state name is known. The default state is required
  // and must be one of this layer's own.
  void read_layer(const json& l, size_t index) {
    Layer& layer = c_.layers[index];
    Where at{file_, "layer " + std::to_string(index)};
    layer.weight = number_or(l, "weight", 1, at, "");
    std::string def = string_of(require(l, "default", at, ""), at, "default");
    layer.default_state = layer.find_state(def);
    if (layer.default_state < 0) at.fail("default", "unknown state \"" + def + "\"");
    if (auto it = l.find("mask"); it != l.end()) {
      const json& mask = array_of(*it, at, "mask");
      for (size_t i = 0; i < mask.size(); ++i) {
        // Bone names are taken as they stand; only their type is checked here.
        layer.mask.push_back(string_of(mask[i], at, indexed("mask", i)));
      }
    }
    if (auto it = l.find("any_state"); it != l.end()) {
      const json& list = array_of(*it, at, "any_state");
      for (size_t i = 0; i < list.size(); ++i) {
        // The last argument permits can_enter_self, which is refused in a state's own transitions.
        layer.any_state.push_back(
            read_transition(list[i], layer, at, indexed("any_state", i), true));
      }
    }
    // Reading with [] on a const object requires the key to exist; declare_layer has already
    // required it.
    const json& states = l["states"];
    for (size_t s = 0; s < states.size(); ++s)
      read_state(states[s], layer, index, layer.states[s]);
  }

  // Fills a state that already has its name and hash. The layer is passed so that transition
  // targets can be resolved among its states.
  void read_state(const json& st, const Layer& layer, size_t layer_index, State& state) {
    Where at{file_, "state \"" + state.name + "\" (layer " + std::to_string(layer_index) + ")"};
    check_keys(st,
               {"name", "tag", "length", "loop", "speed", "speed_parameter", "clip", "root_motion",
                "drive", "hooks", "transitions"},
               at, "");
    state.tag = string_or(st, "tag", at, "");
    state.length = number_or(st, "length", 1, at, "");
    // Root motion is spread over the length and scaled by the speed: both stay in a range
    // where a state moves a character by what its clip says, not to the far end of the world.
    if (!(state.length >= 0.001f && state.length <= 3600)) {
      // The condition is a negated range, so a NaN would end up here too, which a plain "less than
      // or greater than" test would let through.
      at.fail("length", "must lie in 0.001..3600 seconds");
    }
    state.loop = boolean_or(st, "loop", false, at, "");
    state.speed = number_or(st, "speed", 1, at, "");
    // Zero and negative speeds are accepted; only the magnitude is limited.
    if (!(std::fabs(state.speed) <= 100)) at.fail("speed", "must lie in -100..100");
    // Without the key, speed_parameter stays -1, meaning that no parameter is used.
    if (auto it = st.find("speed_parameter"); it != st.end()) {
      state.speed_parameter =
          float_parameter(string_of(*it, at, "speed_parameter"), at, "speed_parameter");
    }
    // The order matters for channel numbers: a state's clip adds its bones before its drives add
    // theirs.
    if (auto it = st.find("clip"); it != st.end()) read_clip(*it, state, at);
    if (auto it = st.find("root_motion"); it != st.end()) read_root_motion(*it, state, at);
    if (auto it = st.find("drive"); it != st.end()) {
      const json& list = array_of(*it, at, "drive");
      for (size_t i = 0; i < list.size(); ++i)
        read_drive(list[i], state, at, indexed("drive", i));
    }
    if (auto it = st.find("hooks"); it != st.end()) {
      const json& list = array_of(*it, at, "hooks");
      for (size_t i = 0; i < list.size(); ++i)
        read_hook(list[i], state, at, indexed("hooks", i));
    }
    if (auto it = st.find("transitions"); it != st.end()) {
      const json& list = array_of(*it, at, "transitions");
      for (size_t i = 0; i < list.size(); ++i) {
        state.transitions.push_back(
            read_transition(list[i], layer, at, indexed("transitions", i), false));
      }
    }
  }

  // A clip is either a string, the path of a clip file, or an object that names a procedural
  // cycle. Both ways end with a non-null clip or an error.
  void read_clip(const json& v, State& state, const Where& at) {
    if (v.is_string()) {
      std::string path = v.get<std::string>();
      try {
        state.clip = clips_(path);
      } catch (const std::exception& e) {
        // Rethrows the lookup's error with the controller file and state in front, so the message
        // shows which state asked for the clip.
        at.fail("clip", e.what());
      }
      if (!state.clip) at.fail("clip", "cannot load clip \"" + path + "\"");
    } else {
      object_of(v, at, "clip");
      check_keys(v, {"cycle", "amplitude", "stride"}, at, "clip.");
      std::string name = string_of(require(v, "cycle", at, "clip."), at, "clip.cycle");
      float amplitude = number_or(v, "amplitude", 1, at, "clip.");
      float stride = number_or(v, "stride", 0, at, "clip.");
      // 0 is let through because make_cycle takes it as "use the gait's own stride".
      if (!(stride >= 0 && stride <= 20)) at.fail("clip.stride", "must be 0 to 20 metres");
      state.clip = make_cycle(name, amplitude, stride);
      if (!state.clip) {
        std::string known;
        for (const std::string& n : cycle_names())
          known += (known.empty() ? "" : ", ") + n;
        at.fail("clip.cycle", "unknown cycle \"" + name + "\" (one of: " + known + ")");
      }
    }
    // Keeps track_channels parallel to the clip's tracks: entry i is the controller channel for
    // track i. Tracks for the same bone in different clips get the same channel.
    for (const Track& t : state.clip->tracks)
      state.track_channels.push_back(add_channel(c_, t.bone));
  }

  void read_root_motion(const json& v, State& state, const Where& at) {
    // One reader serves both forms of root_motion, a single object or a list. The field name
    // passed in makes errors say "root_motion.from" or "root_motion[2].from".
    auto segment = [&](const json& s, const std::string& field) {
      object_of(s, at, field);
      check_keys(s, {"from", "to", "move", "turn"}, at, field + ".");
      RootMotionSegment seg;
      seg.from = number_or(s, "from", 0, at, field + ".");
      seg.to = number_or(s, "to", 1, at, field + ".");
      // A window must have some width: 0.2 to 0.2 is refused, and so is 0.8 to 0.2. With neither
      // key given it covers the whole cycle, 0 to 1.
      if (seg.from < 0 || seg.to > 1 || seg.from >= seg.to) {
        at.fail(field, "expected 0 <= from < to <= 1");
      }
      if (auto it = s.find("move"); it != s.end()) seg.move = vec3_of(*it, at, field + ".move");
      seg.turn = number_or(s, "turn", 0, at, field + ".");
      state.root_motion.push_back(seg);
    };
    if (v.is_array()) {
      for (size_t i = 0; i < v.size(); ++i)
        segment(v[i], indexed("root_motion", i));
    } else {
      segment(v, "root_motion");
    }
  }

  // Bone and parameter are required, while rotation and position default to zero. The parameter
  // must be a float, since it multiplies both.
  void read_drive(const json& d, State& state, const Where& at, const std::string& field) {
    object_of(d, at, field);
    check_keys(d, {"bone", "parameter", "rotation", "position"}, at, field + ".");
    Drive drive;
    drive.channel =
        add_channel(c_, string_of(require(d, "bone", at, field + "."), at, field + ".bone"));
    drive.parameter = float_parameter(
        string_of(require(d, "parameter", at, field + "."), at, field + ".parameter"), at,
        field + ".parameter");
    if (auto it = d.find("rotation"); it != d.end())
      drive.degrees = vec3_of(*it, at, field + ".rotation");
    if (auto it = d.find("position"); it != d.end())
      drive.offset = vec3_of(*it, at, field + ".position");
    state.drives.push_back(drive);
  }

  // Creates the hook, writes the given fields into it, validates it, and only then hands ownership
  // to the state. If any step throws, the unique_ptr frees the hook.
  void read_hook(const json& h, State& state, const Where& at, const std::string& field) {
    object_of(h, at, field);
    std::string type_name = string_of(require(h, "type", at, field + "."), at, field + ".type");
    const HookType* type = hooks_(type_name);
    if (!type) at.fail(field + ".type", "unknown hook type \"" + type_name + "\"");
    std::unique_ptr<StateHook> hook = type->create();
    FieldReadContext ctx;
    ctx.world = &world_;
    ctx.file = file_;
    ctx.object_path = at.place;
    for (const auto& [key, value] : h.items()) {
      // "type" has chosen the hook class and is not one of its fields, so it must skip the lookup
      // below.
      if (key == "type") continue;
      std::string label = type_name + "." + key;
      const FieldInfo* f = type->field(key);
      // A field that exists but is not serialized gets the same error as one that does not exist.
      if (!f || !f->serialized) at.fail(label, "unknown field");
      // The controller, hooks included, is shared by every animator that names the file, so a
      // reference to one scene object would apply to all of them.
      if (holds_reference(f->type)) {
        at.fail(label, "a controller cannot refer to scene objects; find them from the animator");
      }
      read_field_value(f->type, f->access(type->self(hook.get())), value, ctx, label);
    }
    // Validation waits until every key has been applied, because it may weigh fields against each
    // other; fields not given still hold the hook's own defaults.
    if (std::string problem = hook->validate(); !problem.empty())
      at.fail(field, type_name + ": " + problem);
    state.hooks.push_back(std::move(hook));
  }

  // Reads one transition, from a state's list or from the layer's any_state list. The target is
  // looked up in the same layer only, so naming a state of another layer is an error.
  Transition read_transition(const json& t, const Layer& layer, const Where& at,
                             const std::string& field, bool any_state) {
    object_of(t, at, field);
    const std::string p = field + ".";
    if (any_state) {
      check_keys(
          t,
          {"to", "when", "exit_time", "duration", "duration_seconds", "offset", "can_enter_self"},
          at, p);
    } else {
      check_keys(t, {"to", "when", "exit_time", "duration", "duration_seconds", "offset"}, at, p);
    }
    Transition tr;
    std::string to = string_of(require(t, "to", at, p), at, p + "to");
    tr.target = layer.find_state(to);
    if (tr.target < 0) at.fail(p + "to", "unknown state \"" + to + "\"");
    if (auto it = t.find("exit_time"); it != t.end()) {
      // The flag is separate because 0 is a valid exit time and must differ from having none.
      // Values above 1 are accepted as well.
      tr.has_exit_time = true;
      tr.exit_time = number(*it, at, p + "exit_time");
      if (tr.exit_time < 0) at.fail(p + "exit_time", "must not be negative");
    }
    bool seconds = t.contains("duration_seconds");
    if (seconds && t.contains("duration")) {
      at.fail(p + "duration", "give either duration or duration_seconds");
    }
    // Records which unit duration is in. With neither key it is 0.1 of the length of the state
    // being left: 0.2 s for a state of 2 s.
    tr.fixed_duration = seconds;
    tr.duration = seconds ? number(t["duration_seconds"], at, p + "duration_seconds")
                          : number_or(t, "duration", 0.1f, at, p);
    if (tr.duration < 0)
      at.fail(p + (seconds ? "duration_seconds" : "duration"), "must not be negative");
    tr.offset = number_or(t, "offset", 0, at, p);
    // For a state's own transition check_keys has already refused this key, so the result there is
    // false.
    tr.can_enter_self = boolean_or(t, "can_enter_self", false, at, p);
    if (auto it = t.find("when"); it != t.end()) {
      const json& list = array_of(*it, at, p + "when");
      for (size_t i = 0; i < list.size(); ++i) {
        tr.conditions.push_back(read_condition(list[i], at, indexed(p + "when", i)));
      }
    }
    // With neither of the two, nothing would decide when the transition is taken.
    if (!tr.has_exit_time && tr.conditions.empty()) {
      at.fail(field, "a transition needs an exit time or a condition");
    }
    return tr;
  }

  // Turns a triple such as ["moveY", ">", 0.1] into a parameter index, CompareOp::greater and
  // value.f = 0.1. The parameter's kind decides which operators and which type of value are
  // accepted.
  Condition read_condition(const json& c, const Where& at, const std::string& field) {
    if (!c.is_array() || c.size() != 3 || !c[0].is_string() || !c[1].is_string()) {
      at.fail(field, "expected [\"parameter\", \"op\", value], got " + json_type_name(c));
    }
    Condition cond;
    std::string name = c[0].get<std::string>();
    cond.parameter = c_.find_parameter(name);
    if (cond.parameter < 0) at.fail(field, "unknown parameter \"" + name + "\"");
    std::string op = c[1].get<std::string>();
    if (op == ">")
      cond.op = CompareOp::greater;
    else if (op == "<")
      cond.op = CompareOp::less;
    else if (op == ">=")
      cond.op = CompareOp::greater_equal;
    else if (op == "<=")
      cond.op = CompareOp::less_equal;
    else if (op == "==")
      cond.op = CompareOp::equal;
    else if (op == "!=")
      cond.op = CompareOp::not_equal;
    else
      at.fail(field, "unknown comparison \"" + op + "\" (one of: >, <, >=, <=, ==, !=)");
    const json& v = c[2];
    // True for the four operators that need an order; false for == and !=.
    bool ordering = cond.op != CompareOp::equal && cond.op != CompareOp::not_equal;
    switch (c_.parameters[static_cast<size_t>(cond.parameter)].kind) {
      case ParameterKind::floating:
        // Equality between floats would depend on exact bits, so a float parameter takes ordering
        // operators only. Integers, below, accept all six.
        if (!ordering) at.fail(field, "float \"" + name + "\" is compared with >, <, >= or <=");
        cond.value.f = number(v, at, field);
        break;
      case ParameterKind::integer:
        if (std::string problem = integer_problem(v, INT32_MIN, INT32_MAX); !problem.empty()) {
          at.fail(field, "int \"" + name + "\": " + problem);
        }
        cond.value.i = v.get<int>();
        break;
      case ParameterKind::boolean:
        // true and false have no useful order, so only == and != remain for a bool.
        if (ordering) at.fail(field, "bool \"" + name + "\" is compared with == or !=");
        if (!v.is_boolean()) {
          at.fail(field, "bool \"" + name + "\" needs true or false, got " + json_type_name(v));
        }
        cond.value.b = v.get<bool>();
        break;
    }
    return cond;
  }

  // Resolves a name for uses that multiply by the parameter, the speed and the drives. The kind
  // check matters because an int or bool keeps its value in another member of ParameterValue.
  int float_parameter(const std::string& name, const Where& at, const std::string& field) {
    int p = c_.find_parameter(name);
    if (p < 0) at.fail(field, "unknown parameter \"" + name + "\"");
    if (c_.parameters[static_cast<size_t>(p)].kind != ParameterKind::floating) {
      at.fail(field, "parameter \"" + name + "\" is not a float");
    }
    return p;
  }

  World& world_;
  const std::string& file_;
  const ControllerLoader::HookLookup& hooks_;
  const ControllerLoader::ClipLookup& clips_;
  AnimatorController& c_;
};

}  // namespace

// The hash rejects most names cheaply, and the full comparison settles the case where two names
// share a hash. Returns -1 when nothing matches; the loader uses that both to find targets and to
// detect duplicates.
int Layer::find_state(std::string_view n) const {
  uint32_t h = name_hash(n);
  for (size_t i = 0; i < states.size(); ++i) {
    if (states[i].hash == h && states[i].name == n) return static_cast<int>(i);
  }
  return -1;
}

// Parses the text, then lets a Reader fill a new controller. If reading throws, the half-filled
// controller is destroyed and the caller never sees it.
std::unique_ptr<AnimatorController> ControllerLoader::load(const std::string& path,
                                                           std::string_view text) const {
  json doc;
  try {
    // Only the parse sits inside the try: errors from the Reader already carry the file name and
    // must not be wrapped again.
    doc = json::parse(text);
  } catch (const json::exception& e) {  // syntax, and numbers beyond a double
    throw LoadError(path + ": not valid JSON: " + e.what());
  }
  auto controller = std::make_unique<AnimatorController>();
  controller->path = path;
  Reader(world_, path, hooks_, clips_, *controller).read(doc);
  return controller;
}

}  // namespace fr::anim

namespace fr {

// Searches by hash and then by name, as Layer::find_state does. The index returned is the one that
// conditions, drives and speed parameters store.
int AnimatorController::find_parameter(std::string_view name) const {
  uint32_t h = anim::name_hash(name);
  for (size_t i = 0; i < parameters.size(); ++i) {
    if (parameters[i].hash == h && parameters[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// Layers are searched from index 0 up, so when several hold a state of this name the lowest one
// wins.
int AnimatorController::find_layer_of(std::string_view state) const {
  for (size_t l = 0; l < layers.size(); ++l) {
    if (layers[l].find_state(state) >= 0) return static_cast<int>(l);
  }
  return -1;
}

}  // namespace fr
