// Buttons call declared behaviour methods by name when a pointer goes down and comes up on them.
#include <gtest/gtest.h>

#include <string>

#include "engine/scene_io/load_error.h"
#include "platform/scene.h"
#include "tests/engine/ui/ui_fixture.h"

namespace fr::test {
namespace {

// Each method leaves its mark in a field of its own, so a test can tell which one ran and with
// what argument.
struct ClickTarget : Behaviour {
  int total = 0;
  int pings = 0;
  float last_float = 0;
  bool last_bool = false;
  std::string said;

  void Add(int n) { total += n; }
  void Ping() { ++pings; }
  void SetFloat(float v) { last_float = v; }
  void SetBool(bool v) { last_bool = v; }
  void Say(const std::string& s) { said = s; }

  static void declare(Fields<ClickTarget>& f) {
    f.method("Add", &ClickTarget::Add)
        .method("Ping", &ClickTarget::Ping)
        .method("SetFloat", &ClickTarget::SetFloat)
        .method("SetBool", &ClickTarget::SetBool)
        .method("Say", &ClickTarget::Say);
  }
};

class ButtonTest : public UiTest {
 protected:
  ButtonTest() {
    // The fixture is built anew for each test, but a function-local static is initialised once per
    // process, so the type is registered a single time.
    static const bool registered = [] {
      register_type<ClickTarget>("UiTestClickTarget");
      return true;
    }();
    (void)registered;
  }

  // A canvas with a 200 x 100 button in the middle that adds `argument` to the receiver.
  void load_button(const std::string& argument = "3", const std::string& method = "Add") {
    // The raw string is closed and reopened around method and argument. Both are pasted in
    // unescaped, so a quote or backslash in either would break the JSON. The argument is a JSON
    // string even when it holds a number.
    w.load(R"({"objects": [
      {"name": "Receiver", "components": [{"type": "UiTestClickTarget"}]},
      {"name": "Menu", "components": [{"type": "Canvas"}, {"type": "CanvasGroup"}], "children": [
        {"name": "Start", "components": [
          {"type": "UiRect", "sizeDelta": [200, 100]},
          {"type": "Image", "color": [0.2, 0.2, 0.2, 1]},
          {"type": "Button", "onClick": [{"target": "Receiver", "component": "UiTestClickTarget",
                                          "method": ")" +
           method + R"(", "argument": ")" + argument + R"("}]}]}]}]})");
    receiver = w->find("Receiver")->get_component<ClickTarget>();
    menu = w->find("Menu");
  }

  // Press and release go into two separate frames, so the UI sees the pointer down at one place
  // and up at another.
  void mouse_click(Vec2 down, Vec2 up) {
    frame([=](Input& in) {
      in.set_mouse_position(down);
      in.set_mouse_button(0, true);
    });
    frame([=](Input& in) {
      in.set_mouse_position(up);
      in.set_mouse_button(0, false);
    });
  }

  ClickTarget* receiver = nullptr;
  GameObject* menu = nullptr;
  const Vec2 on{960, 540};
  // 160 above the centre, while the button reaches only 50 up from it.
  const Vec2 off{960, 700};
};

TEST_F(ButtonTest, AClickCallsTheBoundMethodOnce) {
  load_button();
  mouse_click(on, on);
  EXPECT_EQ(receiver->total, 3);
  // Idle frames after the release must not repeat the call.
  frame();
  frame();
  EXPECT_EQ(receiver->total, 3);

  // A finger's tap does the same.
  frame([&](Input& in) { in.touch_event(2, TouchPhase::began, on); });
  EXPECT_EQ(receiver->total, 3);  // nothing until the finger comes up
  frame([&](Input& in) { in.touch_event(2, TouchPhase::ended, on); });
  EXPECT_EQ(receiver->total, 6);
}

TEST_F(ButtonTest, ThePointerMustGoDownAndComeUpOnTheButton) {
  load_button();
  mouse_click(on, off);
  mouse_click(off, on);
  EXPECT_EQ(receiver->total, 0);
  // A cancelled touch is no click either.
  frame([&](Input& in) { in.touch_event(1, TouchPhase::began, on); });
  frame([&](Input& in) { in.touch_event(1, TouchPhase::canceled, on); });
  EXPECT_EQ(receiver->total, 0);
}

TEST_F(ButtonTest, PassiveGroupsAndSwitchedOffButtonsDoNotClick) {
  load_button();
  CanvasGroup* group = menu->get_component<CanvasGroup>();
  Button* button = w->find_path("Menu/Start")->get_component<Button>();

  // Each of the three flags is switched off alone, with the others on, so each has to stop the
  // click by itself.
  group->interactable = false;
  mouse_click(on, on);
  group->interactable = true;
  button->interactable = false;
  mouse_click(on, on);
  button->interactable = true;
  group->blocks_raycasts = false;
  mouse_click(on, on);
  EXPECT_EQ(receiver->total, 0);

  group->blocks_raycasts = true;
  // The same click with all flags back on shows that the zero above came from the flags and not
  // from a scene that cannot be clicked.
  mouse_click(on, on);
  EXPECT_EQ(receiver->total, 3);
}

TEST_F(ButtonTest, AnOverlayThatDoesNotBlockLetsTheClickThrough) {
  load_button();
  // Anchors from 0 to 1 with no size of their own stretch the overlay over the whole canvas.
  GameObject& overlay = element("Overlay", nullptr, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  overlay.add_component<Image>().color = {0, 0, 0, 0};
  CanvasGroup& g = overlay.add_component<CanvasGroup>();
  // The overlay is on the test canvas; put it over the menu's canvas.
  canvas->get_component<Canvas>()->sort_order = 10;

  // The overlay's picture has alpha 0 and still swallows the click: blocking depends on the
  // group's flag, not on what can be seen.
  g.blocks_raycasts = true;
  mouse_click(on, on);
  EXPECT_EQ(receiver->total, 0);
  g.blocks_raycasts = false;
  mouse_click(on, on);
  EXPECT_EQ(receiver->total, 3);
}

TEST_F(ButtonTest, ArgumentsAreConvertedToWhatTheMethodTakes) {
  struct Case {
    const char* method;
    const char* argument;
    bool ok;
  };
  // Conversion is strict: "2.5" is refused for an int rather than cut to 2, "nan" is refused
  // although a float could hold it, and "yes" is no bool.
  const Case cases[] = {
      {"Add", "3", true},           {"Add", "-2", true},       {"Add", "2.5", false},
      {"Add", "", false},           {"SetFloat", "0.5", true}, {"SetFloat", "x", false},
      {"SetFloat", "nan", false},   {"SetBool", "true", true}, {"SetBool", "yes", false},
      {"Say", "hello world", true}, {"Say", "", true},         {"Ping", "", true},
      {"Ping", "1", false},         {"Missing", "", false},
  };
  GameObject& r = w->create_object("Receiver");
  ClickTarget& target = r.add_component<ClickTarget>();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + "(" + c.argument + ")");
    // check() returns a message that is empty when the binding fits, so emptiness is compared with
    // ok and the message is printed on a mismatch.
    UiCall call{&r, "UiTestClickTarget", c.method, c.argument};
    EXPECT_EQ(call.check().empty(), c.ok) << call.check();
  }
  invoke(UiEvent{{&r, "UiTestClickTarget", "SetFloat", "0.5"},
                 {&r, "UiTestClickTarget", "SetBool", "true"},
                 {&r, "UiTestClickTarget", "Say", "hello world"},
                 {&r, "UiTestClickTarget", "Ping", ""}});
  EXPECT_FLOAT_EQ(target.last_float, 0.5f);
  EXPECT_TRUE(target.last_bool);
  EXPECT_EQ(target.said, "hello world");
  // Exactly one: the loop above also checked a valid Ping binding, and checking must not call the
  // method.
  EXPECT_EQ(target.pings, 1);

  // A call whose target went away does nothing.
  UiCall gone{&r, "UiTestClickTarget", "Ping", ""};
  w->destroy(r);
  gone.invoke();
  // invoke() passes over the lost target in silence; check() still reports it.
  EXPECT_NE(gone.check(), "");
}

TEST_F(ButtonTest, ABadBindingIsALoadErrorThatSaysWhatIsWrong) {
  struct Case {
    const char* method;
    const char* argument;
    const char* message;
  };
  const Case cases[] = {
      {"Nope", "", "has no method \"Nope\""},
      {"Add", "many", "takes an int, not \"many\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    try {
      load_button(c.argument, c.method);
      // Reached only if nothing was thrown. Without it, a bad binding that loads would let the
      // test pass.
      ADD_FAILURE() << "loaded";
    } catch (const LoadError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      // The error must also give the path of the button's object, so that a scene's author can
      // find the binding.
      EXPECT_NE(std::string(e.what()).find("Menu/Start"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace fr::test
