// A short hash of a name, so that per-frame look-ups by name compare one integer before the text.
#pragma once

#include <cstdint>
#include <string_view>

namespace fr::anim {

constexpr uint32_t name_hash(std::string_view s) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (char c : s) {
    h ^= static_cast<uint8_t>(c);
    h *= 16777619u;
  }
  return h;
}

}  // namespace fr::anim
