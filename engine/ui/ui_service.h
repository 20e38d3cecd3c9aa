// The UI service: lays the canvases out, hands pointers to the on-screen controls in the input
// step of the frame, answers hit tests and fills the renderer's draw list.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_layout.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace fr {

class UiService : public Service, public Ui, public UiDrawListSource {
 public:
  explicit UiService(World& world) : world_(world) {}

  // One laid-out element of this moment, in drawing order (back to front).
  struct Node {
    GameObject* object = nullptr;
    UiFrame frame;
    float alpha = 1;  // groups' alphas multiplied down
    bool interactable = true;
    bool blocks = true;  // no group above switched raycasts off
    bool hit_target = false;
    const Image* image = nullptr;
    const Text* text = nullptr;
  };

  // Ui
  Vec2 screen_size() const override { return world_.input().screen_size(); }
  float scale(const GameObject* object = nullptr) const override;
  void raycast(Vec2 screen, std::vector<GameObject*>& out) override;
  bool is_pointer_over_ui() override;
  bool owns_touch(int touch_id) const override;
  bool owns_mouse() const override { return owns_touch(Joystick::kMousePointer); }

  // Service
  void after_input(World& world) override;
  void draw(World& world) override;

  // UiDrawListSource
  const UiDrawList* ui_draw_list() const override { return &list_; }

  void add_canvas(Canvas& canvas);
  void remove_canvas(Canvas& canvas);
  // Whether a touch button of that name is held by some pointer.
  bool button_held(const std::string& name) const;
  // Lays everything out now and returns the elements.
  const std::vector<Node>& layout();

 private:
  struct Grab {
    int pointer;
    Ref<Component> control;
  };

  void visit(GameObject& object, const UiFrame& frame, float alpha, bool interactable, bool blocks);
  void hits(Vec2 screen, std::vector<GameObject*>& out) const;
  Component* control_at(Vec2 screen);
  bool usable(const Component& control) const;
  void press(int pointer, Vec2 screen);
  void drag(Grab& g, Vec2 screen);
  void release(size_t grab_index, const Vec2* screen);
  Grab* grab_of(int pointer);
  void fill_draw_list();
  // The outline bands of an image, over its fill.
  void add_outline(const Node& n, const Image& img);

  World& world_;
  std::vector<Canvas*> canvases_;
  std::vector<Canvas*> sorted_;
  std::vector<Node> nodes_;
  std::vector<GameObject*> scratch_hits_;
  std::vector<Grab> grabs_;
  UiDrawList list_;
};

// The world's UI service, or null.
UiService* ui_service(World& world);
const UiService* ui_service(const World& world);

}  // namespace fr
