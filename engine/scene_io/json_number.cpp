/*
 * Range-checks a JSON number before a caller converts it, answering with an empty string or the
 * text of the problem.
 */
#include "engine/scene_io/json_number.h"

#include <cfloat>
#include <cmath>

#include "engine/scene_io/field_json.h"

namespace fr {

std::string float_problem(const nlohmann::json& v) {
  if (!v.is_number()) return "expected a number, got " + json_type_name(v);
  if (!v.is_number_float()) return {};
  const double d = v.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) {
    return "the number " + v.dump() + " does not fit a float";
  }
  return {};
}

std::string integer_problem(const nlohmann::json& v, int64_t min, int64_t max) {
  if (!v.is_number_integer()) return "expected an integer, got " + json_type_name(v);
  // A value stored unsigned is compared as uint64_t, so the sign of the limit is tested first:
  // with max -1 the cast alone would give 18446744073709551615, and no value would count as above.
  const bool above = v.is_number_unsigned()
                         ? max < 0 || v.get<uint64_t>() > static_cast<uint64_t>(max)
                         : v.get<int64_t>() > max;
  const bool below = v.is_number_unsigned()
                         ? min > 0 && v.get<uint64_t>() < static_cast<uint64_t>(min)
                         : v.get<int64_t>() < min;
  if (above || below) {
    return "the integer " + v.dump() + " is outside " + std::to_string(min) + ".." +
           std::to_string(max);
  }
  return {};
}

}  // namespace fr
