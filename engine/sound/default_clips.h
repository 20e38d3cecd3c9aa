// The game's default sound clips, synthesised (no recordings): footsteps on concrete, metal, wood
// and props, breathing, fence rattles, the drone's rotor, the spray can's hiss and shake, impact
// thuds, landings, climbing grabs, crate knocks, bin clangs, takedown hits, the hit sting, the UI
// click and the menu music. The build writes them as WAV files into
// the sounds folder with the tool make_sounds.
#pragma once

#include <string>
#include <vector>

#include "engine/sound/synth.h"

namespace fr {

struct SynthClip {
  std::string name;       // file name without ".wav"
  bool loop = false;      // made to repeat without a seam
  synth::Buffer samples;  // mono, synth::kRate
};

// Every default clip; the same on every run.
std::vector<SynthClip> make_default_clips();

}  // namespace fr
