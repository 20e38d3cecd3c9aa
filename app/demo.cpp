#include "app/demo.h"

#include <stdexcept>

#include "platform/input.h"

namespace fr {
namespace {

// What a player does to end the demo: a key, a click, a touch or a button going down. Sticks, the
// mouse's movement and the window's size do not count.
bool ends_demo(const InputEvent& e) {
  using Kind = InputEvent::Kind;
  switch (e.kind) {
    case Kind::press:
    case Kind::hold:
    case Kind::key:
    case Kind::key_hold:
      return true;
    case Kind::mouse_button:
    case Kind::gamepad_button:
      return e.down;
    case Kind::touch:
      return e.phase == TouchPhase::began;
    default:
      return false;
  }
}

// The player's own choices that the tour plays with: the graphics settings and the vibration.
constexpr const char* kPlayersChoices[] = {"ResolutionX", "ResolutionY", "resolution", "bloom",
                                           "shadow",      "texture",     "fps",        "vibration"};

}  // namespace

DemoMode::DemoMode(World& w, nlohmann::json tour, const std::string& file, bool start_now)
    : world_(w),
      tour_(std::move(tour)),
      file_(file),
      run_(RecordedRun::parse(tour_, file)),
      pending_start_(start_now) {
  if (run_.frame_times.empty()) throw std::runtime_error(file + ": not a recorded tour");
  ScriptedInput::parse(tour_, w.input(), file);  // its names are checked now, not at the start
  w.input().set_listener([this](const InputEvent& e) {
    if (!feeding_ && ends_demo(e)) heard_ = true;
  });
}

DemoMode::~DemoMode() {
  world_.input().set_listener(nullptr);
  if (players_store_) world_.set_settings(std::move(players_store_));
}

std::optional<float> DemoMode::frame_time() const {
  if (!playing_ || frame_ >= run_.frame_times.size()) return std::nullopt;
  return run_.frame_times[frame_];
}

void DemoMode::start(World& w) {
  // The tour starts as it was recorded: the city without its intro, its seed at frame 1.
  skip_intro_ = w.app().skip_intro;
  w.app().skip_intro = run_.skip_intro.value_or(true);
  auto store = std::make_unique<Settings>();
  for (const char* key : kPlayersChoices) {
    if (w.settings().has(key)) store->set(key, w.settings().get(key));
  }
  for (const auto& [key, value] : run_.store.value_or(std::map<std::string, int>{})) {
    store->set(key, value);
  }
  store->flush();  // in memory: only marks the values as kept
  players_store_ = w.set_settings(std::move(store));
  // At the end of this frame, on a fresh clock: the next one is the tour's first.
  w.load_scene("city", World::SceneClock::restarts);
  script_ = ScriptedInput::parse(tour_, w.input(), file_);
  playing_ = true;
  frame_ = 0;
  time_ = 0;
}

void DemoMode::stop(World& w) {
  playing_ = false;
  script_.reset();
  w.app().skip_intro = skip_intro_;
  if (players_store_) w.set_settings(std::move(players_store_));
  Input& in = w.input();
  in.set_virtual_axis("Horizontal", 0);
  in.set_virtual_axis("Vertical", 0);
  w.load_scene("menu");
  idle_ = 0;
}

void DemoMode::sample_input(World& w) {
  const bool heard = heard_;
  heard_ = false;
  if (pending_start_) {
    pending_start_ = false;
    start(w);
    return;
  }
  if (!playing_) {
    idle_ = heard || w.scene_name() != "menu" ? 0 : idle_ + w.time().unscaled_delta_time;
    if (idle_ >= kIdleStart) start(w);
    return;
  }
  if (heard || frame_ >= run_.frame_times.size()) {
    stop(w);
    return;
  }
  time_ += run_.frame_times[frame_];
  ++frame_;
  if (frame_ == 1) {
    if (run_.seed) w.random().reseed(*run_.seed);
    if (GameObject* mark = w.find_path("/HUD/DemoLabel")) mark->set_active(true);
  }
  // The scene's frames and time count from its load; the tour's from its first frame.
  feeding_ = true;
  script_->apply(time_, frame_, w.input());
  feeding_ = false;
}

}  // namespace fr
