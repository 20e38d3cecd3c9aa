/*
 * Turns the path of an animator watch into a closure that reads one value as JSON. The path is
 * parsed and checked once, when the reader is made, and a bad name, layer or field throws then.
 * The closure keeps a `Ref` and the parsed name or layer number, so each later read goes straight
 * to the matching `Animator` query and gives null once the component is gone. Nothing is readable
 * until `register_animator_watch` has run.
 */
#include "engine/animation/animator_watch.h"

#include <charconv>
#include <stdexcept>
#include <string>

#include "engine/trace/watch.h"
#include "platform/animation.h"

namespace fr {
namespace {

using nlohmann::json;

json state_name(const AnimatorStateInfo& s) {
  // The name is copied into the JSON value, and a missing state, such as the next one outside a
  // fade, reads as null.
  return s.valid ? json(std::string(s.name)) : json();
}
json state_tag(const AnimatorStateInfo& s) {
  return s.valid ? json(std::string(s.tag)) : json();
}

// "animator.<layer>.current" / ".next" / ".current_tag" / ".next_tag" / ".time" / ".weight",
// and "animator.param.<name>".
WatchReader animator_reader(GameObject& object, std::string_view rest) {
  Animator* found = object.get_component<Animator>();
  if (!found) throw std::runtime_error("has no Animator");
  Ref<Animator> animator(found);
  auto with = [animator](auto read) -> WatchReader {
    return [animator, read]() -> json {
      Animator* a = animator.get();
      return a ? read(*a) : json();
    };
  };
  size_t dot = rest.find('.');
  std::string_view first = rest.substr(0, dot);
  // Only the first dot splits the path, so a parameter name may contain dots: "param.move.x" asks
  // for "move.x".
  std::string what(dot == std::string_view::npos ? std::string_view{} : rest.substr(dot + 1));
  if (first == "param") {
    if (!found->has_parameter(what)) throw std::runtime_error("no parameter \"" + what + "\"");
    // The kind picks the getter here because a getter of the wrong kind would log a report and
    // return its default. What is neither bool nor integer is read as a float.
    if (found->has_parameter(what, ParameterKind::boolean)) {
      return with([what](Animator& a) { return json(a.get_bool(what)); });
    }
    if (found->has_parameter(what, ParameterKind::integer)) {
      return with([what](Animator& a) { return json(a.get_integer(what)); });
    }
    return with([what](Animator& a) { return json(a.get_float(what)); });
  }
  int layer = -1;
  auto [ptr, ec] = std::from_chars(first.data(), first.data() + first.size(), layer);
  // The number must fill the whole part, so "1x" is refused as well as an index past the last
  // layer.
  if (ec != std::errc() || ptr != first.data() + first.size() || layer < 0 ||
      layer >= found->layer_count()) {
    throw std::runtime_error("no layer \"" + std::string(first) + "\"");
  }
  if (what == "current")
    return with([layer](Animator& a) { return state_name(a.current_state(layer)); });
  if (what == "next") return with([layer](Animator& a) { return state_name(a.next_state(layer)); });
  if (what == "current_tag") {
    return with([layer](Animator& a) { return state_tag(a.current_state(layer)); });
  }
  if (what == "next_tag")
    return with([layer](Animator& a) { return state_tag(a.next_state(layer)); });
  if (what == "time") {
    return with([layer](Animator& a) { return json(a.current_state(layer).normalized_time); });
  }
  if (what == "weight") return with([layer](Animator& a) { return json(a.layer_weight(layer)); });
  throw std::runtime_error("no layer value \"" + what + "\"");
}

}  // namespace

void register_animator_watch() {
  register_watch_provider("animator", animator_reader);
}

}  // namespace fr
