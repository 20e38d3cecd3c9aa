// Writes the game's default sound clips as WAV files into a folder, with an index of what it
// wrote (name, length in seconds, loop or one-shot). Run by the build:
//   make_sounds <folder>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/sound/default_clips.h"
#include "engine/sound/wav.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sounds FOLDER\n");
    // Exit status 2 means wrong usage; file failures below return 1.
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code ec;
  // A folder that already exists is no error here, so repeated runs work.
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    std::fprintf(stderr, "make_sounds: cannot create %s: %s\n", folder.c_str(),
                 ec.message().c_str());
    return 1;
  }
  std::string index;
  for (const fr::SynthClip& clip : fr::make_default_clips()) {
    const std::vector<uint8_t> bytes =
        fr::encode_wav(fr::synth::kRate, 1, fr::synth::to_pcm16(clip.samples));
    const std::filesystem::path file = folder / (clip.name + ".wav");
    // The bytes go to a temporary name first, so a run stopped midway leaves no half-written .wav
    // under the final name.
    const std::filesystem::path temp = folder / (clip.name + ".wav.tmp");
    {
      std::ofstream out(temp, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
      if (!out) {
        std::fprintf(stderr, "make_sounds: cannot write %s\n", temp.c_str());
        return 1;
      }
    }
    // The scope above has closed the stream by now; rename then replaces a clip left from an
    // earlier run.
    std::filesystem::rename(temp, file, ec);
    if (ec) {
      std::fprintf(stderr, "make_sounds: cannot write %s: %s\n", file.c_str(),
                   ec.message().c_str());
      return 1;
    }
    char line[160];
    // Clips are mono, so samples divided by rate gives seconds: 2 * kRate samples print as 2.000.
    std::snprintf(line, sizeof line, "%s %.3f %s\n", clip.name.c_str(),
                  static_cast<double>(clip.samples.size()) / fr::synth::kRate,
                  clip.loop ? "loop" : "once");
    index += line;
  }
  // Written last: a clip failure returns earlier and leaves any previous index untouched.
  std::ofstream(folder / "index.txt", std::ios::trunc) << index;
  return 0;
}
