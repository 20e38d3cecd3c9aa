// The renderer service both backends share: the registry of drawing components, the quality
// settings, the resolution and the frame plan. A backend only submits the plan.
#pragma once

#include "engine/render/frame_plan.h"
#include "engine/render/render_registry.h"
#include "engine/render/resolution_governor.h"
#include "platform/render.h"
#include "platform/world.h"

namespace fr {

class RenderService : public Service, public Renderer {
 public:
  RenderService() = default;
  RenderRegistry& registry() { return registry_; }
  const FramePlan& last_plan() const { return plan_; }

  Resolution screen_size() const override { return surface_size(); }
  Resolution resolution() const override;
  const RenderStats& stats() const override { return stats_; }

  void draw(World& world) final;

  // Registers the drawing components that were enabled before the service existed.
  void adopt_existing(World& world);

  // Whether frames are planned at all. A backend that draws nothing skips the planning (culling,
  // batching, the shadow cascades: the larger part of a headless frame); tests of the planner
  // and its figures switch it back on.
  void set_plans_frames(bool on) { plans_frames_ = on; }

 protected:
  virtual Resolution surface_size() const = 0;
  // Draws the plan; returns the draw calls issued in each pass.
  virtual PassDrawCalls submit(World& world, FramePlan& plan) = 0;

 private:
  RenderRegistry registry_;
  FramePlanner planner_;
  bool plans_frames_ = true;
  FramePlan plan_;
  RenderStats stats_;
  ResolutionGovernor governor_;
};

}  // namespace fr
