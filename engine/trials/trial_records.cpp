// The stored records of the routes: best time, splits and the ghost, one JSON file per route.
//
// A ghost sample is stored as one array: [x, y, z, qw, qx, qy, qz, LAYER, ...] with a layer as
// [current, time] outside a cross-fade, [current, time, next, next time, blend] inside one and a
// seventh number, the weight, when it is not 1. Positions keep a tenth of a millimetre.
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/trials.h"

namespace fr {
namespace {

using Json = nlohmann::json;

double rounded(double v, double step) {
  // Rounds to the nearest multiple of step: 1.23456 with step 1e-4 is 12345.6 steps, so 12346,
  // which gives 1.2346. This keeps the numbers in the file short.
  return std::round(v / step) * step;
}

Json layer_json(const AnimatorPose::Layer& l) {
  Json j = Json::array({l.current, rounded(l.current_time, 1e-4)});
  const bool weighted = l.weight != 1;
  // The length tells the reader which form it has: 2, 5 or 6 elements. A weighted layer outside a
  // cross-fade still writes the three cross-fade values, with next negative, so that the weight
  // stays at index 5.
  if (l.next >= 0 || weighted) {
    j.push_back(l.next);
    j.push_back(rounded(l.next_time, 1e-4));
    j.push_back(rounded(l.blend, 1e-4));
  }
  if (weighted) j.push_back(rounded(l.weight, 1e-4));
  return j;
}

Json sample_json(const GhostSample& s) {
  // Seven plain numbers, then one array per layer. The quaternion goes w first, the order in which
  // parse_sample hands it to Quat.
  Json j = Json::array({rounded(s.position.x, 1e-4), rounded(s.position.y, 1e-4),
                        rounded(s.position.z, 1e-4), rounded(s.rotation.w, 1e-5),
                        rounded(s.rotation.x, 1e-5), rounded(s.rotation.y, 1e-5),
                        rounded(s.rotation.z, 1e-5)});
  for (const AnimatorPose::Layer& l : s.pose.layers)
    j.push_back(layer_json(l));
  return j;
}

bool finite_number(const Json& v) {
  // The type is tested first because get throws on a value that is not a number.
  return v.is_number() && std::isfinite(v.get<double>());
}

bool whole_number(const Json& v) {
  // -1 is let through because a negative next means no cross-fade. The bounds are checked on 64
  // bits, before parse_layer narrows the value to int.
  return v.is_number_integer() && v.get<int64_t>() >= -1 && v.get<int64_t>() < 100000;
}

std::optional<AnimatorPose::Layer> parse_layer(const Json& j) {
  // Only the lengths that layer_json writes are accepted. Values that a shorter form leaves out
  // keep the defaults of Layer.
  if (!j.is_array() || (j.size() != 2 && j.size() != 5 && j.size() != 6)) return std::nullopt;
  for (const Json& v : j)
    if (!finite_number(v)) return std::nullopt;
  if (!whole_number(j[0]) || (j.size() > 2 && !whole_number(j[2]))) return std::nullopt;
  AnimatorPose::Layer l;
  l.current = j[0].get<int>();
  l.current_time = j[1].get<float>();
  if (j.size() > 2) {
    l.next = j[2].get<int>();
    l.next_time = j[3].get<float>();
    l.blend = j[4].get<float>();
  }
  if (j.size() > 5) l.weight = j[5].get<float>();
  return l;
}

std::optional<GhostSample> parse_sample(const Json& j) {
  if (!j.is_array() || j.size() < 7) return std::nullopt;
  for (size_t i = 0; i < 7; ++i)
    if (!finite_number(j[i])) return std::nullopt;
  GhostSample s;
  s.position = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
  // Stored components are rounded to 1e-5, so the quaternion is brought back to unit length.
  s.rotation = normalized_or_identity(
      Quat(j[3].get<float>(), j[4].get<float>(), j[5].get<float>(), j[6].get<float>()));
  for (size_t i = 7; i < j.size(); ++i) {
    auto l = parse_layer(j[i]);
    if (!l) return std::nullopt;
    s.pose.layers.push_back(*l);
  }
  return s;
}

std::optional<GhostTrack> parse_ghost(const Json& j) {
  GhostTrack g;
  // value() throws on anything but an object, hence the order of the tests. A missing rate becomes
  // null and fails as not a number.
  if (!j.is_object() || !finite_number(j.value("rate", Json()))) return std::nullopt;
  g.rate = j["rate"].get<float>();
  if (g.rate < 1 || g.rate > 240) return std::nullopt;
  const Json states = j.value("states", Json::array());
  const Json samples = j.value("samples", Json::array());
  if (!states.is_array() || !samples.is_array()) return std::nullopt;
  // Checked before the reserve below, so an oversized list costs no further memory.
  if (samples.size() > TrialRecords::kMaxGhostSamples) return std::nullopt;
  for (const Json& layer : states) {
    if (!layer.is_array()) return std::nullopt;
    std::vector<std::string>& names = g.states.emplace_back();
    for (const Json& n : layer) {
      if (!n.is_string()) return std::nullopt;
      names.push_back(n.get<std::string>());
    }
  }
  g.samples.reserve(samples.size());
  for (const Json& s : samples) {
    auto sample = parse_sample(s);
    // One bad sample rejects the whole track, and parse_trial_record then rejects the whole
    // record.
    if (!sample) return std::nullopt;
    g.samples.push_back(std::move(*sample));
  }
  return g;
}

// The route becomes a file name in file_of, so only ASCII letters, digits, "-" and "_" pass, 1 to
// 64 of them. "../x" fails on its first character.
bool plain_name(const std::string& route) {
  if (route.empty() || route.size() > 64) return false;
  for (char c : route) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

std::string trial_record_text(const TrialRecord& record) {
  Json splits = Json::array();
  for (double s : record.splits)
    splits.push_back(rounded(s, 1e-4));
  Json samples = Json::array();
  for (const GhostSample& s : record.ghost.samples)
    samples.push_back(sample_json(s));
  const Json doc = {
      {"best", rounded(record.best, 1e-4)},
      {"splits", splits},
      {"ghost",
       {{"rate", record.ghost.rate}, {"states", record.ghost.states}, {"samples", samples}}}};
  return doc.dump() + "\n";
}

std::optional<TrialRecord> parse_trial_record(std::string_view text) {
  // With exceptions off, broken JSON comes back as a discarded value.
  const Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
  TrialRecord r;
  if (!finite_number(doc.value("best", Json())) || doc["best"].get<double>() < 0)
    return std::nullopt;
  r.best = doc["best"].get<double>();
  const Json splits = doc.value("splits", Json::array());
  if (!splits.is_array() || splits.size() > 1000) return std::nullopt;
  for (const Json& s : splits) {
    if (!finite_number(s)) return std::nullopt;
    r.splits.push_back(s.get<double>());
  }
  // A record without a ghost is valid, but one with a malformed ghost is refused together with its
  // time.
  if (doc.contains("ghost")) {
    auto ghost = parse_ghost(doc["ghost"]);
    if (!ghost) return std::nullopt;
    r.ghost = std::move(*ghost);
  }
  return r;
}

TrialRecords::TrialRecords(std::string folder) : folder_(std::move(folder)) {}

std::string TrialRecords::file_of(const std::string& route) const {
  // An empty result means the record lives in memory only: either there is no folder or the name
  // is not plain.
  return plain_name(route) && !folder_.empty() ? folder_ + "/" + route + ".json" : std::string();
}

const TrialRecord& TrialRecords::get(const std::string& route) {
  if (auto it = records_.find(route); it != records_.end()) return it->second;
  // The entry is made before the file is looked at, so a route is read from disk at most once, and
  // a missing or unusable file leaves a default record.
  TrialRecord& record = records_[route];
  const std::string path = file_of(route);
  std::error_code ec;
  if (path.empty() || !std::filesystem::exists(path, ec)) return record;
  remove_stale_temporaries(path);
  const uintmax_t size = std::filesystem::file_size(path, ec);
  if (!ec && size <= kMaxFileBytes) {
    std::string why;
    const auto text = read_text_file(path, kMaxFileBytes, &why);
    if (!text) {
      log_warning("route record " + path + " cannot be read (" + why + "); the route has no best");
      // A file that cannot be read stays where it is, since its content may be fine.
      return record;
    }
    if (auto parsed = parse_trial_record(*text)) {
      record = std::move(*parsed);
      return record;
    }
  }
  // Reached when the size is unknown or above the limit, or when the text does not parse.
  set_aside_damaged(path, "route record", "the route starts with no best");
  return record;
}

bool TrialRecords::put(const std::string& route, TrialRecord record) {
  if (record.ghost.samples.size() > kMaxGhostSamples) record.ghost.samples.resize(kMaxGhostSamples);
  // Memory is updated first, so get returns the new record even if the write below fails.
  TrialRecord& kept = records_[route] = std::move(record);
  const std::string path = file_of(route);
  // Without a folder there is nothing to store, which counts as success. With one, the route's
  // name was refused, which does not.
  if (path.empty()) return folder_.empty();
  std::string text = trial_record_text(kept);
  if (text.size() > kMaxFileBytes) {
    // Never written so large that the next start would set it aside: the time stays, the ghost
    // goes.
    TrialRecord bare = kept;
    // Only the copy loses its samples. The record in memory keeps its ghost for this run.
    bare.ghost.samples.clear();
    text = trial_record_text(bare);
  }
  std::string why;
  if (write_file_atomic(path, text, &why)) return true;
  log_error("could not write route record " + path + ": " + why);
  return false;
}

}  // namespace fr
