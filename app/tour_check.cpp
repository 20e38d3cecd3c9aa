/*
 * Follows a played run frame by frame and judges whether it went as its checkpoints file says. The
 * constructor parses the file and resolves its watches against the world, so the scene must be
 * loaded first. After each step, check() tests the runner's health and the limits, then the next
 * checkpoint; the first broken rule is kept as the failure and ends the checking. After the last
 * frame, passed() gives the verdict and stores the end-point line that report() prints, so it has
 * to run before report().
 */
#include "app/tour_check.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include "app/monkey.h"

#include "platform/physics.h"

namespace fr {
namespace {

constexpr float kEndTolerance = 0.1f;  // metres from the end point
constexpr double kLongestHang = 0.5;   // seconds in the air without moving up or down
constexpr float kStill = 1e-4f;        // metres a frame that count as not moving

// A missing "end" arrives here as null, so it gets the same error as one of the wrong shape.
Vec3 vec3_of(const nlohmann::json& v, const std::string& where) {
  if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
    throw std::runtime_error(where + " needs [x, y, z]");
  return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

std::string place(Vec3 p) {
  char text[64];
  std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
  return text;
}

}  // namespace

std::string checkpoints_path(const std::string& tour_file) {
  const std::string ext = ".json";
  // The strict comparison keeps a name that is only ".json" whole: it becomes
  // ".json.checkpoints.json". A name without the extension just gets the suffix appended.
  const bool json = tour_file.size() > ext.size() && tour_file.ends_with(ext);
  return (json ? tour_file.substr(0, tour_file.size() - ext.size()) : tour_file) +
         ".checkpoints.json";
}

TourCheck::TourCheck(World& w, const nlohmann::json& doc, const std::string& file) : file_(file) {
  if (!doc.is_object() || !doc.contains("checkpoints") || !doc["checkpoints"].is_array())
    throw std::runtime_error(file +
                             ": checkpoints are {\"end\": [x, y, z], \"checkpoints\": [...]}");
  subject_ = doc.value("subject", subject_);
  end_ = vec3_of(doc.value("end", nlohmann::json()), file + ": \"end\"");
  const nlohmann::json& list = doc["checkpoints"];
  for (size_t i = 0; i < list.size(); ++i) {
    const nlohmann::json& j = list[i];
    const std::string where = file + ": checkpoints[" + std::to_string(i) + "]";
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string() || !j.contains("watch") ||
        !j["watch"].is_string() || !j.contains("box") || !j["box"].is_array() ||
        j["box"].size() != 2)
      throw std::runtime_error(where + " needs \"name\", \"box\" and \"watch\"");
    Checkpoint c;
    c.name = j["name"].get<std::string>();
    const Vec3 a = vec3_of(j["box"][0], where + " \"box\""),
               b = vec3_of(j["box"][1], where + " \"box\"");
    // The file may give the box's two corners in any order; sorting each axis here lets check()
    // compare against min and max directly.
    c.min = {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
    c.max = {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
    c.watch = j["watch"].get<std::string>();
    c.subject = j.value("subject", subject_);
    c.test = WatchTest::parse(j, where + " \"" + c.name + "\"");
    try {
      // readers_ runs parallel to checkpoints_: one push to each per entry, so the same index
      // serves both.
      readers_.push_back(resolve_watch(w, c.watch));
    } catch (const std::exception& e) {
      throw std::runtime_error(where + " \"" + c.name + "\": " + e.what());
    }
    checkpoints_.push_back(std::move(c));
  }
  const nlohmann::json limits = doc.value("limits", nlohmann::json::array());
  for (size_t i = 0; i < limits.size(); ++i) {
    const nlohmann::json& j = limits[i];
    const std::string where = file + ": limits[" + std::to_string(i) + "]";
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string() || !j.contains("watch") ||
        !j["watch"].is_string() || !j.contains("longest") || !j["longest"].is_number())
      throw std::runtime_error(where + " needs \"name\", \"watch\" and \"longest\"");
    Limit l;
    l.name = j["name"].get<std::string>();
    l.test = WatchTest::parse(j, where + " \"" + l.name + "\"");
    l.longest = j["longest"].get<double>();
    try {
      l.reader = resolve_watch(w, j["watch"].get<std::string>());
    } catch (const std::exception& e) {
      throw std::runtime_error(where + " \"" + l.name + "\": " + e.what());
    }
    limits_.push_back(std::move(l));
  }
  // Only the main subject has to exist at the start. A checkpoint's own subject is looked up when
  // its turn comes, so it may appear later in the run.
  if (!w.find_path(subject_)) throw std::runtime_error(file + ": no " + subject_ + " in the scene");
  overlaps_.reserve(16);
}

bool TourCheck::check(World& w) {
  if (!failure_.empty()) return false;
  GameObject* subject = w.find_path(subject_);
  if (!subject) {
    failure_ = subject_ + " is gone at frame " + std::to_string(w.time().frame_count);
    return false;
  }
  const Vec3 p = subject->transform().position();
  const uint64_t frame = w.time().frame_count;
  // Returns false every time, so a caller can record the failure and leave check() in one
  // statement.
  auto broke = [&](const std::string& what) {
    failure_ = "frame " + std::to_string(frame) + " (" + std::to_string(w.time().time) + " s) at " +
               place(p) + ": " + what +
               (reached_.size() < checkpoints_.size()
                    ? ", on the way to \"" + checkpoints_[reached_.size()].name + "\""
                    : "");
    return false;
  };
  if (!finite(p)) return broke("the runner's position is not finite");

  const CharacterController* mover = subject->get_component<CharacterController>();
  // Moved by its mover (not by a scripted move, which turns the mover off): it keeps out of the
  // colliders it meets by at least its skin, and it never hangs in the air.
  if (mover && mover->enabled()) {
    const float skin = mover->skin_width();
    // The capsule is shrunk by the skin on all sides. With height 1.8, radius 0.3 and skin 0.03,
    // half is 0.6 and the tested radius 0.27, so it reaches 0.87 from the centre instead of 0.9. A
    // mover no taller than its diameter gets half 0, a sphere.
    const float radius = mover->radius() - skin;
    const float half = std::max(mover->height() * 0.5f - mover->radius(), 0.0f);
    const Vec3 c = p + mover->center();
    LayerMask mask;
    const int layer = subject->layer();
    for (int l = 0; l < 32; ++l)
      if (!w.physics().get_ignore_layer_collision(layer, l)) mask.bits |= 1u << l;
    overlaps_.clear();
    w.physics().overlap_capsule(c - Vec3(0, half, 0), c + Vec3(0, half, 0), radius, overlaps_,
                                mask);
    for (const Collider* o : overlaps_) {
      if (o->is_trigger() || o->transform().is_child_of(subject->transform())) continue;
      return broke("inside " + o->object().path() + " deeper than the skin");
    }
    // The clock starts at the first still frame in the air and restarts on any landing or vertical
    // move of at least kStill. Still since 2.0 s, the runner breaks the rule in the first frame
    // past 2.5 s.
    if (!mover->grounded() && std::abs(p.y - last_y_) < kStill) {
      if (hanging_since_ < 0) hanging_since_ = w.time().time;
      if (w.time().time - hanging_since_ > kLongestHang)
        return broke("held in the air without moving up or down for more than 0.5 s");
    } else {
      hanging_since_ = -1;
    }
  } else {
    hanging_since_ = -1;
  }
  // Updated even while the mover is off, so that the first frame after a scripted move compares
  // with the frame just before it.
  last_y_ = p.y;
  for (Limit& l : limits_) {
    if (!l.test.shows(l.reader())) {
      l.since = -1;
      continue;
    }
    // The stretch is timed from the first frame that shows the value, and one frame without it
    // starts the count anew. With longest 1.5 and a start at 10.0 s, 11.5 s still passes and
    // anything later breaks.
    if (l.since < 0) l.since = w.time().time;
    if (w.time().time - l.since > l.longest) {
      char text[64];
      std::snprintf(text, sizeof text, " for more than %g s", l.longest);
      return broke("\"" + l.name + "\"" + text);
    }
  }

  // The number reached is also the index of the next checkpoint, which keeps them in order. At
  // most one is reached per frame, so two that hold at once are taken in successive frames.
  if (reached_.size() < checkpoints_.size()) {
    const Checkpoint& c = checkpoints_[reached_.size()];
    const GameObject* who = c.subject == subject_ ? subject : w.find_path(c.subject);
    // Comparisons with NaN are false, so an absent subject counts as outside the box and the
    // checkpoint stays open.
    const Vec3 q = who ? who->transform().position() : Vec3(NAN, NAN, NAN);
    const bool inside = q.x >= c.min.x && q.x <= c.max.x && q.y >= c.min.y && q.y <= c.max.y &&
                        q.z >= c.min.z && q.z <= c.max.z;
    if (inside && c.test.shows(readers_[reached_.size()]()))
      reached_.push_back({frame, w.time().time, q});
  }
  return true;
}

bool TourCheck::passed(const World& w) {
  GameObject* subject = w.find_path(subject_);
  const Vec3 p = subject ? subject->transform().position() : Vec3(0, 0, 0);
  // Being at the end is judged on the position when the run stops; passing through the point
  // earlier doesn't count.
  const bool at_end = subject && distance(p, end_) <= kEndTolerance;
  end_line_ = std::string(at_end ? "reached" : "MISSED ") + "  the end point " + place(end_) +
              (subject ? ": the run ended at " + place(p) : ": no " + subject_);
  return failure_.empty() && reached_.size() == checkpoints_.size() && at_end;
}

std::string TourCheck::report() const {
  std::string text;
  char line[256];
  for (size_t i = 0; i < checkpoints_.size(); ++i) {
    if (i < reached_.size()) {
      const Reached& r = reached_[i];
      std::snprintf(line, sizeof line, "reached %-28s frame %6llu  %7.2f s  at %s\n",
                    ("\"" + checkpoints_[i].name + "\"").c_str(),
                    static_cast<unsigned long long>(r.frame), r.time, place(r.at).c_str());
    } else {
      // Checkpoints after the first unreached one are listed as missed too, since none of them was
      // tested.
      std::snprintf(line, sizeof line, "MISSED  %-28s (%s in its box)\n",
                    ("\"" + checkpoints_[i].name + "\"").c_str(), checkpoints_[i].watch.c_str());
    }
    text += line;
  }
  if (!failure_.empty()) text += "BROKE   " + failure_ + "\n";
  if (!end_line_.empty()) text += end_line_ + "\n";
  return text;
}

}  // namespace fr
