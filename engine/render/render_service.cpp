#include "engine/render/render_service.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

namespace fr {

Resolution Renderer::drawn_resolution() const {
  const Resolution full = resolution();
  const int tenths = static_cast<int>(std::lround(dynamic_scale_ * 10));
  const auto side = [&](int pixels) { return std::max(pixels * tenths / 10, 16); };
  return {side(full.width), side(full.height)};
}

namespace {

// One side of the window at the render scale. The small allowance keeps a share that float
// cannot hold exactly (0.7) from truncating 1280 * 0.7 to 895.
int scaled_side(int side, float scale) {
  const double drawn = std::floor(static_cast<double>(side) * static_cast<double>(scale) + 1e-3);
  return static_cast<int>(std::clamp(drawn, 16.0, 8192.0));
}

// CPU time of the calling thread alone, so time spent waiting is left out, unlike in wall_ms.
double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

}  // namespace

Resolution RenderService::resolution() const {
  const Resolution s = surface_size();
  return {scaled_side(s.width, render_scale_), scaled_side(s.height, render_scale_)};
}

void RenderService::draw(World& world) {
  // The frame time is the whole frame's, drawing included, as the player sees it. Unpaced, the
  // frames are held to a display's 60 a second.
  const int rate = quality_.target_frame_rate > 0 ? quality_.target_frame_rate : 60;
  governor_.frame(world.time().unscaled_delta_time, dynamic_resolution ? rate : 0);
  dynamic_scale_ = governor_.scale();
  if (!plans_frames_) return;
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const double cpu_start = thread_cpu_ms();
  planner_.build(world, registry_, quality_, drawn_resolution(), plan_);
  const auto planned = Clock::now();
  const PassDrawCalls calls = submit(world, plan_);
  const auto end = Clock::now();
  stats_.draw_calls = calls.total();
  stats_.passes = calls;
  stats_.instances = plan_.scene_instances();
  stats_.cameras = static_cast<int>(plan_.view_count);
  stats_.plan_ms = std::chrono::duration<double, std::milli>(planned - start).count();
  stats_.cpu_ms = thread_cpu_ms() - cpu_start;
  stats_.wall_ms = std::chrono::duration<double, std::milli>(end - start).count();
}

// Components already registered are passed over by the registry, so calling this again adds no
// duplicates.
void RenderService::adopt_existing(World& world) {
  for (Camera* c : world.find_components<Camera>()) {
    if (c->active_and_enabled()) registry_.add(*c);
  }
  for (Light* l : world.find_components<Light>()) {
    if (l->active_and_enabled()) registry_.add(*l);
  }
  for (MeshRenderer* r : world.find_components<MeshRenderer>()) {
    if (r->active_and_enabled()) registry_.add(*r);
  }
  for (ParticleSystem* p : world.find_components<ParticleSystem>()) {
    if (p->active_and_enabled()) registry_.add(*p);
  }
}

}  // namespace fr
