// A world with the UI service on a 1920 x 1080 screen (scale 1) and helpers that build canvases
// and elements in code and feed pointers frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/ui/install.h"
#include "platform/input.h"
#include "platform/ui.h"
#include "platform/world.h"
#include "tests/support/test_world.h"

namespace fr::test {

struct RectLayout {
  Vec2 anchor_min{0.5f, 0.5f};
  Vec2 anchor_max{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 position{0, 0};
  Vec2 size{100, 100};
};

class UiTest : public ::testing::Test {
 protected:
  UiTest() {
    ui = &w->ui();
    w->input().set_screen_size({1920, 1080});
    canvas = &w->create_object("Canvas");
    canvas->add_component<Canvas>();
  }

  GameObject& element(const std::string& name, GameObject* parent, const RectLayout& rect = {}) {
    GameObject& o = w->create_object(name, &(parent ? parent : canvas)->transform());
    UiRect& r = o.add_component<UiRect>();
    r.anchor_min = rect.anchor_min;
    r.anchor_max = rect.anchor_max;
    r.pivot = rect.pivot;
    r.anchored_position = rect.position;
    r.size_delta = rect.size;
    return o;
  }
  Image& image(const std::string& name, GameObject* parent, const RectLayout& rect = {}) {
    return element(name, parent, rect).add_component<Image>();
  }

  // One frame with this input fed at its start.
  void frame(std::function<void(Input&)> feed = {}) {
    if (feed) w.feed(std::move(feed));
    w.step();
  }
  std::vector<GameObject*> under(Vec2 p) {
    std::vector<GameObject*> out;
    ui->raycast(p, out);
    return out;
  }

  TestWorld w;
  Ui* ui = nullptr;
  GameObject* canvas = nullptr;
};

}  // namespace fr::test
