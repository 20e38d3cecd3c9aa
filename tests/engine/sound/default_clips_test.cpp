// The synthesised default clips: every one is in the sounds folder, is a valid WAV file of the
// expected length, is not silent, and the build's files are what a fresh synthesis gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/sound/default_clips.h"
#include "engine/sound/install.h"
#include "engine/sound/wav.h"
#include "tests/engine/temp_dir.h"

namespace fr {
namespace {

struct Expected {
  const char* name;
  double seconds;  // 0: anything from 1 to 1.2 s (the fence rattles vary)
  bool loop;
};

const Expected kClips[] = {
    {"footstep_concrete_1", 0.3, false},
    {"footstep_concrete_2", 0.3, false},
    {"footstep_concrete_3", 0.3, false},
    {"footsteps_concrete_loop", 1.4, true},
    {"footstep_metal_1", 0.4, false},
    {"footstep_metal_2", 0.4, false},
    {"footstep_metal_3", 0.4, false},
    {"footsteps_metal_loop", 1.4, true},
    {"footstep_wood_1", 0.3, false},
    {"footstep_wood_2", 0.3, false},
    {"footstep_wood_3", 0.3, false},
    {"footsteps_wood_loop", 1.4, true},
    {"footstep_prop_1", 0.3, false},
    {"footstep_prop_2", 0.3, false},
    {"footstep_prop_3", 0.3, false},
    {"footsteps_prop_loop", 1.4, true},
    {"breathing_loop", 3.2, true},
    {"fence_rattle_1", 0, false},
    {"fence_rattle_2", 0, false},
    {"fence_rattle_3", 0, false},
    {"drone_rotor_loop", 1.0, true},
    {"spray_hiss", 2.0, true},
    {"can_shake", 0.9, false},
    {"impact_thud_1", 0.5, false},
    {"impact_thud_2", 0.5, false},
    {"impact_thud_3", 0.5, false},
    {"land_1", 0.4, false},
    {"climb_grab_1", 0.45, false},
    {"crate_knock_1", 0.35, false},
    {"bin_clang_1", 0.9, false},
    {"land_2", 0.4, false},
    {"climb_grab_2", 0.45, false},
    {"crate_knock_2", 0.35, false},
    {"bin_clang_2", 0.9, false},
    {"land_3", 0.4, false},
    {"climb_grab_3", 0.45, false},
    {"crate_knock_3", 0.35, false},
    {"bin_clang_3", 0.9, false},
    {"takedown_hit_1", 0.35, false},
    {"takedown_hit_2", 0.35, false},
    {"hit_sting", 0.7, false},
    {"ui_click", 0.06, false},
    {"menu_music_loop", 8.0, true},
};

std::vector<uint8_t> read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DefaultClips, EveryClipIsAValidNonSilentWavOfItsLength) {
  const std::filesystem::path folder = default_sounds_folder();
  for (const Expected& e : kClips) {
    SCOPED_TRACE(e.name);
    const std::vector<uint8_t> bytes = read(folder / (std::string(e.name) + ".wav"));
    WavData d;
    std::string error;
    ASSERT_TRUE(decode_wav(bytes.data(), bytes.size(), d, &error)) << error << " in " << folder;
    EXPECT_EQ(d.channels, 1);
    EXPECT_EQ(d.frequency, synth::kRate);
    const double length = static_cast<double>(d.samples.size()) / d.frequency;
    if (e.seconds > 0) {
      EXPECT_NEAR(length, e.seconds, 0.001);
    } else {
      EXPECT_GE(length, 1.0);
      EXPECT_LE(length, 1.2);
    }

    double sum = 0;
    int peak = 0, biggest_step = 0;
    for (size_t i = 0; i < d.samples.size(); ++i) {
      const int s = d.samples[i];
      sum += static_cast<double>(s) * s;
      peak = std::max(peak, std::abs(s));
      if (i > 0) biggest_step = std::max(biggest_step, std::abs(s - d.samples[i - 1]));
    }
    const double rms = std::sqrt(sum / static_cast<double>(d.samples.size())) / 32768;
    EXPECT_GT(peak, 0.5 * 32768) << "normalised clips reach well over half scale";
    EXPECT_GT(rms, 0.01);
    const int first = d.samples.front(), last = d.samples.back();
    if (e.loop) {
      // Round the loop the step from the last sample to the first is like any other.
      EXPECT_LE(std::abs(last - first), biggest_step);
    } else {
      // One-shots start and end without a click.
      EXPECT_LT(std::abs(first), 0.02 * 32768);
      EXPECT_LT(std::abs(last), 0.02 * 32768);
    }
  }
}

TEST(DefaultClips, TheBuildsFilesAreAFreshSynthesis) {
  const std::filesystem::path folder = default_sounds_folder();
  const std::vector<SynthClip> clips = make_default_clips();
  ASSERT_EQ(clips.size(), std::size(kClips));
  for (const SynthClip& c : clips) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read(folder / (c.name + ".wav")),
              encode_wav(synth::kRate, 1, synth::to_pcm16(c.samples)));
  }
  // Different variants of one sound differ.
  EXPECT_NE(clips[0].samples, clips[1].samples);
}

// Two features a listener tells sounds apart by: brightness (the energy of the sample-to-sample
// change over the energy, which grows with the spectral centroid) and how long the sound lasts
// (the time by which 90 % of its energy has gone by).
struct Character {
  double brightness = 0;
  double body = 0;
};

Character character_of(const synth::Buffer& b) {
  double energy = 0, change = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    energy += static_cast<double>(b[i]) * b[i];
    if (i > 0) change += static_cast<double>(b[i] - b[i - 1]) * (b[i] - b[i - 1]);
  }
  Character c;
  c.brightness = change / energy;
  double sum = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    sum += static_cast<double>(b[i]) * b[i];
    if (sum >= 0.9 * energy) {
      c.body = static_cast<double>(i) / synth::kRate;
      break;
    }
  }
  return c;
}

// Each kind of footstep, and each kind of impact, sounds unlike the others of its group: at
// least half as bright again, or lasting at least half as long again.
TEST(DefaultClips, EachKindOfFootstepAndImpactSoundsDistinct) {
  const std::vector<SynthClip> clips = make_default_clips();
  auto find = [&](const std::string& name) -> const synth::Buffer& {
    for (const SynthClip& c : clips) {
      if (c.name == name) return c.samples;
    }
    ADD_FAILURE() << "no clip " << name;
    static const synth::Buffer none(1, 1.0f);
    return none;
  };
  const std::vector<std::vector<std::string>> groups = {
      {"footsteps_concrete_loop", "footsteps_metal_loop", "footsteps_wood_loop",
       "footsteps_prop_loop"},
      {"impact_thud_1", "land_1", "climb_grab_1", "crate_knock_1", "bin_clang_1", "takedown_hit_1"},
  };
  auto apart = [](double a, double b) { return std::max(a, b) >= 1.5 * std::min(a, b); };
  for (const auto& group : groups) {
    for (size_t i = 0; i < group.size(); ++i) {
      for (size_t j = i + 1; j < group.size(); ++j) {
        const Character a = character_of(find(group[i])), b = character_of(find(group[j]));
        EXPECT_TRUE(apart(a.brightness, b.brightness) || apart(a.body, b.body))
            << group[i] << " (" << a.brightness << ", " << a.body << " s) and " << group[j] << " ("
            << b.brightness << ", " << b.body << " s) sound alike";
      }
    }
  }
}

// An installed copy keeps its sounds in its asset folder: they come before the build tree's.
TEST(DefaultClips, TheAssetFoldersSoundsComeFirst) {
  testing_support::TempDir assets;
  EXPECT_EQ(default_sounds_folder(assets.path()), default_sounds_folder()) << "none there yet";
  std::filesystem::create_directories(assets.file("sounds"));
  EXPECT_EQ(default_sounds_folder(assets.path()), assets.file("sounds"));
}

}  // namespace
}  // namespace fr
