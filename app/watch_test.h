// What a watched value must show: "is": VALUE, "not": VALUE, "prefix": TEXT, "above": NUMBER or
// "below": NUMBER, as the autopilot's legs and the tour's checkpoints write it.
#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace fr {

struct WatchTest {
  enum class Kind { is, is_not, prefix, above, below } kind = Kind::is;
  nlohmann::json value;  // is / not / above / below
  std::string prefix;

  // Reads the test from an object that holds one of the keys; throws std::runtime_error naming
  // `where` when it holds none.
  static WatchTest parse(const nlohmann::json& j, const std::string& where) {
    WatchTest t;
    if (j.contains("is")) {
      t.value = j["is"];
    } else if (j.contains("not")) {
      t.value = j["not"];
      t.kind = Kind::is_not;
    } else if (j.contains("prefix") && j["prefix"].is_string()) {
      t.prefix = j["prefix"].get<std::string>();
      t.kind = Kind::prefix;
    } else if (j.contains("above") && j["above"].is_number()) {
      t.value = j["above"];
      t.kind = Kind::above;
    } else if (j.contains("below") && j["below"].is_number()) {
      t.value = j["below"];
      t.kind = Kind::below;
    } else {
      throw std::runtime_error(where +
                               " needs \"is\", \"not\", \"prefix\" (a text), \"above\" or "
                               "\"below\" (a number)");
    }
    return t;
  }

  bool shows(const nlohmann::json& v) const {
    switch (kind) {
      case Kind::is:
        return v == value;
      case Kind::is_not:
        return v != value;
      case Kind::prefix:
        return v.is_string() && v.get<std::string>().starts_with(prefix);
      case Kind::above:
        return v.is_number() && v.get<double>() > value.get<double>();
      case Kind::below:
        return v.is_number() && v.get<double>() < value.get<double>();
    }
    return false;
  }
};

}  // namespace fr
