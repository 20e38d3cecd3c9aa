// The backend of headless runs and tests: the frame is planned exactly as with a window (so
// batching and culling behave the same), then nothing is drawn.
#pragma once

#include "engine/render/render_service.h"
#include "platform/input.h"

namespace fr {

// Its pretend screen is the one the virtual input reports, so a scripted resize or rotation
// changes the resolution as a window's would.
class NullRenderer : public RenderService {
 public:
  explicit NullRenderer(const Input& input) : input_(input) { set_plans_frames(false); }
  bool headless() const override { return true; }
  bool save_screenshot(const std::string& path) override;

 protected:
  Resolution surface_size() const override;
  PassDrawCalls submit(World&, FramePlan& plan) override { return plan.scene_draw_calls(); }

 private:
  const Input& input_;
};

}  // namespace fr
