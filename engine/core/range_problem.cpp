// The range checks that components' validate() share.
#include <cstdio>

#include "platform/scene.h"

namespace fr {

namespace {

// "%g" keeps six significant digits and drops trailing zeros, so 0.5f prints as 0.5 and 1.0f as 1.
std::string number_text(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
  return text;
}

// The test accepts what lies inside the range instead of rejecting what lies outside, so a NaN,
// which fails both comparisons, is reported too. The message shows all the parts: (0.5, 2) checked
// as size against 0 and 1 gives "size must lie in 0..1, got [0.5, 2]".
std::string parts_problem(std::string_view name, const float* parts, int n, float min, float max) {
  for (int i = 0; i < n; ++i) {
    if (parts[i] >= min && parts[i] <= max) continue;
    std::string got = n == 1 ? number_text(parts[0]) : "[";
    for (int j = 0; n > 1 && j < n; ++j)
      got += (j ? ", " : "") + number_text(parts[j]);
    if (n > 1) got += "]";
    return std::string(name) + " must lie in " + number_text(min) + ".." + number_text(max) +
           ", got " + got;
  }
  return {};
}

}  // namespace

std::string range_problem(std::string_view name, float value, float min, float max) {
  return parts_problem(name, &value, 1, min, max);
}

std::string range_problem(std::string_view name, Vec2 value, float min, float max) {
  return parts_problem(name, &value[0], 2, min, max);
}

std::string range_problem(std::string_view name, Vec3 value, float min, float max) {
  return parts_problem(name, &value[0], 3, min, max);
}

// The texts are all built before the call; their order decides which one is returned.
std::string first_problem(std::initializer_list<std::string> problems) {
  for (const std::string& p : problems)
    if (!p.empty()) return p;
  return {};
}

}  // namespace fr
