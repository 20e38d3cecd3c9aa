// The running game: the scene's objects, the clock, the frame and the services behind the
// platform headers. One World is one game; tests make as many as they like.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app.h"
#include "platform/input.h"
#include "platform/math.h"
#include "platform/scene.h"
#include "platform/settings.h"

namespace fr {

class Physics;
class Animation;
class Renderer;
class Audio;
class Ui;
class Routines;
struct TemplateData;

// The clock. Inside a physics step, delta_time is the physics step length.
struct Time {
  double time = 0;           // game (scaled) seconds since the start
  double unscaled_time = 0;  // real seconds since the start
  double unpaused_time = 0;  // real seconds of play: it stands while the world is paused
  float delta_time = 0;      // scaled duration of this frame
  float unscaled_delta_time = 0;
  float time_scale = 1;
  float fixed_delta_time = 0.02f;
  float maximum_delta_time = 0.333f;
  double fixed_time = 0;  // game time of the last physics step
  uint64_t frame_count = 0;
  bool in_fixed_step = false;
};

// Where the last frame's time went, in microseconds of wall time, when World::profile_frames is
// on (benchmarks): one figure per step of the frame.
struct FrameProfile {
  double input = 0, starts = 0, physics = 0, update = 0, routines = 0, animation = 0, late = 0,
         draw = 0, end = 0;
  double total() const {
    return input + starts + physics + update + routines + animation + late + draw + end;
  }
  // Sums frames, for a mean over a run.
  FrameProfile& operator+=(const FrameProfile& p) {
    input += p.input, starts += p.starts, physics += p.physics, update += p.update;
    routines += p.routines, animation += p.animation, late += p.late, draw += p.draw;
    end += p.end;
    return *this;
  }
};

// A stored scene object (JSON) that can be copied into the scene.
class Template {
 public:
  explicit Template(std::shared_ptr<const TemplateData> data) : data_(std::move(data)) {}
  const std::string& path() const;
  const TemplateData& data() const { return *data_; }

 private:
  std::shared_ptr<const TemplateData> data_;
};
template <>
struct AssetKind<Template> {
  static constexpr std::string_view name = "template";
};

// An engine service: the frame calls it at its fixed points.
class Service {
 public:
  virtual ~Service() = default;
  virtual void sample_input(World&) {}           // step 1, before the input is sampled
  virtual void after_input(World&) {}            // step 1, after (on-screen controls)
  virtual void physics_step(World&, float) {}    // step 3, after the physics-step calls
  virtual void animation_update(World&) {}       // step 6
  virtual void draw(World&) {}                   // step 8
  virtual void end_of_frame(World&) {}           // step 8, after end-of-frame routines
  virtual void object_destroyed(GameObject&) {}  // before its components go
  virtual void scene_unloaded(World&) {}         // after every object of a scene went
};

// Layer and tag names of the project (assets/project.json).
struct ProjectLayers {
  std::string names[32];
  int ignore_raycast = 2;
  int find(std::string_view name) const;  // -1 when unknown
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Services.
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Input& input() { return input_; }
  Settings& settings() { return *settings_; }
  App& app() { return app_; }
  Random& random() { return random_; }
  Routines& routines() { return *routines_; }
  Physics& physics() { return *physics_; }
  Animation& animation() { return *animation_; }
  Renderer& renderer() { return *renderer_; }
  Audio& audio() { return *audio_; }
  Ui& ui() { return *ui_; }
  bool has_physics() const { return physics_ != nullptr; }
  bool has_animation() const { return animation_ != nullptr; }
  bool has_renderer() const { return renderer_ != nullptr; }
  bool has_audio() const { return audio_ != nullptr; }
  bool has_ui() const { return ui_ != nullptr; }
  // The on-screen touch controls are wanted on a phone, and on a desktop once a touch arrives.
  bool touch_controls_wanted() const { return app_.is_mobile() || input_.touch_seen(); }

  // Installing services (engine side). The world owns what it is given.
  void add_service(std::unique_ptr<Service> service);
  void set_physics(Physics* p) { physics_ = p; }
  void set_animation(Animation* a) { animation_ = a; }
  void set_renderer(Renderer* r) { renderer_ = r; }
  void set_audio(Audio* a) { audio_ = a; }
  void set_ui(Ui* u) { ui_ = u; }
  // Replaces the settings store and hands back the one it replaced.
  std::unique_ptr<Settings> set_settings(std::unique_ptr<Settings> settings);
  template <class S>
  S* find_service() const {
    for (const auto& s : services_) {
      if (auto* p = dynamic_cast<S*>(s.get())) return p;
    }
    return nullptr;
  }

  ProjectLayers& layers() { return layers_; }
  const ProjectLayers& layers() const { return layers_; }
  int layer(std::string_view name) const { return layers_.find(name); }  // -1 when unknown
  std::string layer_name(int layer) const;
  LayerMask mask(std::initializer_list<std::string_view> names) const;
  LayerMask default_raycast_mask() const;
  std::vector<std::string>& tags() { return tags_; }

  // Objects.
  GameObject& create_object(std::string name, Transform* parent = nullptr);
  GameObject& instantiate(const Template& t, Transform* parent = nullptr);
  GameObject& instantiate(const Template& t, Vec3 position, Quat rotation,
                          Transform* parent = nullptr);
  // Now (delay <= 0: handles go null at once, memory is freed at the end of the frame) or after
  // delay game seconds. Destroys the children too and ends their routines.
  void destroy(GameObject& object, float delay = 0);
  void destroy(Component& component);
  // First active object with that name / tag; all active objects with that tag.
  GameObject* find(std::string_view name) const;
  GameObject* find_with_tag(std::string_view tag) const;
  std::vector<GameObject*> find_all_with_tag(std::string_view tag) const;
  // An object by path from the root (names joined with '/'), active or not.
  GameObject* find_path(std::string_view path) const;
  template <class T>
  T* find_component() const;
  template <class T>
  std::vector<T*> find_components() const;
  const std::vector<GameObject*>& roots() const { return roots_; }
  size_t object_count() const { return objects_.size() - destroyed_in_list_; }

  // The main camera: the first active object tagged "MainCamera".
  GameObject* main_camera() const { return find_with_tag("MainCamera"); }

  // Scenes. load_scene replaces the current scene at the end of the frame. With
  // SceneClock::restarts the new scene starts on the clock of a fresh run (game, real and physics
  // time and the frame count from zero), so it plays as a run of that scene alone would: the
  // attract mode plays the tour as it was recorded, whatever the menu did before.
  enum class SceneClock : uint8_t { goes_on, restarts };
  void load_scene(std::string name, SceneClock clock = SceneClock::goes_on);
  const std::string& scene_name() const { return scene_name_; }
  // Whether the last frame ended by replacing the scene.
  bool scene_changed() const { return scene_changed_; }
  void set_scene_name(std::string name) { scene_name_ = std::move(name); }
  // Loads a scene by name now (used at start-up and at the end of a frame). Set by the engine.
  // At the end of a frame a scene that fails to load is logged and the current scene stays.
  std::function<void(World&, const std::string&)> scene_loader;
  // Whether a scene of that name exists (for checking names in scene data). Set by the engine.
  std::function<bool(const World&, const std::string&)> scene_exists;
  bool has_scene(const std::string& name) const;
  std::string asset_root;  // folder that holds assets/ contents

  // Assets by kind and path ("template", "templates/player.json"); loaders are registered by
  // services. The world keeps every loaded asset until it goes.
  void* asset(std::string_view kind, const std::string& path);
  using AssetLoader = std::function<std::shared_ptr<void>(World&, const std::string& path)>;
  void register_asset_loader(std::string kind, AssetLoader loader);
  bool has_asset_loader(std::string_view kind) const;
  void adopt_asset(std::string kind, std::string path, std::shared_ptr<void> asset);
  // The path an asset was loaded from, or null for assets made in code.
  const std::string* asset_path(const void* asset) const;

  // One frame with the given real frame time (capped at time().maximum_delta_time).
  void step(float unscaled_dt);
  // Paused, game time stands: the frame's scaled time is 0, no physics step or animation update
  // runs, and only behaviours that run while paused are called and resumed. Input, the UI,
  // drawing and unscaled time go on. A change takes effect from the next frame, so the frame
  // that asks for it (a key that pauses, the tap that resumes) plays out as it began. A scene
  // change ends the pause.
  void set_paused(bool paused) { pause_asked_ = paused; }
  bool paused() const { return paused_; }  // this frame
  // Off by default: a played frame reads no clock for it.
  bool profile_frames = false;
  const FrameProfile& frame_profile() const { return profile_; }
  // Loaders create a batch of objects, set their fields, then wake and enable them together:
  // between begin_loading() and activate_new_objects() no component is woken.
  void begin_loading();
  void activate_new_objects();
  // Destroys every object now (scene change and shutdown).
  void clear_scene();

 private:
  friend class GameObject;
  friend class Component;
  friend class Behaviour;
  friend class Transform;

  void register_object(GameObject& o, Transform* parent);
  void object_moved(GameObject& o);
  void on_active_changed(GameObject& o);
  void refresh_component(Component& c);
  void enable_behaviour_lists(Behaviour& b, bool on);
  void run_starts();
  void run_list(int which);
  void compact_list(int which);
  void mark_destroyed(GameObject& o);
  void destroy_now(GameObject& o, bool detach);
  void mark_destroyed(Component& c);
  void free_destroyed();
  void run_timed_destructions();
  void change_scene(std::string name);

  Time time_;
  Input input_;
  App app_;
  Random random_;
  std::unique_ptr<Settings> settings_;
  std::unique_ptr<Routines> routines_;
  std::vector<std::unique_ptr<Service>> services_;
  Physics* physics_ = nullptr;
  Animation* animation_ = nullptr;
  Renderer* renderer_ = nullptr;
  Audio* audio_ = nullptr;
  Ui* ui_ = nullptr;
  ProjectLayers layers_;
  std::vector<std::string> tags_;

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<GameObject*> roots_;
  std::vector<GameObject*> pending_activation_;
  std::vector<Behaviour*> start_queue_;
  std::vector<Behaviour*> lists_[3];  // update, late, fixed; null entries are removed later
  bool list_dirty_[3] = {};
  std::vector<std::unique_ptr<GameObject>> graveyard_;
  std::vector<std::unique_ptr<Component>> component_graveyard_;
  struct TimedDestroy {
    double at;
    Ref<GameObject> object;
  };
  std::vector<TimedDestroy> timed_destroys_;
  std::vector<Ref<GameObject>> moved_;
  uint64_t transform_clock_ = 1;  // the last stamp a transform was given (see Transform)
  std::string scene_name_;
  std::string pending_scene_;
  bool scene_change_pending_ = false;
  bool restart_clock_ = false;  // the pending scene starts on a fresh clock
  bool scene_changed_ = false;  // the last frame ended with a scene change
  bool paused_ = false;
  bool pause_asked_ = false;
  int loading_ = 0;
  size_t destroyed_in_list_ = 0;  // destroyed objects still in objects_ until the frame ends
  double fixed_accumulator_ = 0;
  FrameProfile profile_;

  struct AssetEntry {
    std::string kind, path;
    std::shared_ptr<void> value;
  };
  std::vector<AssetEntry> assets_;
  std::vector<std::pair<std::string, AssetLoader>> asset_loaders_;

 public:
  // Objects whose transform moved since the last call (for services that mirror transforms).
  void take_moved(std::vector<Ref<GameObject>>& out);
};

template <class T>
T* World::find_component() const {
  for (const auto& o : objects_) {
    if (!o->active_in_hierarchy() || o->destroyed()) continue;
    if (T* c = o->get_component<T>()) return c;
  }
  return nullptr;
}

template <class T>
std::vector<T*> World::find_components() const {
  std::vector<T*> out;
  for (const auto& o : objects_) {
    if (!o->active_in_hierarchy() || o->destroyed()) continue;
    o->get_components<T>(out);
  }
  return out;
}

}  // namespace fr
