// The eight emotes of the emote wheel: the name and description the wheel shows and the player's
// animation state each one plays. The index is the wheel sector and the highlight's position.
#pragma once

#include <array>
#include <string_view>

namespace game {

struct Emote {
  std::string_view header;
  std::string_view description;
  std::string_view state;
};

inline constexpr int kEmoteCount = 8;
// The value of the selected emote when none is selected.
inline constexpr int kNoEmote = 8;

inline constexpr std::array<Emote, kEmoteCount> kEmotes{{
    {"Greet", "Greet people around you", "Greet_1"},
    {"Flirt", "Act in a flirtatious fashion", "Flirt_1"},
    {"Cheer", "Show cheerfulness", "Cheer_1"},
    {"Dance", "Perform some dance moves", "Rapping_1"},
    {"Insult", "Insult people in your surroundings", "Insult_1"},
    {"Pacify", "Try to calm down people in the vicinity", "Pacify_1"},
    {"Laugh", "Laugh out loud", "Laugh_1"},
    // Mocking plays the laugh.
    {"Mock", "Mock people nearby", "Laugh_1"},
}};

}  // namespace game
