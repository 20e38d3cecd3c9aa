/*
 * Prepares a world for sound: component types, the folder of clips, the service and the loader for
 * "clip" assets. install_audio drives the rest of the setup and settles the sounds folder once,
 * when it creates the service. The loader runs later, whenever a clip is wanted, and asks
 * world.audio() for that folder, so the service has to be in place before the first clip loads.
 */
#include "engine/sound/install.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/sound/audio_service.h"

namespace fr {

namespace fs = std::filesystem;

void register_sound_types() {
  // The initialiser of a local static runs once, so repeated calls register nothing twice.
  static const bool done = [] {
    register_type<AudioSource>("AudioSource");
    register_type<AudioListener>("AudioListener");
    return true;
  }();
  (void)done;
}

std::string default_sounds_folder(const std::string& asset_root) {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  std::vector<fs::path> candidates;
  if (!asset_root.empty()) candidates.push_back(fs::path(asset_root) / "sounds");
  // ec still holds the result of read_symlink here. The loop below overwrites it, so both folders
  // beside the executable must be added before the search starts.
  if (!ec) candidates.push_back(exe.parent_path() / "assets" / "sounds");
#ifdef FREERUN_SOUNDS_DIR
  candidates.push_back(FREERUN_SOUNDS_DIR);
#endif
  if (!ec) candidates.push_back(exe.parent_path() / "sounds");
  for (const fs::path& p : candidates) {
    if (fs::is_directory(p, ec)) return p.string();
  }
#ifdef FREERUN_SOUNDS_DIR
  return FREERUN_SOUNDS_DIR;
#else
  // With no folder found this still names the first candidate, so later errors can say where clips
  // were expected.
  return candidates.empty() ? std::string("sounds") : candidates.front().string();
#endif
}

std::string resolve_clip_path(const std::string& path, const std::string& sounds_folder,
                              const std::string& asset_root, std::string* error) {
  const fs::path p(path);
  bool escapes = p.empty() || p.is_absolute();
  // Compared part by part: "steps/../hit" is refused, "hit..2.wav" is not.
  for (const fs::path& part : p)
    escapes = escapes || part == "..";
  if (escapes) {
    if (error) *error = "a clip path must stay inside the sounds folder";
    return {};
  }
  std::error_code ec;
  fs::path in_sounds = fs::path(sounds_folder) / p;
  // += appends without a separator, so "steps/metal" becomes "steps/metal.wav". The asset folder
  // below is tried with the path as given, without an added extension.
  if (!p.has_extension()) in_sounds += ".wav";
  if (fs::is_regular_file(in_sounds, ec)) return in_sounds.string();
  const fs::path in_assets = fs::path(asset_root) / p;
  if (fs::is_regular_file(in_assets, ec)) return in_assets.string();
  if (error) *error = "no such file in " + sounds_folder + " or " + asset_root;
  return {};
}

namespace {

std::shared_ptr<void> load_clip(World& world, const std::string& path) {
  std::string error;
  const std::string file =
      resolve_clip_path(path, world.audio().sounds_folder(), world.asset_root, &error);
  if (file.empty()) throw std::runtime_error("clip \"" + path + "\": " + error);
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  // A file that failed to open is neither good nor at its end.
  if (!in.good() && !in.eof())
    throw std::runtime_error("clip \"" + path + "\": cannot read " + file);
  auto clip =
      SoundClip::from_wav(fs::path(file).stem().string(), bytes.data(), bytes.size(), &error);
  if (!clip) throw std::runtime_error("clip \"" + path + "\": " + file + ": " + error);
  return clip;
}

}  // namespace

Audio& install_audio(World& world, const AudioOptions& options) {
  register_sound_types();
  // A second call returns the service already there and ignores its options.
  if (AudioService* existing = audio_service(world)) return *existing;
  std::shared_ptr<AlDevice> device = options.open_device ? AlDevice::acquire() : nullptr;
  auto service = std::make_unique<AudioService>(world, std::move(device),
                                                options.sounds_folder.empty()
                                                    ? default_sounds_folder(world.asset_root)
                                                    : options.sounds_folder);
  // Taken before the move below empties the pointer.
  AudioService& audio = *service;
  world.add_service(std::move(service));
  world.set_audio(&audio);
  world.register_asset_loader("clip", load_clip);
  return audio;
}

}  // namespace fr
