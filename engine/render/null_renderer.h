// The backend of headless runs and tests: the frame is planned exactly as with a window (so
// batching and culling behave the same), then nothing is drawn.
#pragma once

#include "engine/render/render_service.h"

namespace fr {

class NullRenderer : public RenderService {
 public:
  explicit NullRenderer(Resolution screen) : screen_(screen) { set_plans_frames(false); }
  bool headless() const override { return true; }
  bool save_screenshot(const std::string& path) override;

 protected:
  Resolution surface_size() const override { return screen_; }
  PassDrawCalls submit(World&, FramePlan& plan) override { return plan.scene_draw_calls(); }

 private:
  Resolution screen_;
};

}  // namespace fr
