/*
 * Stores local position, rotation and scale, and derives the world matrix and rotation on demand.
 * Each change takes a new number from the world's transform_clock_; update_world() compares the
 * newest number on the parent chain with the one its cache was built at, so a setter need not
 * visit children to make their matrices stale. Setters end in changed() or unchanged(), which also
 * queue objects that track moves, going down only where followed_below_ is set. World-space
 * setters convert through the parent and then use the local ones.
 */
#include <algorithm>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/world.h"

namespace fr {
namespace {

// Bit for bit: a set to -0 where 0 was is a change.
template <class T>
bool same(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

void Transform::changed() {
  moved_at_ = ++object_->world().transform_clock_;
  moved_above();
}

// Queues this object and the tracked ones below it. Subtrees without followed_below_ are not
// entered, which keeps moving a large untracked hierarchy cheap.
void Transform::moved_above() {
  GameObject& o = *object_;
  if (o.track_moves_ && !o.move_queued_ && o.live_) o.world().object_moved(o);
  if (followed_below_) {
    for (Transform* c : children_)
      c->moved_above();
  }
}

// Setting an equal value still counts for change_stamp() and the move queue, but moved_at_ stays,
// so cached matrices remain valid. With tracked objects below, the full path through changed() is
// taken so that they are queued as well.
void Transform::unchanged() {
  if (followed_below_) {
    changed();
    return;
  }
  GameObject& o = *object_;
  touched_at_ = ++o.world().transform_clock_;
  if (o.track_moves_ && !o.move_queued_ && o.live_) o.world().object_moved(o);
}

// An ancestor's touched_at_ is left out, because a touch that altered no value does not move what
// hangs below it.
uint64_t Transform::change_stamp() const {
  uint64_t stamp = std::max(moved_at_, touched_at_);
  for (const Transform* a = parent_; a; a = a->parent_)
    stamp = std::max(stamp, a->moved_at_);
  return stamp;
}

// The walk stops at the first marked ancestor, which relies on everything above a marked transform
// being marked too; set_parent() calls this again to keep that true under a new parent.
void Transform::mark_followed_below_ancestors() {
  for (Transform* a = parent_; a && !a->followed_below_; a = a->parent_)
    a->followed_below_ = true;
}

void Transform::set_local_position(Vec3 p) {
  const bool moved = !same(p, local_position_);
  local_position_ = p;
  moved ? changed() : unchanged();
}

void Transform::set_local_rotation(Quat q) {
  q = glm::normalize(q);
  const bool moved = !same(q, local_rotation_);
  local_rotation_ = q;
  moved ? changed() : unchanged();
}

void Transform::set_local_scale(Vec3 s) {
  const bool moved = !same(s, local_scale_);
  local_scale_ = s;
  moved ? changed() : unchanged();
}

void Transform::set_local_pose(Vec3 p, Quat q) {
  q = glm::normalize(q);
  const bool moved = !same(p, local_position_) || !same(q, local_rotation_);
  local_position_ = p;
  local_rotation_ = q;
  moved ? changed() : unchanged();
}

// The parent is brought up to date first, so its matrix and world_at_ can be used here. If this
// transform last moved at 4 and its parent at 7, newest is 7; a cache built at 4 is rebuilt and
// stamped 7, and later calls return early until something on the chain moves.
void Transform::update_world() const {
  uint64_t newest = moved_at_;
  if (parent_) {
    parent_->update_world();
    newest = std::max(newest, parent_->world_at_);
  }
  if (newest == world_at_) return;
  Mat4 local = glm::translate(Mat4(1.0f), local_position_) * glm::mat4_cast(local_rotation_) *
               glm::scale(Mat4(1.0f), local_scale_);
  if (parent_) {
    world_ = parent_->world_ * local;
    world_rotation_ = glm::normalize(parent_->world_rotation_ * local_rotation_);
  } else {
    world_ = local;
    world_rotation_ = local_rotation_;
  }
  world_at_ = newest;
}

const Mat4& Transform::local_to_world() const {
  update_world();
  return world_;
}

Mat4 Transform::world_to_local() const { return glm::inverse(local_to_world()); }

Vec3 Transform::position() const {
  if (!parent_) return local_position_;
  update_world();
  return Vec3(world_[3]);
}

Quat Transform::rotation() const {
  if (!parent_) return local_rotation_;
  update_world();
  return world_rotation_;
}

// Multiplies the scales axis by axis and ignores the rotations between them, so under a rotated
// child of an unevenly scaled parent it only approximates the scale in the matrix.
Vec3 Transform::lossy_scale() const {
  Vec3 s = local_scale_;
  for (const Transform* p = parent_; p; p = p->parent_) s *= p->local_scale_;
  return s;
}

void Transform::set_position(Vec3 p) {
  set_local_position(parent_ ? parent_->inverse_transform_point(p) : p);
}

void Transform::set_rotation(Quat q) {
  // Solves parent rotation * local = q for the local rotation.
  set_local_rotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

void Transform::set_pose(Vec3 p, Quat q) {
  if (parent_) {
    set_local_pose(parent_->inverse_transform_point(p), glm::inverse(parent_->rotation()) * q);
  } else {
    set_local_pose(p, q);
  }
}

Vec3 Transform::transform_point(Vec3 p) const { return Vec3(local_to_world() * Vec4(p, 1.0f)); }

Vec3 Transform::inverse_transform_point(Vec3 p) const {
  return Vec3(world_to_local() * Vec4(p, 1.0f));
}

// Uses the rotation alone, so the length of d is kept; transform_vector() applies scale as well.
Vec3 Transform::transform_direction(Vec3 d) const { return rotate(rotation(), d); }

Vec3 Transform::inverse_transform_direction(Vec3 d) const {
  return rotate(glm::inverse(rotation()), d);
}

// The w of 0 drops the translation but keeps rotation and scale.
Vec3 Transform::transform_vector(Vec3 v) const { return Vec3(local_to_world() * Vec4(v, 0.0f)); }

void Transform::translate(Vec3 delta, bool world_space) {
  set_position(position() + (world_space ? delta : transform_direction(delta)));
}

void Transform::rotate_by(Vec3 euler_degrees, bool world_space) {
  Quat q = euler(euler_degrees);
  // Multiplying on the left turns about the world axes, on the right about the object's own.
  set_rotation(world_space ? q * rotation() : rotation() * q);
}

void Transform::look_at(Vec3 target, Vec3 up_axis) {
  Vec3 d = target - position();
  // A target within about 1e-6 of the position gives no usable direction, so the rotation stays as
  // it is.
  if (sqr_length(d) < 1e-12f) return;
  set_rotation(look_rotation(d, up_axis));
}

void Transform::set_parent(Transform* new_parent, bool keep_world) {
  if (new_parent == parent_) return;
  for (Transform* p = new_parent; p; p = p->parent_) {
    if (p == this) return;  // a transform cannot become its own descendant
  }
  // The world pose is read before relinking, since these calls go through parent_.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossy_scale();
  World& w = object_->world();
  if (parent_) {
    auto& s = parent_->children_;
    s.erase(std::find(s.begin(), s.end(), this));
  } else {
    auto& r = w.roots_;
    r.erase(std::remove(r.begin(), r.end(), object_), r.end());
  }
  parent_ = new_parent;
  if (parent_) {
    parent_->children_.push_back(this);
  } else {
    w.roots_.push_back(object_);
  }
  if (keep_world) {
    if (parent_) {
      local_position_ = parent_->inverse_transform_point(wp);
      local_rotation_ = glm::normalize(glm::inverse(parent_->rotation()) * wr);
      Vec3 ps = parent_->lossy_scale();
      // A world scale of 6 under a parent scale of 3 becomes 2. On an axis where the parent's
      // scale is 0 no division is possible, and the local scale is set to 0.
      local_scale_ = Vec3(ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0,
                          ps.z != 0 ? ws.z / ps.z : 0);
    } else {
      local_position_ = wp;
      local_rotation_ = wr;
      local_scale_ = ws;
    }
  }
  // Without the marks, later moves of the new ancestors would not reach tracked objects in this
  // subtree.
  if (object_->track_moves_ || followed_below_) mark_followed_below_ancestors();
  changed();
  // An object that is not live yet gets its active state from activate_new_objects() instead.
  if (object_->live_) {
    bool parent_active = !parent_ || parent_->object().active_in_hierarchy();
    object_->set_active_in_hierarchy(parent_active && object_->active_self());
  }
}

int Transform::sibling_index() const {
  if (parent_) {
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
  }
  const auto& roots = object_->world().roots();
  auto it = std::find(roots.begin(), roots.end(), object_);
  return static_cast<int>(it - roots.begin());
}

// Searches depth first: a child's whole subtree comes before the next sibling, so the match need
// not be the shallowest one.
Transform* Transform::find_below(std::string_view name) const {
  for (Transform* c : children_) {
    if (c->object_->name() == name && !c->object_->destroyed()) return c;
    if (Transform* found = c->find_below(name)) return found;
  }
  return nullptr;
}

// Follows one name per step: "../Arm//Hand" goes up, then to Arm, skips the empty piece and ends
// at Hand. An empty path gives this transform, and ".." at a root gives null. The first matching
// child is taken at each level, without trying a later one of the same name.
Transform* Transform::find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (name.empty() || name == ".") continue;
    const Transform* next = nullptr;
    if (name == "..") {
      next = t->parent_;
    } else {
      for (Transform* c : t->children_) {
        if (c->object_->name() == name && !c->object_->destroyed()) {
          next = c;
          break;
        }
      }
    }
    if (!next) return nullptr;
    t = next;
  }
  return const_cast<Transform*>(t);
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

// A transform counts as a child of itself here.
bool Transform::is_child_of(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_) {
    if (t == &other) return true;
  }
  return false;
}

}  // namespace fr
