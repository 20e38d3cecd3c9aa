// The one place where numbers from data files become floats and integers. A value that does not
// fit its type (infinite, beyond a float's range, an integer outside the field's range) is a
// problem to report, never a silent infinity or a wrapped integer.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace fr {

// Empty when v is a number that fits a finite float; otherwise what is wrong with it.
std::string float_problem(const nlohmann::json& v);

// Empty when v is an integer within [min, max]; otherwise what is wrong with it.
std::string integer_problem(const nlohmann::json& v, int64_t min, int64_t max);

}  // namespace fr
