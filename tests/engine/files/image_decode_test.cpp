// Decoding pictures that may come from anyone: PNG and JPEG by their content, scaling large ones
// down to fit, and refusing what is damaged or too large before it costs memory.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/engine/render/render_fixture.h"
#include "tests/support/pictures.h"

namespace fr {
namespace {

// Channels are in the order red, green, blue, alpha. Blue is half transparent so that the PNG
// check sees alpha kept and the JPEG check sees it replaced by 255.
constexpr uint8_t kRed[4] = {230, 20, 20, 255};
constexpr uint8_t kBlue[4] = {20, 40, 230, 128};

// Pixels lie row by row from the top with no padding, four bytes each: in a picture 4 wide, (0, 1)
// starts at byte (1 * 4 + 0) * 4 = 16. The position is not checked, and the pointer holds only
// while the picture's bytes stay in place.
const uint8_t* at(const DecodedImage& im, int x, int y) {
  return &im.rgba[(static_cast<size_t>(y) * static_cast<size_t>(im.width) +
                   static_cast<size_t>(x)) *
                  4];
}

// Without alpha only the first three channels are compared. Lossless pictures use a tolerance of
// 0, JPEG needs some room.
void expect_colour(const uint8_t* got, const uint8_t (&want)[4], int tolerance, bool alpha) {
  for (int c = 0; c < (alpha ? 4 : 3); ++c)
    EXPECT_NEAR(got[c], want[c], tolerance) << "channel " << c;
}

TEST(DecodeImage, PngAndJpegByTheirContentAtTheirOwnSize) {
  // A top row of red over a bottom row of blue, 4 x 2, and a JPEG of red and blue halves.
  std::vector<uint8_t> rows = test::halves(4, 1, kRed, kRed);
  std::vector<uint8_t> bottom = test::halves(4, 1, kBlue, kBlue);
  rows.insert(rows.end(), bottom.begin(), bottom.end());
  DecodedImage png;
  // The old text shows that a successful decode clears the message.
  std::string error = "old";
  // The encoded temporaries live until the whole expression ends, so the data pointer stays valid
  // during the decode.
  ASSERT_TRUE(decode_image(test::encode_png(4, 2, rows).data(), test::encode_png(4, 2, rows).size(),
                           {}, png, &error))
      << error;
  EXPECT_TRUE(error.empty());
  ASSERT_EQ(png.width, 4);
  ASSERT_EQ(png.height, 2);
  expect_colour(at(png, 3, 0), kRed, 0, true);
  expect_colour(at(png, 0, 1), kBlue, 0, true);

  const std::vector<uint8_t> jpeg = test::encode_jpeg(64, 32, test::halves(64, 32, kRed, kBlue));
  DecodedImage jpg;
  ASSERT_TRUE(decode_image(jpeg.data(), jpeg.size(), {}, jpg, &error)) << error;
  ASSERT_EQ(jpg.width, 64);
  ASSERT_EQ(jpg.height, 32);
  // Both samples lie well away from the seam at x = 32, where JPEG compression mixes the two
  // colours.
  expect_colour(at(jpg, 4, 16), kRed, 12, false);
  expect_colour(at(jpg, 60, 16), kBlue, 12, false);
  EXPECT_EQ(at(jpg, 60, 16)[3], 255);  // JPEG has no alpha: opaque
}

TEST(DecodeImage, ALargerPictureIsScaledDownToFitWhenAskedKeepingItsShape) {
  ImageLimits fit;
  fit.max_side = 64;
  fit.scale_to_fit = true;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int width, height;
    int tolerance;
  };
  const Case cases[] = {
      {"png", test::encode_png(300, 100, test::halves(300, 100, kRed, kBlue)), 64, 21, 0},
      {"jpeg", test::encode_jpeg(640, 480, test::halves(640, 480, kRed, kBlue)), 64, 48, 12},
      {"tall jpeg", test::encode_jpeg(50, 500, test::halves(50, 500, kRed, kBlue)), 6, 64, 12},
      {"interlaced png", test::encode_png(300, 100, test::halves(300, 100, kRed, kBlue), true), 64,
       21, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DecodedImage im;
    std::string error;
    ASSERT_TRUE(decode_image(c.bytes.data(), c.bytes.size(), fit, im, &error)) << error;
    EXPECT_EQ(im.width, c.width);
    EXPECT_EQ(im.height, c.height);
    ASSERT_EQ(im.rgba.size(), static_cast<size_t>(im.width * im.height * 4));
    // Each side keeps its colour, averaged from the pixels under it.
    expect_colour(at(im, 0, im.height - 1), kRed, c.tolerance, false);
    expect_colour(at(im, im.width - 1, 0), kBlue, c.tolerance, false);
  }
}

// The signature and header of a PNG followed by a picture chunk that holds nothing, then the end.
std::vector<uint8_t> png_with_empty_idat(const std::vector<uint8_t>& png) {
  std::vector<uint8_t> out(png.begin(), png.begin() + 33);  // signature and IHDR
  for (const char* type : {"IDAT", "IEND"}) {
    const size_t at = out.size() + 4;
    out.insert(out.end(), {0, 0, 0, 0});
    out.insert(out.end(), type, type + 4);
    const uint32_t crc = test::png_crc(&out[at], 4) ^ 0xffffffffu;
    for (int i = 0; i < 4; ++i)
      out.push_back(static_cast<uint8_t>(crc >> (24 - 8 * i)));
  }
  return out;
}

TEST(DecodeImage, RefusesWhatIsNoPictureDamagedOrBeyondItsLimits) {
  const std::vector<uint8_t> png = test::encode_png(8, 8, test::halves(8, 8, kRed, kBlue));
  const std::vector<uint8_t> jpeg = test::encode_jpeg(64, 64, test::halves(64, 64, kRed, kBlue));
  ImageLimits fit;
  fit.scale_to_fit = true;
  ImageLimits small;
  small.max_side = 4;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    ImageLimits limits;
    const char* message;
  };
  const Case cases[] = {
      {"empty", {}, {}, "no image data"},
      {"text", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'}, {}, "not a PNG or JPEG"},
      {"truncated png", {png.begin(), png.begin() + 60}, {}, "cannot decode PNG"},
      {"truncated jpeg",
       {jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() * 9 / 10)},
       {},
       "cannot decode JPEG"},
      {"jpeg signature only", {0xff, 0xd8, 0xff, 0xe0}, {}, "cannot decode JPEG"},
      {"larger than the limit", png, small, "8 x 8, larger than the limit of 4 x 4"},
      {"huge header", test::png_claiming(100000, 100000), fit, "beyond the decoding limit"},
      {"too many pixels", test::png_claiming(16000, 16000), fit, "beyond the decoding limit"},
      {"png with an empty picture chunk", png_with_empty_idat(png), {}, "cannot decode PNG"},
      {"interlaced png beyond what is decoded whole",
       test::encode_png(100, 50, test::halves(100, 50, kRed, kBlue), true),
       [] {
         ImageLimits l;
         l.max_side = 40;
         l.scale_to_fit = true;
         l.max_whole_pixels = 4999;
         return l;
       }(),
       "at most 4999 pixels; this one has 5000"},
      {"jpeg frame header with no picture data",
       {0xff, 0xd8, 0xff, 0xc0, 0x00, 0x11, 0x08, 0x10, 0x00, 0x10, 0x00, 0x03,
        0x01, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01, 0xff, 0xd9},
       {},
       "cannot decode JPEG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DecodedImage im;
    im.width = 7;
    std::string error;
    EXPECT_FALSE(decode_image(c.bytes.data(), c.bytes.size(), c.limits, im, &error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_EQ(im.width, 7);  // untouched
  }
}

// An interlaced picture is the same picture as its plain twin, at its own size and scaled.
TEST(DecodeImage, AnInterlacedPngDecodesAsItsPlainTwin) {
  std::vector<uint8_t> rgba;
  for (int i = 0; i < 13 * 11; ++i)  // every pixel its own, so a misplaced one shows
    rgba.insert(rgba.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(i * 7),
                             static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 3)});
  ImageLimits scaled;
  scaled.max_side = 5;
  scaled.scale_to_fit = true;
  for (const ImageLimits& limits : {ImageLimits{}, scaled}) {
    SCOPED_TRACE(limits.max_side);
    DecodedImage plain, interlaced;
    std::string error;
    const auto a = test::encode_png(13, 11, rgba), b = test::encode_png(13, 11, rgba, true);
    ASSERT_TRUE(decode_image(a.data(), a.size(), limits, plain, &error)) << error;
    ASSERT_TRUE(decode_image(b.data(), b.size(), limits, interlaced, &error)) << error;
    EXPECT_EQ(interlaced.width, plain.width);
    EXPECT_EQ(interlaced.height, plain.height);
    EXPECT_EQ(interlaced.rgba, plain.rgba);
  }
}

// Each scan of a progressive JPEG costs a pass over the blocks it covers, even one that only
// says "all empty": the scans may cost at most 64 passes over a picture of the file's size, so a
// small file cannot buy seconds of work with thousands of empty scans of a huge picture.
TEST(DecodeImage, AJpegsScansMayCostNoMoreThanSixtyFourPassesOverItsPicture) {
  ImageLimits graffiti;  // as the user's picture is read
  graffiti.scale_to_fit = true;
  struct Case {
    const char* name;
    int width, height, scans;
    bool decodes;
  };
  const Case cases[] = {
      {"a picture's worth of scans", 64, 48, 64, true},
      {"one scan more", 64, 48, 65, false},
      {"a 160 kB file of 1000 scans of 16384 x 2441", 16384, 2441, 1000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> jpeg = test::jpeg_of_empty_scans(c.width, c.height, c.scans);
    if (c.width == 16384) {
      EXPECT_LT(jpeg.size(), 170'000u);
    }
    DecodedImage im;
    std::string error;
    EXPECT_EQ(decode_image(jpeg.data(), jpeg.size(), graffiti, im, &error), c.decodes) << error;
    if (c.decodes) {
      ASSERT_EQ(im.width, c.width);
      expect_colour(at(im, c.width / 2, c.height / 2), {128, 128, 128, 255}, 1, true);
    } else {
      EXPECT_NE(error.find("more than 64 passes over a picture of its size (65 scans so far)"),
                std::string::npos)
          << error;
    }
  }
}

// A decode asked to stop ends at its next row, refused, whatever the picture.
TEST(DecodeImage, ADecodeAskedToStopIsRefused) {
  const std::atomic<bool> stop{true};
  const std::vector<std::vector<uint8_t>> pictures = {
      test::encode_png(8, 8, test::halves(8, 8, kRed, kBlue)),
      test::encode_png(8, 8, test::halves(8, 8, kRed, kBlue), true),
      test::encode_jpeg(16, 16, test::halves(16, 16, kRed, kBlue)),
      test::jpeg_of_empty_scans(16, 16, 3)};
  for (const auto& bytes : pictures) {
    DecodedImage im;
    std::string error;
    EXPECT_FALSE(decode_image(bytes.data(), bytes.size(), {}, im, &error, &stop));
    EXPECT_NE(error.find("stopped"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace fr
