// Reads the keyboard and gamepad bindings of the virtual input from the "input" section of
// assets/project.json.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "platform/input.h"

namespace fr {

// Defines every axis and button of the section on `in`:
//   {"axes": {NAME: {"positive": [KEY...], "negative": [KEY...], "gamepad": AXIS,
//                    "invert_gamepad": bool, "sensitivity": number >= 0}},
//    "buttons": {NAME: {"keys": [KEY...], "gamepad": [BUTTON...]}}}
// Every field is optional. An unknown field, a value of the wrong type, an unknown key or gamepad
// name, or a binding of the built-in "Mouse X"/"Mouse Y" throws std::runtime_error naming `file`
// and the field (e.g. "assets/project.json: input.axes.Horizontal.positive[1]: ...").
void load_input_bindings(const nlohmann::json& input, Input& in, const std::string& file);

}  // namespace fr
