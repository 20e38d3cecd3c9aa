// The user's own graffiti: the first "*.png*" file by name directly in the data folder, PNG or
// JPEG data, shrunk to the texture limit when larger; anything else leaves the built-in picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/intro/player_intro.h"
#include "platform/log.h"
#include "platform/render.h"
#include "tests/engine/render/render_fixture.h"
#include "tests/engine/temp_dir.h"
#include "tests/support/pictures.h"
#include "tests/support/test_world.h"

namespace game {
namespace {

constexpr uint8_t kGreen[4] = {20, 210, 60, 255};
constexpr uint8_t kPink[4] = {240, 40, 160, 255};

void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> Png(const uint8_t (&c)[4], int w = 8, int h = 4) {
  return fr::test::encode_png(w, h, fr::test::halves(w, h, c, c));
}

// The intro alone with its material and built-in picture (a 2 x 2 blue square), loading from
// a data folder of its own.
struct PictureWorld {
  fr::testing_support::TempDir dir;
  fr::test::TestWorld w;
  fr::Material material{"graffiti"};
  std::shared_ptr<fr::Texture> builtIn = fr::Texture::create(2, 2, {0, 0, 1, 1});
  PlayerIntro* intro = nullptr;

  PictureWorld() {
    w->app().persistent_data_path = dir.path();
    w.load(R"({"objects": [{"name": "Intro", "components": [{"type": "PlayerIntro",
      "spray_pos": ["P", "P", "P", "P", "P"]}]}, {"name": "P"}]})");
    intro = w->find("Intro")->get_component<PlayerIntro>();
    intro->grafitti = &material;
    intro->defaultGrafitti = builtIn.get();
  }
  std::string file(const std::string& name) const { return dir.file(name); }
  // The loading waits the end of the first frame and 0.2 s.
  const fr::Texture* Load() {
    w.step(14);
    return material.main_texture();
  }
};

// The texture shows the built-in picture (itself, or a copy of it).
bool ShowsBuiltIn(const fr::Texture* t) {
  return t && t->width() == 2 && t->height() == 2 && t->pixel(1, 1) == fr::Color{0, 0, 1, 1};
}

bool Shows(const fr::Texture* t, const uint8_t (&c)[4], int tolerance = 0) {
  if (!t || t->width() < 1) return false;
  const fr::Color p = t->pixel(t->width() / 2, t->height() / 2);
  auto near = [&](float v, uint8_t want) { return std::abs(v * 255 - want) <= tolerance + 0.5f; };
  return near(p.r, c[0]) && near(p.g, c[1]) && near(p.b, c[2]);
}

TEST(GrafittiPicture, AnEmptyFolderGivesTheBuiltInPictureAndFileNameHoldsTheFolder) {
  PictureWorld s;
  fr::LogCapture log;
  EXPECT_EQ(s.Load(), s.builtIn.get());
  EXPECT_EQ(s.intro->fileName, s.dir.path());
  EXPECT_EQ(log.count(fr::LogLevel::warning), 0);
}

TEST(GrafittiPicture, TheFirstFileByNameWhoseNameHoldsDotPngIsUsed) {
  struct Case {
    const char* name;
    std::vector<const char*> files;  // green pictures, except the expected one
    const char* used;                // the pink one; null: none is used
  };
  const Case cases[] = {
      {"plain", {}, "wall.png"},
      {"after the extension", {}, "wall.png.txt"},
      {"inside the extension", {}, "old.pngx"},
      {"a jpg name", {}, nullptr},
      {"the first of two", {"b.png"}, "a.png"},
      {"upper case", {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PictureWorld s;
    for (const char* f : c.files)
      Write(s.file(f), Png(kGreen));
    if (c.used) Write(s.file(c.used), Png(kPink));
    if (std::string(c.name) == "a jpg name") Write(s.file("wall.jpg"), Png(kPink));
    if (std::string(c.name) == "upper case") Write(s.file("WALL.PNG"), Png(kPink));
    const fr::Texture* t = s.Load();
    if (c.used) {
      EXPECT_TRUE(Shows(t, kPink));
      EXPECT_EQ(s.intro->fileName, s.file(c.used));
    } else {
      EXPECT_EQ(t, s.builtIn.get());
      EXPECT_EQ(s.intro->fileName, s.dir.path());
    }
  }
}

TEST(GrafittiPicture, APictureInASubfolderIsNotLookedAt) {
  PictureWorld s;
  std::filesystem::create_directory(s.file("art"));
  Write(s.file("art/wall.png"), Png(kPink));
  std::filesystem::create_directory(s.file("folder.png"));  // a folder, whatever its name
  EXPECT_EQ(s.Load(), s.builtIn.get());
}

TEST(GrafittiPicture, AJpegNamedDotPngIsShown) {
  PictureWorld s;
  Write(s.file("tag.png"), fr::test::encode_jpeg(32, 16, fr::test::halves(32, 16, kGreen, kGreen)));
  const fr::Texture* t = s.Load();
  EXPECT_EQ(t->width(), 32);
  EXPECT_TRUE(Shows(t, kGreen, 10));
}

TEST(GrafittiPicture, APictureLargerThanTheTextureLimitIsShownScaledDown) {
  const int wide = fr::Texture::kMaxImageSize + 904;  // 5000 x 10
  for (const bool interlaced : {false, true}) {
    SCOPED_TRACE(interlaced ? "interlaced" : "plain");
    PictureWorld s;
    Write(s.file("panorama.png"),
          fr::test::encode_png(wide, 10, fr::test::halves(wide, 10, kPink, kPink), interlaced));
    fr::LogCapture log;
    const fr::Texture* t = s.Load();
    EXPECT_EQ(log.count(fr::LogLevel::warning), 0);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width(), fr::Texture::kMaxImageSize);
    EXPECT_EQ(t->height(), 8);
    EXPECT_TRUE(Shows(t, kPink));
  }
}

// A played window reads and decodes the picture off the frame: the frames go on with the
// built-in picture on the wall while the decode has not even begun, and the user's picture
// takes its place once it is ready.
TEST(GrafittiPicture, InAPlayedWindowThePictureLoadsWhileTheFramesGoOn) {
  PictureWorld s;
  s.w->app().loads_in_background = true;
  Write(s.file("tag.png"), Png(kPink));
  fr::TextureLoad::hold_workers(true);
  const fr::Texture* t = s.Load();
  s.w.step(30);
  EXPECT_EQ(t, s.builtIn.get());
  EXPECT_EQ(s.material.main_texture(), s.builtIn.get());
  EXPECT_EQ(s.intro->fileName, s.file("tag.png"));
  fr::TextureLoad::hold_workers(false);
  fr::TextureLoad::wait_for_workers();
  s.w.step(1);
  EXPECT_TRUE(Shows(s.material.main_texture(), kPink));
}

// A small file that asks for a huge picture's worth of work (1000 scans of 16384 x 2441, all
// but one of them empty) is given up early like any unusable picture, and the game goes on.
TEST(GrafittiPicture, AJpegWhoseScansCostTooMuchLeavesTheBuiltInPicture) {
  PictureWorld s;
  Write(s.file("scans.png"), fr::test::jpeg_of_empty_scans(16384, 2441, 1000));
  fr::LogCapture log;
  const fr::Texture* t = s.Load();
  EXPECT_TRUE(ShowsBuiltIn(t));
  ASSERT_EQ(log.count(fr::LogLevel::warning), 1);
  EXPECT_TRUE(log.contains("passes over a picture of its size"));
}

TEST(GrafittiPicture, AFileThatIsNoUsablePictureLeavesACopyOfTheBuiltInOneAndOneWarning) {
  const std::vector<uint8_t> png = Png(kPink, 64, 64);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"truncated", {png.begin(), png.begin() + static_cast<long>(png.size() / 2)}, "decode"},
      {"text", {'h', 'e', 'l', 'l', 'o'}, "not a PNG or JPEG"},
      {"huge header", fr::test::png_claiming(100000, 100000), "beyond the decoding limit"},
      {"empty", {}, "no image data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PictureWorld s;
    Write(s.file("x.png"), c.bytes);
    fr::LogCapture log;
    const fr::Texture* t = s.Load();
    EXPECT_NE(t, s.builtIn.get());  // a copy: the built-in picture itself is never changed
    EXPECT_TRUE(ShowsBuiltIn(t));
    ASSERT_EQ(log.count(fr::LogLevel::warning), 1);
    EXPECT_TRUE(log.contains(s.file("x.png")));
    EXPECT_TRUE(log.contains(c.reason));
  }
}

TEST(GrafittiPicture, AFileOverTheSizeLimitIsNotRead) {
  PictureWorld s;
  Write(s.file("big.png"), Png(kPink));
  // Sparse: its size is over the limit without writing 64 MB.
  std::filesystem::resize_file(s.file("big.png"), fr::kMaxPictureFileBytes + 1);
  fr::LogCapture log;
  const fr::Texture* t = s.Load();
  EXPECT_TRUE(ShowsBuiltIn(t));
  EXPECT_TRUE(
      log.contains("more than the " + std::to_string(fr::kMaxPictureFileBytes) + " allowed"));
}

}  // namespace
}  // namespace game
