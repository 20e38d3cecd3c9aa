// Loading the keyboard and gamepad bindings from the project file.
#include "engine/input/bindings.h"

#include <gtest/gtest.h>

#include "platform/files.h"

namespace fr {
namespace {

using nlohmann::json;

TEST(InputBindings, ProjectFileLoads) {
  const std::string file = std::string(FREERUN_SOURCE_DIR) + "/assets/project.json";
  const auto text = read_text_file(file);
  ASSERT_TRUE(text);
  Input in;
  // Only the "input" object is handed over; the file name goes along for use in error messages. A
  // project file without that object makes at() throw, which fails the test.
  load_input_bindings(json::parse(*text).at("input"), in, file);
  for (const char* axis : {"Horizontal", "Vertical", "EmoteX", "EmoteY"})
    EXPECT_TRUE(in.has_axis(axis)) << axis;
  for (const char* button : {"Jump", "Run", "Fight", "Drone", "Drone-Up", "Drone-Down"})
    EXPECT_TRUE(in.has_button(button)) << button;
}

TEST(InputBindings, FieldsReachTheInput) {
  const json input = json::parse(R"({
    "axes": {"Vertical": {"positive": ["W", "Up"], "negative": ["S"], "gamepad": "LeftY",
                          "invert_gamepad": true, "sensitivity": 5}},
    "buttons": {"Run": {"keys": ["LeftShift", "RightShift"], "gamepad": ["LeftShoulder"]}}
  })");
  Input in;
  load_input_bindings(input, in, "p.json");
  const AxisBinding* v = in.axis_binding("Vertical");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->positive_keys, (std::vector<std::string>{"W", "Up"}));
  EXPECT_EQ(v->negative_keys, std::vector<std::string>{"S"});
  EXPECT_EQ(v->gamepad_axis, "LeftY");
  EXPECT_TRUE(v->invert_gamepad);
  EXPECT_EQ(v->sensitivity, 5);
  const ButtonBinding* run = in.button_binding("Run");
  ASSERT_TRUE(run);
  EXPECT_EQ(run->gamepad_buttons, std::vector<std::string>{"LeftShoulder"});

  // The frame has to begin before the feeding, so that the key counts as going down in this frame.
  in.begin_frame(0.1f);
  // The second key of the list is used to show that every listed key works the button, not just
  // the first.
  in.set_key("RightShift", true);
  in.set_gamepad_axis("LeftY", 0.5f);
  EXPECT_TRUE(in.button_down("Run"));
  // No key of the axis is held, so the stick decides, and invert_gamepad turns its 0.5 into -0.5.
  EXPECT_EQ(in.axis_raw("Vertical"), -0.5f);
}

TEST(InputBindings, ErrorsNameTheFileAndField) {
  struct Case {
    const char* json;
    const char* message;
  };
  // The expected path follows the nesting of the JSON, with array positions counted from 0: the 3
  // in ["Space", 3] is reported as keys[1]. "Mouse X" is refused even with an empty body because
  // Input has that axis built in. Misspelt fields such as "key" are errors too, so a typing
  // mistake cannot pass silently.
  const Case cases[] = {
      {R"({"axes": {"H": {"positive": ["Dee"]}}})",
       "p.json: input.axes.H.positive[0]: unknown key"},
      {R"({"axes": {"H": {"positive": "D"}}})", "input.axes.H.positive: expected an array"},
      {R"({"axes": {"H": {"gamepad": "LeftZ"}}})", "input.axes.H.gamepad: unknown gamepad axis"},
      {R"({"axes": {"H": {"sensitivity": "3"}}})", "input.axes.H.sensitivity"},
      {R"({"axes": {"H": {"sensitivity": -1}}})", "input.axes.H.sensitivity"},
      {R"({"axes": {"H": {"invert_gamepad": 1}}})", "input.axes.H.invert_gamepad"},
      {R"({"axes": {"H": {"speed": 3}}})", "input.axes.H.speed: unknown field"},
      {R"({"axes": {"Mouse X": {}}})", "input.axes.Mouse X"},
      {R"({"axes": []})", "input.axes: expected an object"},
      {R"({"buttons": {"Jump": {"keys": ["Space", 3]}}})", "input.buttons.Jump.keys[1]"},
      {R"({"buttons": {"Jump": {"gamepad": ["Z"]}}})", "input.buttons.Jump.gamepad[0]: unknown"},
      {R"({"buttons": {"Jump": {"key": ["Space"]}}})", "input.buttons.Jump.key: unknown field"},
      {R"({"axis": {}})", "input.axis: unknown field"},
      {R"([])", "p.json: input: expected an object"},
  };
  for (const auto& c : cases) {
    // A fresh Input for each case keeps one case from leaving names behind for the next.
    Input in;
    try {
      load_input_bindings(json::parse(c.json), in, "p.json");
      // Reached only when loading did not throw; it records the failure and lets the remaining
      // cases run.
      ADD_FAILURE() << "no error for " << c.json;
    } catch (const std::runtime_error& e) {
      // Only std::runtime_error is caught. The JSON library's own exceptions are of another
      // family, so one that escapes the loader unwrapped ends the test as a failure.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.json << " gave: " << e.what();
    }
    EXPECT_TRUE(in.button_names().empty()) << "a bad file defines nothing";
  }
}

TEST(InputBindings, KeyNames) {
  for (const char* k :
       {"A", "Z", "Alpha0", "Alpha9", "Space", "LeftShift", "RightShift", "LeftControl", "Up",
        "Down", "Left", "Right", "Escape", "Return", "Tab", "Backspace", "F1", "F12"})
    EXPECT_TRUE(is_key_name(k)) << k;
  // Names are case-sensitive and exact: digits stop at Alpha9, function keys at F12, and Shift
  // needs its side.
  for (const char* k : {"a", "", "F13", "Alpha10", "Shift", "AA"})
    EXPECT_FALSE(is_key_name(k)) << k;
  EXPECT_TRUE(is_gamepad_axis_name("TriggerRight"));
  EXPECT_TRUE(is_gamepad_button_name("DPadLeft"));
  // LeftX names a stick axis, and axis names are not accepted as buttons.
  EXPECT_FALSE(is_gamepad_button_name("LeftX"));
}

}  // namespace
}  // namespace fr
