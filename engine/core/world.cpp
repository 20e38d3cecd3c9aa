/*
 * Owns the objects, services, routines and loaded assets of a world and drives its frame. step()
 * advances the clocks, runs input, starts, physics, updates, routines, animation, late calls and
 * drawing in a fixed order, and changes the scene last. Activation reaches components through
 * refresh_component(), which sends their callbacks and puts behaviours into the start queue or the
 * per-frame lists. Destruction marks objects at once but leaves their memory to free_destroyed(),
 * so a callback may destroy the very object it runs on.
 */
#include "platform/world.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "engine/core/routines_scheduler.h"
#include "engine/files/asset_path.h"
#include "engine/scene_io/template_data.h"
#include "platform/log.h"

namespace fr {
namespace {
enum List { kUpdate = 0, kLate = 1, kFixed = 2 };

size_t subtree_size(const Transform& t) {
  size_t n = 1;
  for (const Transform* c : t.children()) n += subtree_size(*c);
  return n;
}
}  // namespace

// Unnamed slots are skipped, so an empty name gives -1 and not the first free slot.
int ProjectLayers::find(std::string_view name) const {
  for (int i = 0; i < 32; ++i) {
    if (!names[i].empty() && names[i] == name) return i;
  }
  return -1;
}

const std::string& Template::path() const { return data_->path; }

World::World()
    : settings_(std::make_unique<Settings>()), routines_(std::make_unique<Routines>(*this)) {
  layers_.names[0] = "Default";
  layers_.names[1] = "TransparentFX";
  layers_.names[2] = "Ignore Raycast";
  layers_.names[4] = "Water";
  layers_.names[5] = "UI";
  tags_ = {"Untagged", "Player", "MainCamera"};
}

World::~World() {
  // Objects go while services and routines still exist, because destroying them calls both.
  clear_scene();
  free_destroyed();
  // Services go before the routines, last installed first: later services lean on earlier ones
  // (the renderer on the window's GL context).
  while (!services_.empty()) services_.pop_back();
  routines_.reset();
}

void World::add_service(std::unique_ptr<Service> service) {
  services_.push_back(std::move(service));
}

// After the swap the parameter holds the previous settings, which pass to the caller.
std::unique_ptr<Settings> World::set_settings(std::unique_ptr<Settings> settings) {
  std::swap(settings_, settings);
  return settings;
}

std::string World::layer_name(int layer) const {
  if (layer < 0 || layer >= 32) return {};
  return layers_.names[layer];
}

LayerMask World::mask(std::initializer_list<std::string_view> names) const {
  LayerMask m;
  for (std::string_view n : names) {
    int l = layers_.find(n);
    // A layer's index is its bit: "Water" at index 4 adds 1 << 4 = 16. Names that match no layer
    // add nothing.
    if (l >= 0) m.bits |= 1u << l;
  }
  return m;
}

LayerMask World::default_raycast_mask() const {
  LayerMask m{~0u};
  if (layers_.ignore_raycast >= 0) m.bits &= ~(1u << layers_.ignore_raycast);
  return m;
}

// --- objects ---------------------------------------------------------------------------------

GameObject& World::create_object(std::string name, Transform* parent) {
  auto owned = std::make_unique<GameObject>(*this, std::move(name));
  GameObject& o = *owned;
  objects_.push_back(std::move(owned));
  register_object(o, parent);
  return o;
}

void World::register_object(GameObject& o, Transform* parent) {
  if (parent) {
    o.transform_.parent_ = parent;
    parent->children_.push_back(&o.transform_);
  } else {
    roots_.push_back(&o);
  }
  // During a load the object is linked into the hierarchy but not live, so no component wakes
  // before the whole batch exists.
  if (loading_ > 0) {
    pending_activation_.push_back(&o);
    return;
  }
  o.live_ = true;
  bool parent_active = !parent || parent->object().active_in_hierarchy();
  o.set_active_in_hierarchy(parent_active && o.active_self_);
}

// Loads may nest: each call needs its own activate_new_objects(), and only the last of these,
// which brings loading_ to zero, wakes the objects.
void World::begin_loading() { ++loading_; }

void World::activate_new_objects() {
  if (loading_ > 0) --loading_;
  if (loading_ > 0) return;
  std::vector<GameObject*> batch;
  // The list is taken out first, so a load started by a callback below fills a fresh one and does
  // not disturb this loop.
  batch.swap(pending_activation_);
  // The whole batch is live before the first callback, so that a callback can activate or reparent
  // any other object of it.
  for (GameObject* o : batch) o->live_ = true;
  // Parents first: batch order is creation order, and loaders create parents first.
  for (GameObject* o : batch) {
    if (o->destroyed_) continue;
    const Transform* p = o->transform_.parent();
    bool parent_active = !p || p->object().active_in_hierarchy();
    // An earlier callback may already have activated this object; it is then passed over.
    if (parent_active && o->active_self_ && !o->active_in_hierarchy_) {
      o->active_in_hierarchy_ = true;
      on_active_changed(*o);
    }
  }
}

void World::on_active_changed(GameObject& o) {
  // Copy-free iteration: components added by a callback land at the end and are refreshed by
  // add_component itself.
  for (size_t i = 0; i < o.components_.size(); ++i) refresh_component(*o.components_[i]);
}

// Compares what the component should be with what it was last told, and sends only the difference.
// awake() comes once, at the first activation of the object and even if the component is disabled;
// on_enable() and on_disable() follow changes of active and enabled together.
void World::refresh_component(Component& c) {
  if (c.destroyed_) return;
  GameObject& o = *c.object_;
  if (!o.live_) return;
  bool active = o.active_in_hierarchy_;
  if (active && !c.awoken_) {
    c.awoken_ = true;
    c.awake();
    // awake() may have destroyed the component or deactivated its object.
    if (c.destroyed_ || !o.active_in_hierarchy_) return;
  }
  bool should = active && c.enabled_;
  if (should == c.enable_sent_) return;
  // Set before the callbacks, so that a nested call for the same component sees the new state and
  // does not send it twice.
  c.enable_sent_ = should;
  auto* b = c.type_->behaviour ? static_cast<Behaviour*>(&c) : nullptr;
  if (should) {
    c.on_enable();
    if (b) {
      // A behaviour that has not started goes to the queue instead of the lists; run_starts() adds
      // it after start(), so no update comes before that.
      if (b->started_) {
        enable_behaviour_lists(*b, true);
      } else if (!b->start_queued_) {
        b->start_queued_ = true;
        start_queue_.push_back(b);
      }
    }
  } else {
    if (b) {
      enable_behaviour_lists(*b, false);
      // Disabling only the component lets its routines go on; they end when the object becomes
      // inactive.
      if (!active) routines_->stop_all(*b);
    }
    c.on_disable();
  }
}

void World::enable_behaviour_lists(Behaviour& b, bool on) {
  const bool wants[3] = {b.type().has_update, b.type().has_late, b.type().has_fixed};
  for (int l = 0; l < 3; ++l) {
    if (!wants[l]) continue;
    if (on && b.list_index_[l] < 0) {
      b.list_index_[l] = static_cast<int>(lists_[l].size());
      lists_[l].push_back(&b);
    } else if (!on && b.list_index_[l] >= 0) {
      // Leaves a hole instead of shifting the rest, because run_list() may be walking this list;
      // compact_list() closes the holes before the next pass.
      lists_[l][static_cast<size_t>(b.list_index_[l])] = nullptr;
      b.list_index_[l] = -1;
      list_dirty_[l] = true;
    }
  }
}

void World::run_starts() {
  // Starts may create objects whose behaviours start in the same pass. While paused, the
  // behaviours that wait keep their place in the queue.
  std::vector<Behaviour*> waiting;
  for (size_t i = 0; i < start_queue_.size(); ++i) {
    Behaviour* b = start_queue_[i];
    if (!b) continue;
    if (paused_ && !b->runs_while_paused()) {
      waiting.push_back(b);
      continue;
    }
    // Cleared before the checks, so a behaviour disabled while it waited is dropped here and can
    // be queued again when it is next enabled.
    b->start_queued_ = false;
    if (b->started_ || !b->enable_sent_ || b->destroyed_) continue;
    b->started_ = true;
    b->start();
    // start() may have disabled or destroyed its own behaviour.
    if (b->enable_sent_ && !b->destroyed_) enable_behaviour_lists(*b, true);
  }
  if (waiting.empty()) {
    start_queue_.clear();
  } else {
    start_queue_ = std::move(waiting);
  }
}

// Closes the holes and keeps the order: A, null, C becomes A, C, and the index stored in C changes
// from 2 to 1.
void World::compact_list(int which) {
  if (!list_dirty_[which]) return;
  auto& list = lists_[which];
  size_t out = 0;
  for (Behaviour* b : list) {
    if (!b) continue;
    b->list_index_[which] = static_cast<int>(out);
    list[out++] = b;
  }
  list.resize(out);
  list_dirty_[which] = false;
}

void World::run_list(int which) {
  compact_list(which);
  auto& list = lists_[which];
  // The count is taken once, so behaviours added during the pass get their first call in the next
  // one. Indexing stays valid when such an addition makes the vector reallocate.
  size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = list[i];
    if (!b || (paused_ && !b->runs_while_paused())) continue;
    switch (which) {
      case kUpdate:
        b->update();
        break;
      case kLate:
        b->late_update();
        break;
      default:
        b->fixed_update();
        break;
    }
  }
}

// The flag keeps an object from being queued again until take_moved() clears it, however often it
// moves.
void World::object_moved(GameObject& o) {
  o.move_queued_ = true;
  moved_.emplace_back(&o);
}

void World::take_moved(std::vector<Ref<GameObject>>& out) {
  out.clear();
  // The swap also hands the caller's emptied vector back as the next queue, which reuses its
  // storage. Entries whose get() is null stay in the result.
  out.swap(moved_);
  for (auto& r : out) {
    if (GameObject* o = r.get()) o->move_queued_ = false;
  }
}

GameObject& World::instantiate(const Template& t, Transform* parent) {
  return instantiate_template(*this, t, parent, nullptr, nullptr);
}

GameObject& World::instantiate(const Template& t, Vec3 position, Quat rotation,
                               Transform* parent) {
  return instantiate_template(*this, t, parent, &position, &rotation);
}

void World::destroy(GameObject& object, float delay) {
  if (object.destroyed_) return;
  // The delay runs on time_.time, so it follows the time scale and stands still during a pause.
  // Zero or less destroys at once.
  if (delay > 0) {
    timed_destroys_.push_back({time_.time + delay, Ref<GameObject>(&object)});
    return;
  }
  destroy_now(object, true);
}

// Marks the subtree destroyed; the memory stays in objects_ until the frame ends, when one pass
// moves every destroyed object out, so destroying n objects costs O(n) and not O(n^2).
void World::destroy_now(GameObject& object, bool detach) {
  mark_destroyed(object);
  // clear_scene() passes false: it has already emptied roots_, so there is no list to leave.
  if (detach) {
    if (Transform* p = object.transform_.parent_) {
      auto& s = p->children_;
      s.erase(std::remove(s.begin(), s.end(), &object.transform_), s.end());
      object.transform_.parent_ = nullptr;
    } else {
      roots_.erase(std::remove(roots_.begin(), roots_.end(), &object), roots_.end());
    }
  }
  destroyed_in_list_ += subtree_size(object.transform_);
}

// Works from the leaves up. Within an object, all components are disabled before the services are
// told, and on_destroy() comes after that, so each callback still finds its sibling components in
// memory.
void World::mark_destroyed(GameObject& o) {
  if (o.destroyed_) return;
  for (Transform* c : o.transform_.children_) mark_destroyed(c->object());
  for (auto& c : o.components_) {
    if (c->enable_sent_) {
      c->enable_sent_ = false;
      if (c->type_->behaviour) enable_behaviour_lists(static_cast<Behaviour&>(*c), false);
      c->on_disable();
    }
    if (c->type_->behaviour) routines_->stop_all(static_cast<Behaviour&>(*c));
  }
  for (auto& s : services_) s->object_destroyed(o);
  for (auto& c : o.components_) {
    // on_destroy() pairs with awake(): a component that never woke does not get it.
    if (c->awoken_) c->on_destroy();
    c->destroyed_ = true;
    c->kill();
  }
  o.destroyed_ = true;
  o.active_in_hierarchy_ = false;
  o.kill();
}

void World::destroy(Component& c) {
  if (c.destroyed_) return;
  if (c.enable_sent_) {
    c.enable_sent_ = false;
    if (c.type_->behaviour) enable_behaviour_lists(static_cast<Behaviour&>(c), false);
    c.on_disable();
  }
  if (c.type_->behaviour) routines_->stop_all(static_cast<Behaviour&>(c));
  if (c.awoken_) c.on_destroy();
  c.destroyed_ = true;
  c.kill();
  auto& list = c.object_->components_;
  auto it = std::find_if(list.begin(), list.end(),
                         [&c](const std::unique_ptr<Component>& p) { return p.get() == &c; });
  if (it != list.end()) {
    // The component leaves its object's list now but lives on until free_destroyed(), since this
    // call may come from one of its own methods.
    component_graveyard_.push_back(std::move(*it));
    list.erase(it);
  }
}

void World::free_destroyed() {
  // The queue holds raw pointers, so they are cleared before the memory goes. The slots stay as
  // nulls, which run_starts() skips.
  for (auto& b : start_queue_) {
    if (b && b->destroyed_) b = nullptr;
  }
  // Frames in which no object was destroyed skip the scan of the whole list.
  if (destroyed_in_list_ > 0) {
    for (auto& o : objects_) {
      if (o->destroyed_) graveyard_.push_back(std::move(o));
    }
    objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
    destroyed_in_list_ = 0;
  }
  component_graveyard_.clear();
  // By now objects_ is free of empty slots, so destructors that run here find it in order.
  graveyard_.clear();
}

// Entries that are due are moved to their own list before anything is destroyed, because the
// callbacks may add new timed destructions while this runs.
void World::run_timed_destructions() {
  if (timed_destroys_.empty()) return;
  std::vector<Ref<GameObject>> due;
  // The tolerance lets summed frame times that fall just short of the due time count as reaching
  // it.
  const double now = time_.time + 1e-6;
  auto kept = std::remove_if(timed_destroys_.begin(), timed_destroys_.end(),
                             [&](const TimedDestroy& d) {
                               if (!d.object.get()) return true;
                               if (now < d.at) return false;
                               due.push_back(d.object);
                               return true;
                             });
  timed_destroys_.erase(kept, timed_destroys_.end());
  for (const Ref<GameObject>& o : due) {
    // An earlier destruction in this loop may have taken this object with it, for example as a
    // child.
    if (o.get()) destroy(*o);
  }
}

// Gives the first active match in the order of objects_; inactive objects are not found.
GameObject* World::find(std::string_view name) const {
  for (const auto& o : objects_) {
    if (o->active_in_hierarchy_ && o->name_ == name) return o.get();
  }
  return nullptr;
}

GameObject* World::find_with_tag(std::string_view tag) const {
  for (const auto& o : objects_) {
    if (o->active_in_hierarchy_ && o->tag_ == tag) return o.get();
  }
  return nullptr;
}

std::vector<GameObject*> World::find_all_with_tag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (const auto& o : objects_) {
    if (o->active_in_hierarchy_ && o->tag_ == tag) out.push_back(o.get());
  }
  return out;
}

// Starts at the roots, with leading slashes ignored. Unlike find() it also returns inactive
// objects. If several roots share the first name, each is tried until one contains the rest of the
// path.
GameObject* World::find_path(std::string_view path) const {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (GameObject* r : roots_) {
    if (r->destroyed_ || r->name_ != first) continue;
    if (slash == std::string_view::npos) return r;
    if (Transform* t = r->transform_.find(path.substr(slash + 1))) return &t->object();
  }
  return nullptr;
}

// --- scenes and assets -----------------------------------------------------------------------

void World::load_scene(std::string name, SceneClock clock) {
  // Only notes the request; step() carries it out at its end, so the running frame finishes in the
  // old scene. A second request in the same frame replaces the first.
  pending_scene_ = std::move(name);
  scene_change_pending_ = true;
  restart_clock_ = clock == SceneClock::restarts;
}

bool World::has_scene(const std::string& name) const {
  return scene_exists ? scene_exists(*this, name) : false;
}

void World::clear_scene() {
  std::vector<GameObject*> roots;
  // Taken out first, so that callbacks that alter roots_ do not disturb the loop.
  roots.swap(roots_);
  for (GameObject* r : roots) {
    if (!r->destroyed_) destroy_now(*r, false);
  }
  timed_destroys_.clear();
  for (auto& s : services_) s->scene_unloaded(*this);
}

// Returns the same object for repeated requests of one kind and path, and the world keeps it
// alive. The path is checked only when nothing is stored under it, so an adopted asset is found
// under whatever path it was given. A refused path, a kind without a loader and a loader that
// returns null all throw.
void* World::asset(std::string_view kind, const std::string& path) {
  for (const AssetEntry& e : assets_) {
    if (e.kind == kind && e.path == path) return e.value.get();
  }
  if (std::string problem = asset_path_problem(path); !problem.empty()) {
    throw std::runtime_error(problem);
  }
  for (const auto& [k, loader] : asset_loaders_) {
    if (k != kind) continue;
    std::shared_ptr<void> value = loader(*this, path);
    if (!value) throw std::runtime_error("cannot load " + std::string(kind) + " \"" + path + "\"");
    assets_.push_back({std::string(kind), path, value});
    return value.get();
  }
  throw std::runtime_error("no loader for assets of kind " + std::string(kind));
}

// A second loader for the same kind replaces the first; assets already loaded stay as they are.
void World::register_asset_loader(std::string kind, AssetLoader loader) {
  for (auto& [k, l] : asset_loaders_) {
    if (k == kind) {
      l = std::move(loader);
      return;
    }
  }
  asset_loaders_.emplace_back(std::move(kind), std::move(loader));
}

bool World::has_asset_loader(std::string_view kind) const {
  for (const auto& [k, l] : asset_loaders_) {
    if (k == kind) return true;
  }
  return false;
}

void World::adopt_asset(std::string kind, std::string path, std::shared_ptr<void> asset) {
  assets_.push_back({std::move(kind), std::move(path), std::move(asset)});
}

const std::string* World::asset_path(const void* asset) const {
  for (const AssetEntry& e : assets_) {
    if (e.value.get() == asset) return &e.path;
  }
  return nullptr;
}

// --- the frame -------------------------------------------------------------------------------

namespace {

// Adds the wall time since the previous mark to a figure of the frame profile, when profiling.
class PhaseClock {
 public:
  explicit PhaseClock(bool on) : on_(on) {
    if (on_) last_ = std::chrono::steady_clock::now();
  }
  void mark(double& into) {
    if (!on_) return;
    const auto now = std::chrono::steady_clock::now();
    into = std::chrono::duration<double, std::micro>(now - last_).count();
    last_ = now;
  }

 private:
  bool on_;
  std::chrono::steady_clock::time_point last_;
};

}  // namespace

void World::step(float unscaled_dt) {
  PhaseClock clock(profile_frames);
  // Negative times count as 0, and a long stall is cut to the maximum, which also limits how many
  // physics steps the loop below has to catch up on.
  float dt = std::clamp(unscaled_dt, 0.0f, time_.maximum_delta_time);
  // The frame after a scene change also measured the time the load took: the new scene's first
  // frame counts at most one physics step so nothing in it jumps.
  if (scene_changed_) dt = std::min(dt, time_.fixed_delta_time);
  scene_changed_ = false;
  // A pause asked for during a frame takes effect here, so all phases of one frame see the same
  // state.
  paused_ = pause_asked_;
  time_.unscaled_delta_time = dt;
  time_.unscaled_time += dt;
  if (!paused_) time_.unpaused_time += dt;
  // While paused, time_.time stands still, and physics and timed destruction with it;
  // unscaled_time goes on.
  time_.delta_time = paused_ ? 0.0f : dt * time_.time_scale;
  time_.time += time_.delta_time;
  ++time_.frame_count;

  // 1. input
  input_.begin_frame(dt);
  for (auto& s : services_) s->sample_input(*this);
  input_.end_sampling();
  for (auto& s : services_) s->after_input(*this);
  clock.mark(profile_.input);

  // 2. set-up of behaviours enabled since the last frame
  run_starts();
  clock.mark(profile_.starts);

  // 3. physics steps
  fixed_accumulator_ += time_.delta_time;
  const double step = time_.fixed_delta_time;
  // With a step of 0.02, a frame of 0.05 runs two steps and leaves 0.01 for the next frame. The
  // 1e-9 lets a sum that rounding left just short of a step count as whole.
  while (fixed_accumulator_ + 1e-9 >= step) {
    fixed_accumulator_ -= step;
    float frame_dt = time_.delta_time;
    time_.in_fixed_step = true;
    // Code called in a physics step reads the fixed step as delta_time; the frame's own value is
    // put back afterwards.
    time_.delta_time = time_.fixed_delta_time;
    time_.fixed_time += step;
    run_list(kFixed);
    for (auto& s : services_) s->physics_step(*this, time_.fixed_delta_time);
    time_.in_fixed_step = false;
    time_.delta_time = frame_dt;
  }
  clock.mark(profile_.physics);

  // 4. every-frame calls, 5. routines, 6. animation, 7. late calls
  run_list(kUpdate);
  clock.mark(profile_.update);
  routines_->resume_frame();
  clock.mark(profile_.routines);
  if (!paused_) {
    for (auto& s : services_) s->animation_update(*this);
  }
  clock.mark(profile_.animation);
  run_list(kLate);
  clock.mark(profile_.late);

  // 8. drawing, end-of-frame routines, timed destruction, settings
  for (auto& s : services_) s->draw(*this);
  clock.mark(profile_.draw);
  routines_->resume_end_of_frame();
  run_timed_destructions();
  for (auto& s : services_) s->end_of_frame(*this);
  if (settings_->dirty()) settings_->flush();
  // Comes after the callbacks of the frame, so none of them meets an object whose memory is
  // already gone.
  free_destroyed();
  clock.mark(profile_.end);

  if (scene_change_pending_) {
    // Cleared before the change, so a load_scene() made while the new scene wakes stays pending
    // for the next frame.
    scene_change_pending_ = false;
    change_scene(std::move(pending_scene_));
  }
}

void World::change_scene(std::string name) {
  // Without a loader the request is dropped and the current scene goes on.
  if (!scene_loader) return;
  // The new scene is built beside the old one, which is hidden from path look-ups so that the
  // new scene's references find its own objects; nothing of it wakes until the old scene is gone.
  // A scene that fails to load leaves the current one playing.
  std::vector<GameObject*> old_roots;
  old_roots.swap(roots_);
  begin_loading();
  try {
    scene_loader(*this, name);
  } catch (const std::exception& e) {
    // Whatever the loader built before it failed is set aside, so that the old roots are back in
    // place before it is destroyed.
    std::vector<GameObject*> discarded = std::move(roots_);
    roots_ = std::move(old_roots);
    for (GameObject* r : discarded) destroy(*r);
    // Balances begin_loading(). It must come before free_destroyed(), because the pending list
    // still points to the discarded objects, which are skipped as destroyed.
    activate_new_objects();
    free_destroyed();
    log_error("cannot change to the scene \"" + name + "\": " + e.what() +
              "; the current scene goes on");
    return;
  }
  // The new roots are held apart while clear_scene() takes down everything in roots_, which is
  // then the old scene alone.
  std::vector<GameObject*> new_roots = std::move(roots_);
  roots_ = std::move(old_roots);
  clear_scene();
  free_destroyed();
  if (restart_clock_) {
    // Physics steps fall in the same frames, and the new scene's timers and its uses of the time
    // see the same numbers, as in a run that started with it.
    time_.time = time_.unscaled_time = time_.unpaused_time = time_.fixed_time = 0;
    time_.frame_count = 0;
    fixed_accumulator_ = 0;
  }
  // The roots go back before activation, so that path look-ups from awake() find the new scene.
  roots_ = std::move(new_roots);
  activate_new_objects();
  scene_name_ = std::move(name);
  // Tells the next step() to cap its time, since that time includes the load.
  scene_changed_ = true;
  // The new scene starts unpaused, whatever state the old one was in.
  paused_ = pause_asked_ = false;
}

}  // namespace fr
