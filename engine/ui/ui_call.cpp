// Calls of declared behaviour methods by name, as buttons and tweens bind them in scene files.
#include <charconv>
#include <cmath>
#include <string>

#include "platform/log.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace fr {

namespace {

// The argument text as the alternative the method takes (its index in MethodArg); false when it
// does not fit.
bool convert(const std::string& text, size_t arg_index, GameObject& target, MethodArg& out) {
  // Case numbers follow the order of the alternatives in MethodArg, as do the names in
  // arg_type_name, so a change to that variant must be carried into both.
  switch (arg_index) {
    case 0:
      out = std::monostate{};
      return text.empty();
    case 1:
      // The comma stores the value first and then returns true. Just these four spellings pass:
      // "True" or "yes" is refused.
      if (text == "true" || text == "1") return out = true, true;
      if (text == "false" || text == "0") return out = false, true;
      return false;
    case 2: {
      int v = 0;
      const char* end = text.data() + text.size();
      auto [p, ec] = std::from_chars(text.data(), end, v);
      // The whole text has to be the number: "12" fits, while "12px" leaves p short of end. Empty
      // text and values beyond int come back as an error code.
      if (ec != std::errc() || p != end) return false;
      out = v;
      return true;
    }
    case 3: {
      float v = 0;
      const char* end = text.data() + text.size();
      auto [p, ec] = std::from_chars(text.data(), end, v);
      // from_chars also reads "inf" and "nan", so the finite test keeps those out of methods that
      // expect an ordinary number.
      if (text.empty() || ec != std::errc() || p != end || !std::isfinite(v)) return false;
      out = v;
      return true;
    }
    case 4:
      out = text;
      return true;
    // "." is the target itself, "./Icon/Label" looks up "Icon/Label" below the target, and other
    // text is a path in the world. Empty text leaves o null and so does not fit.
    case 5: {
      GameObject* o = nullptr;
      if (text == ".") {
        o = &target;
      } else if (text.rfind("./", 0) == 0) {
        Transform* t = target.transform().find(text.substr(2));
        o = t ? &t->object() : nullptr;
      } else if (!text.empty()) {
        o = target.world().find_path(text);
      }
      out = o;
      return o != nullptr;
    }
    default:
      return false;
  }
}

const char* arg_type_name(size_t arg_index) {
  static const char* names[] = {"no argument", "a bool", "an int", "a float", "a string",
                                "an object path"};
  return arg_index < 6 ? names[arg_index] : "an unknown argument";
}

struct Resolved {
  const TypeInfo* type = nullptr;
  Component* component = nullptr;
  const MethodInfo* method = nullptr;
  MethodArg arg, arg2;
};

// Fills r step by step, each lookup relying on the one before, and returns an empty string on
// success. After a problem r is only partly filled, so its pointers may still be null.
std::string resolve(const UiCall& call, Resolved& r) {
  GameObject* target = call.target.get();
  if (!target) return "the call has no target object";
  r.type = types().find(call.component);
  if (!r.type) return "unknown component type \"" + call.component + "\"";
  r.component = target->get_component(*r.type);
  if (!r.component) return target->path() + " has no " + call.component;
  r.method = r.type->method(call.method);
  if (!r.method) return call.component + " has no method \"" + call.method + "\"";
  if (!convert(call.argument, r.method->arg_index, *target, r.arg)) {
    return call.component + "." + call.method + " takes " + arg_type_name(r.method->arg_index) +
           ", not \"" + call.argument + "\"";
  }
  if (!convert(call.argument2, r.method->arg_index2, *target, r.arg2)) {
    return call.component + "." + call.method + " takes " + arg_type_name(r.method->arg_index2) +
           " as its second argument, not \"" + call.argument2 + "\"";
  }
  return {};
}

}  // namespace

void UiCall::fields(Fields<UiCall>& f) {
  f.field("target", &UiCall::target)
      .field("component", &UiCall::component)
      .field("method", &UiCall::method)
      .field("argument", &UiCall::argument)
      .field("argument2", &UiCall::argument2);
}

// Runs the same lookups as invoke() but calls nothing, so bad bindings can be reported early.
// Unlike invoke(), it counts a missing target as a problem.
std::string UiCall::check() const {
  Resolved r;
  return resolve(*this, r);
}

void UiCall::invoke() const {
  Resolved r;
  if (!target) return;  // its object is gone: the call lapses with it
  if (std::string problem = resolve(*this, r); !problem.empty()) {
    log_warning("UI call skipped: " + problem);
    return;
  }
  // Both arguments were converted to the alternatives the method declares, so the call can rely on
  // their types.
  r.method->call(r.type->self(r.component), r.arg, r.arg2);
}

// Calls run in list order, and one that is skipped with a warning does not stop those after it.
void invoke(const UiEvent& event) {
  for (const UiCall& call : event)
    call.invoke();
}

// Stops at the first problem and numbers calls from zero, so a bad second call reads "call 1:
// ...".
std::string check(const UiEvent& event) {
  for (size_t i = 0; i < event.size(); ++i) {
    if (std::string problem = event[i].check(); !problem.empty()) {
      return "call " + std::to_string(i) + ": " + problem;
    }
  }
  return {};
}

}  // namespace fr
