// Numbers from text as std::from_chars reads them: the whole text, no spaces, no '+', no locale.
// Emscripten's C++ library has no floating-point from_chars, so there strtod reads the same
// texts.
#pragma once

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>
#include <type_traits>

namespace fr {

// The whole text as a floating-point number, through strtod.
template <class T>
bool parse_floating_with_strtod(const std::string& s, T& out) {
  const size_t sign = !s.empty() && s[0] == '-' ? 1 : 0;
  if (s.size() <= sign) return false;
  const char first = s[sign];
  const bool hex = first == '0' && s.size() > sign + 1 && (s[sign + 1] | 0x20) == 'x';
  const bool starts_well = first == '.' || (first >= '0' && first <= '9') ||
                           (first | 0x20) == 'i' || (first | 0x20) == 'n';
  if (hex || !starts_well) return false;
  errno = 0;
  char* stop = nullptr;
  const double v = std::strtod(s.c_str(), &stop);
  if (stop != s.data() + s.size() || errno == ERANGE) return false;
  out = static_cast<T>(v);
  return true;
}

template <class T>
bool parse_number(const std::string& s, T& out) {
#ifdef __EMSCRIPTEN__
  if constexpr (std::is_floating_point_v<T>) {
    return parse_floating_with_strtod(s, out);
  } else
#endif
  {
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && ptr == end;
  }
}

}  // namespace fr
