// Sound clips: reading WAV files, and finding clip assets in the sounds folder.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <stdexcept>

#include "engine/sound/install.h"
#include "engine/sound/wav.h"
#include "platform/sound.h"
#include "tests/engine/temp_dir.h"
#include "tests/support/test_world.h"

namespace fr::test {
namespace {

// A WAV file of raw sample bytes with the given format fields.
std::vector<uint8_t> wav_bytes(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits,
                               const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out;
  // Both helpers append the low byte first, as WAV requires whatever the host's byte order: 22050
  // is 0x5622 and goes out as 0x22, 0x56.
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i)
      out.push_back(uint8_t(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
  };
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  u32(static_cast<uint32_t>(36 + data.size() + 8));
  out.insert(out.end(), {'W', 'A', 'V', 'E'});
  // A chunk the reader must step over, with an odd size and its pad byte.
  out.insert(out.end(), {'L', 'I', 'S', 'T'});
  u32(3);
  out.insert(out.end(), {'a', 'b', 'c', 0});
  out.insert(out.end(), {'f', 'm', 't', ' '});
  u32(16);
  u16(format);
  u16(channels);
  u32(rate);
  // Bytes per second, then bytes per frame: 44100 Hz, 2 channels and 16 bits give 176400 and 4.
  u32(rate * channels * bits / 8);
  u16(static_cast<uint16_t>(channels * bits / 8));
  u16(bits);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  // The size is the exact byte count and no pad byte follows, so the three-byte case below really
  // ends in half a sample.
  u32(static_cast<uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

TEST(Wav, DecodesTheCommonSampleFormats) {
  float half = 0.5f, minus_one = -1.0f;
  // The floats are copied as raw bytes in the host's order, which matches the file's only on a
  // little-endian machine.
  std::vector<uint8_t> floats(8);
  std::memcpy(floats.data(), &half, 4);
  std::memcpy(floats.data() + 4, &minus_one, 4);
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    int channels;
    std::vector<int16_t> samples;
  };
  // Everything is expected as 16-bit samples, with stereo left interleaved. 8-bit data is unsigned
  // around 128, so 255 becomes 127 * 256 and 0 becomes -32768. 24-bit data loses its lowest byte:
  // 0x123499 gives 0x1234. Floats scale by 32767, so 0.5 gives 16383.5, rounded to 16384, and -1
  // gives -32767.
  const Case cases[] = {
      {"8-bit", wav_bytes(1, 1, 8000, 8, {128, 255, 0}), 1, {0, 127 << 8, -32768}},
      {"16-bit stereo", wav_bytes(1, 2, 44100, 16, {0x34, 0x12, 0xff, 0xff}), 2, {0x1234, -1}},
      {"24-bit", wav_bytes(1, 1, 48000, 24, {0x99, 0x34, 0x12}), 1, {0x1234}},
      {"32-bit float", wav_bytes(3, 1, 22050, 32, floats), 1, {16384, -32767}},
      // A half sample at the end of a cut-off file is dropped.
      {"odd byte count", wav_bytes(1, 1, 22050, 16, {1, 0, 2}), 1, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WavData d;
    std::string error;
    ASSERT_TRUE(decode_wav(c.file.data(), c.file.size(), d, &error)) << error;
    EXPECT_EQ(d.channels, c.channels);
    EXPECT_EQ(d.samples, c.samples);
  }
}

TEST(Wav, RefusesDamagedOrUnsupportedFiles) {
  std::vector<uint8_t> good = wav_bytes(1, 1, 22050, 16, {1, 0, 2, 0});
  std::vector<uint8_t> no_data = good;
  // The good file has 60 bytes and its data chunk starts at byte 48, so what remains ends right
  // after the format chunk.
  no_data.resize(good.size() - 12);  // cuts into the data chunk's header
  std::vector<uint8_t> huge_chunk = good;
  // The LIST chunk starts at byte 12 and its size at byte 16. Setting the two low bytes turns 3
  // into 65535.
  huge_chunk[16] = 0xff;  // the LIST chunk claims more bytes than the file has
  huge_chunk[17] = 0xff;
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  };
  // The last three cases are laid out like the good file and differ in their format fields. Six
  // channels, for example, get 12 bytes, one complete 16-bit frame, so missing data is not what
  // gets them refused.
  const Case cases[] = {
      {"empty", {}},
      {"not RIFF", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}},
      {"no data", no_data},
      {"oversized chunk", huge_chunk},
      {"compressed", wav_bytes(2, 1, 22050, 4, {0, 0})},
      {"six channels", wav_bytes(1, 6, 22050, 16, std::vector<uint8_t>(12))},
      {"silly rate", wav_bytes(1, 1, 10, 16, {0, 0})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WavData d;
    std::string error;
    EXPECT_FALSE(decode_wav(c.file.data(), c.file.size(), d, &error));
    EXPECT_FALSE(error.empty());
  }
  // What the generator writes reads back the same.
  const std::vector<int16_t> samples{0, 100, -100, 32767, -32768};
  // The samples include both ends of the 16-bit range, which would show any clipping or rescaling
  // between writer and reader. The decode below also leaves out the error argument.
  const std::vector<uint8_t> file = encode_wav(22050, 1, samples);
  WavData d;
  ASSERT_TRUE(decode_wav(file.data(), file.size(), d));
  EXPECT_EQ(d.samples, samples);
  EXPECT_EQ(d.frequency, 22050);
}

TEST(SoundClipAsset, ClipsAreFoundByNameInTheSoundsFolderThenUnderTheAssets) {
  testing_support::TempDir sounds, assets;
  {
    // 500 frames at 1000 Hz last 0.5 s, the length checked below.
    const std::vector<uint8_t> tone = encode_wav(1000, 1, std::vector<int16_t>(500, 7));
    std::ofstream(sounds.file("beep.wav"), std::ios::binary)
        .write(reinterpret_cast<const char*>(tone.data()),
               static_cast<std::streamsize>(tone.size()));
    std::filesystem::create_directories(assets.file("sfx"));
    std::ofstream(assets.file("sfx/boop.wav"), std::ios::binary)
        .write(reinterpret_cast<const char*>(tone.data()),
               static_cast<std::streamsize>(tone.size()));
    // This file exists, so asking for it gets past the lookup and has to fail in decoding.
    std::ofstream(assets.file("sfx/broken.wav"), std::ios::binary) << "RIFF nonsense";
  }
  World world;
  World* w = &world;  // a bare world: only the sound service, with its own folders
  w->asset_root = assets.path();
  AudioOptions o;
  o.open_device = false;
  // Both search roots are temporary folders, so no clip from the real sounds folder can satisfy a
  // lookup by accident.
  o.sounds_folder = sounds.path();
  install_audio(*w, o);

  // The cast is unchecked and relies on the "clip" kind yielding a SoundClip.
  auto* beep = static_cast<SoundClip*>(w->asset("clip", "beep"));
  EXPECT_EQ(beep->name(), "beep");
  EXPECT_FLOAT_EQ(beep->length(), 0.5f);
  EXPECT_EQ(w->asset("clip", "beep.wav") != nullptr, true);
  // The sounds folder has no sfx/boop.wav, so this one comes from the asset root. The clip's name
  // drops both folder and extension.
  auto* boop = static_cast<SoundClip*>(w->asset("clip", "sfx/boop.wav"));
  EXPECT_EQ(boop->name(), "boop");

  // One name matches no file, two point outside the search folders by a parent step or an absolute
  // path, and one is undecodable. All of them must throw rather than return null.
  for (const char* bad : {"missing", "../escape.wav", "/etc/passwd", "sfx/broken.wav"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(w->asset("clip", bad), std::runtime_error);
  }
}

TEST(SoundClipAsset, SceneFilesNameClips) {
  TestWorld w;  // the runtime gives every world the sound service, silent when headless
  w.load(R"({"objects": [{"name": "Drone", "components": [
    {"type": "AudioSource", "clip": "drone_rotor_loop", "loop": true, "pitch": 1.2,
     "spatialBlend": 1, "minDistance": 2, "maxDistance": 40}]}]})");
  AudioSource* s = w->find("Drone")->get_component<AudioSource>();
  // Stops the test before the next line dereferences a clip that was not found.
  ASSERT_NE(s->clip(), nullptr);
  EXPECT_EQ(s->clip()->name(), "drone_rotor_loop");
  // No frame has been stepped and the scene does not mention playing on awake, so loading alone
  // starts the source, by default.
  EXPECT_TRUE(s->is_playing());  // plays on awake
  EXPECT_FLOAT_EQ(s->pitch, 1.2f);
}

}  // namespace
}  // namespace fr::test
