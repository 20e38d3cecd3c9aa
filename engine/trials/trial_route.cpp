// Route files: a start, checkpoint boxes in order and a finish box.
#include <algorithm>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/trials/install.h"
#include "platform/files.h"
#include "platform/trials.h"

namespace fr {
namespace {

using Json = nlohmann::json;

// Callers extend where as they go deeper, so a message reads like: trials/rooftops.json:
// checkpoints[1] "box": needs [x, y, z].
[[noreturn]] void fail(const std::string& where, const std::string& why) {
  throw std::runtime_error(where + ": " + why);
}

Vec3 vec3_of(const Json& v, const std::string& where) {
  if (!v.is_array() || v.size() != 3) fail(where, "needs [x, y, z]");
  Vec3 out;
  for (int i = 0; i < 3; ++i) {
    if (!v[static_cast<size_t>(i)].is_number()) fail(where, "needs [x, y, z]");
    out[i] = v[static_cast<size_t>(i)].get<float>();
    // Tested after the narrowing to float, so a number too large for a float is refused too.
    if (!std::isfinite(out[i])) fail(where, "needs finite numbers");
  }
  return out;
}

TrialGate gate_of(const Json& j, const std::string& where) {
  // Each contains comes before the matching [] because looking up a missing key in a const Json is
  // undefined.
  if (!j.is_object() || !j.contains("name") || !j["name"].is_string() || !j.contains("box") ||
      !j["box"].is_array() || j["box"].size() != 2)
    fail(where, "a gate is {\"name\": TEXT, \"box\": [[x, y, z], [x, y, z]]}");
  TrialGate g;
  g.name = j["name"].get<std::string>();
  const Vec3 a = vec3_of(j["box"][0], where + " \"box\""),
             b = vec3_of(j["box"][1], where + " \"box\"");
  // The two corners may come in any order: [4, 0, 1] and [1, 2, 3] give min [1, 0, 1] and max [4,
  // 2, 3].
  g.box.min = {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
  g.box.max = {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
  return g;
}

// "trials/rooftops.json" gives "rooftops", which becomes the route's name.
std::string stem_of(const std::string& file) {
  const size_t slash = file.find_last_of('/');
  std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
  if (name.ends_with(".json")) name.resize(name.size() - 5);
  return name;
}

}  // namespace

TrialRoute parse_trial_route(std::string_view text, const std::string& file) {
  const Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) fail(file, "a route is a JSON object");
  // A misspelt key is an error instead of being ignored. This covers the top level only: extra
  // keys inside "start" or a gate pass unnoticed.
  for (const auto& [key, value] : doc.items()) {
    if (key != "$schema" && key != "title" && key != "start" && key != "checkpoints" &&
        key != "finish")
      fail(file, "unknown key \"" + key + "\"");
  }
  TrialRoute r;
  r.name = stem_of(file);
  if (!doc.contains("title") || !doc["title"].is_string()) fail(file, "\"title\" needs a text");
  r.title = doc["title"].get<std::string>();
  // A missing "start" turns into null here and fails the same test as one of the wrong type.
  // "checkpoints" below works the same way.
  const Json start = doc.value("start", Json());
  if (!start.is_object() || !start.contains("position"))
    fail(file, "\"start\" is {\"position\": [x, y, z], \"yaw\": DEGREES}");
  r.start = vec3_of(start["position"], file + ": \"start\" \"position\"");
  // "yaw" may be left out and is then 0.
  const Json yaw = start.value("yaw", Json(0));
  if (!yaw.is_number() || !std::isfinite(yaw.get<double>()))
    fail(file, "\"start\" \"yaw\" needs a number");
  r.start_yaw = yaw.get<float>();
  const Json list = doc.value("checkpoints", Json());
  if (!list.is_array() || list.empty()) fail(file, "\"checkpoints\" needs a list of gates");
  // The order in the file is kept, and the index in messages counts from 0.
  for (size_t i = 0; i < list.size(); ++i)
    r.checkpoints.push_back(gate_of(list[i], file + ": checkpoints[" + std::to_string(i) + "]"));
  if (!doc.contains("finish")) fail(file, "\"finish\" needs a gate");
  r.finish = gate_of(doc["finish"], file + ": \"finish\"");
  return r;
}

void install_trials(World& world) {
  // Each load reads and parses the file under the asset root, and every failure leaves as an
  // exception that names the path.
  world.register_asset_loader("trial", [](World& w, const std::string& path) {
    std::string why;
    const auto text = read_text_file(w.asset_root + "/" + path, kMaxDataFileBytes, &why);
    if (!text) fail(path, "cannot read the file: " + why);
    // The cast to void shares ownership with the original pointer, so the TrialRoute is still
    // destroyed properly.
    return std::static_pointer_cast<void>(
        std::make_shared<TrialRoute>(parse_trial_route(*text, path)));
  });
}

}  // namespace fr
