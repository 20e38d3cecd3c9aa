// Setting up sound in a world: the component types, the "clip" asset loader and the sound
// service (world.audio()).
//
// The sounds folder holds the default clips that the build synthesises (make_sounds). It is the
// first folder of these that exists:
//   1. AudioOptions::sounds_folder, when given;
//   2. sounds in the world's asset folder (an installed copy keeps them beside its assets);
//   3. assets/sounds next to the executable (the build tree puts freerun beside it);
//   4. the build tree's assets/sounds (FREERUN_SOUNDS_DIR, compiled in);
//   5. sounds next to the executable.
#pragma once

#include <string>

#include "platform/sound.h"
#include "platform/world.h"

namespace fr {

struct AudioOptions {
  // Open the sound device (OpenAL's default; ALSOFT_DRIVERS=null gives the null device). Without
  // one, or when none opens, the game is silent and the sound clocks still run.
  bool open_device = true;
  std::string sounds_folder;  // empty: the default (above)
};

// Registers "AudioSource" and "AudioListener" (idempotent).
void register_sound_types();

// Adds the sound service and makes it world.audio(); registers the "clip" asset loader.
Audio& install_audio(World& world, const AudioOptions& options = {});

// The default sounds folder for the given asset folder (rules 2 to 5 above); the compiled-in one
// when none exists.
std::string default_sounds_folder(const std::string& asset_root = {});

// Where a clip asset path leads: <sounds folder>/<path>[.wav], else <asset root>/<path>. Empty,
// with the reason in error, for paths that leave their folder (absolute, or with "..").
std::string resolve_clip_path(const std::string& path, const std::string& sounds_folder,
                              const std::string& asset_root, std::string* error = nullptr);

}  // namespace fr
