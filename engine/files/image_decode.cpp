// PNG and JPEG decoding with libpng and libjpeg-turbo, which are made for pictures from anywhere
// (users copy their own into the data folder). The size in the header is checked before any
// pixel is decoded, and pictures larger than the limit are shrunk row by row while they are
// read, so a big photo never needs its full size in memory (an interlaced PNG, whose rows come
// in passes, is the exception, within its own pixel limit). A JPEG's scans may cost no more than
// a fixed number of passes over a picture of its size.
//
// Both libraries report errors by longjmp. Everything that must survive a jump lives on the heap
// behind a pointer set before setjmp, and nothing with a destructor is created between setjmp
// and the jump in the frames it skips.
#include <png.h>

#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstring>
#include <memory>

#include "platform/files.h"

namespace fr {
namespace {

// Averages source rows (RGBA8, top to bottom) into a smaller picture: each output pixel is the
// mean of the source pixels that fall on it.
class Shrinker {
 public:
  Shrinker(int source_width, int source_height, int width, int height, std::vector<uint8_t>& out)
      : sw_(source_width), sh_(source_height), w_(width), h_(height), out_(out) {
    out_.assign(static_cast<size_t>(w_) * static_cast<size_t>(h_) * 4, 0);
    column_.resize(static_cast<size_t>(sw_));
    columns_in_.assign(static_cast<size_t>(w_), 0);
    for (int x = 0; x < sw_; ++x) {
      const int ox = static_cast<int>(static_cast<uint64_t>(x) * static_cast<uint64_t>(w_) /
                                      static_cast<uint64_t>(sw_));
      column_[static_cast<size_t>(x)] = ox;
      ++columns_in_[static_cast<size_t>(ox)];
    }
    sums_.assign(static_cast<size_t>(w_) * 4, 0);
  }

  void add_row(const uint8_t* rgba) {
    const int oy = static_cast<int>(static_cast<uint64_t>(row_) * static_cast<uint64_t>(h_) /
                                    static_cast<uint64_t>(sh_));
    if (oy != current_) flush();
    current_ = oy;
    for (int x = 0; x < sw_; ++x) {
      uint64_t* s = &sums_[static_cast<size_t>(column_[static_cast<size_t>(x)]) * 4];
      const uint8_t* p = rgba + static_cast<size_t>(x) * 4;
      s[0] += p[0];
      s[1] += p[1];
      s[2] += p[2];
      s[3] += p[3];
    }
    ++rows_in_;
    if (++row_ == sh_) flush();
  }

 private:
  void flush() {
    if (rows_in_ == 0) return;
    uint8_t* dst = &out_[static_cast<size_t>(current_) * static_cast<size_t>(w_) * 4];
    for (int ox = 0; ox < w_; ++ox) {
      const uint64_t n = static_cast<uint64_t>(rows_in_) * columns_in_[static_cast<size_t>(ox)];
      for (int c = 0; c < 4; ++c) {
        uint64_t& s = sums_[static_cast<size_t>(ox) * 4 + static_cast<size_t>(c)];
        dst[ox * 4 + c] = static_cast<uint8_t>(n ? (s + n / 2) / n : 0);
        s = 0;
      }
    }
    rows_in_ = 0;
  }

  int sw_, sh_, w_, h_;
  std::vector<uint8_t>& out_;
  std::vector<int> column_;           // output column of each source column
  std::vector<uint32_t> columns_in_;  // source columns per output column
  std::vector<uint64_t> sums_;
  int row_ = 0, current_ = 0, rows_in_ = 0;
};

struct Decode {
  const uint8_t* data;
  size_t size;
  const ImageLimits& limits;
  const std::atomic<bool>* stop;
  DecodedImage picture;
  std::vector<uint8_t> row;  // one row, or a whole interlaced picture that is shrunk after
  std::unique_ptr<Shrinker> shrinker;
  std::string error;
  size_t read = 0;

  bool stopped() const { return stop && stop->load(std::memory_order_relaxed); }
};

constexpr const char* kStopped = "the decoding was stopped";

// The size a width x height picture is shown at: itself, or scaled down to fit the limit.
bool fit(const ImageLimits& l, int width, int height, int& w, int& h, std::string& error) {
  w = width;
  h = height;
  const int longest = std::max(width, height);
  if (longest <= l.max_side) return true;
  if (!l.scale_to_fit) {
    error = "picture is " + std::to_string(width) + " x " + std::to_string(height) +
            ", larger than the limit of " + std::to_string(l.max_side) + " x " +
            std::to_string(l.max_side);
    return false;
  }
  auto scaled = [&](int side) {
    const uint64_t s = (static_cast<uint64_t>(side) * static_cast<uint64_t>(l.max_side) +
                        static_cast<uint64_t>(longest) / 2) /
                       static_cast<uint64_t>(longest);
    return std::max(1, static_cast<int>(s));
  };
  w = scaled(width);
  h = scaled(height);
  return true;
}

bool source_allowed(const ImageLimits& l, uint64_t width, uint64_t height, std::string& error) {
  if (width == 0 || height == 0 || width > static_cast<uint64_t>(l.max_source_side) ||
      height > static_cast<uint64_t>(l.max_source_side) || width * height > l.max_source_pixels) {
    error = "picture is " + std::to_string(width) + " x " + std::to_string(height) +
            ", beyond the decoding limit of " + std::to_string(l.max_source_side) +
            " pixels a side and " + std::to_string(l.max_source_pixels) + " pixels";
    return false;
  }
  return true;
}

// --- PNG ---------------------------------------------------------------------------------------

void png_fail(png_structp png, png_const_charp message) {
  static_cast<Decode*>(png_get_error_ptr(png))->error =
      std::string("cannot decode PNG: ") + message;
  png_longjmp(png, 1);
}

void png_quiet(png_structp, png_const_charp) {}

void png_read_memory(png_structp png, png_bytep out, size_t n) {
  Decode& d = *static_cast<Decode*>(png_get_io_ptr(png));
  if (d.size - d.read < n) png_error(png, "the data ends early");
  std::memcpy(out, d.data + d.read, n);
  d.read += n;
}

bool decode_png(Decode& d) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d, png_fail, png_quiet);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return false;
  }
  png_set_read_fn(png, &d, png_read_memory);
  // The size is judged by source_allowed, with a message of its own, before any row is read.
  png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_set_chunk_malloc_max(png, 8u << 20);  // text and colour-profile chunks
  png_read_info(png, info);
  const png_uint_32 sw = png_get_image_width(png, info), sh = png_get_image_height(png, info);
  int w = 0, h = 0;
  if (!source_allowed(d.limits, sw, sh, d.error) ||
      !fit(d.limits, static_cast<int>(sw), static_cast<int>(sh), w, h, d.error)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const size_t stride = static_cast<size_t>(sw) * 4;
  if (png_get_rowbytes(png, info) != stride) png_error(png, "unexpected row layout");
  d.picture.width = w;
  d.picture.height = h;
  const bool scaled = w != static_cast<int>(sw) || h != static_cast<int>(sh);
  if (passes > 1) {
    // Interlaced rows arrive in several passes over the whole picture, so it is decoded whole
    // (into the picture itself when it is not scaled) and shrunk after.
    const uint64_t pixels = static_cast<uint64_t>(sw) * sh;
    if (scaled && pixels > d.limits.max_whole_pixels) {
      d.error = "an interlaced PNG is decoded whole before it is shrunk, so it may have at most " +
                std::to_string(d.limits.max_whole_pixels) + " pixels; this one has " +
                std::to_string(pixels);
      png_destroy_read_struct(&png, &info, nullptr);
      return false;
    }
    std::vector<uint8_t>& whole = scaled ? d.row : d.picture.rgba;
    whole.resize(stride * sh);
    for (int pass = 0; pass < passes; ++pass) {
      for (png_uint_32 y = 0; y < sh; ++y) {
        if (d.stopped()) png_error(png, kStopped);
        png_read_row(png, whole.data() + stride * y, nullptr);
      }
    }
    if (scaled) {
      d.shrinker = std::make_unique<Shrinker>(static_cast<int>(sw), static_cast<int>(sh), w, h,
                                              d.picture.rgba);
      for (png_uint_32 y = 0; y < sh; ++y)
        d.shrinker->add_row(whole.data() + stride * y);
    }
  } else {
    d.row.resize(stride);
    d.shrinker = std::make_unique<Shrinker>(static_cast<int>(sw), static_cast<int>(sh), w, h,
                                            d.picture.rgba);
    for (png_uint_32 y = 0; y < sh; ++y) {
      if (d.stopped()) png_error(png, kStopped);
      png_read_row(png, d.row.data(), nullptr);
      d.shrinker->add_row(d.row.data());
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// --- JPEG --------------------------------------------------------------------------------------

struct JpegErrors {
  jpeg_error_mgr mgr;
  jmp_buf jump;
  Decode* decode;
  bool ended_early;
  // The blocks the scans read so far cover, against what the picture's size allows.
  int counted_scan;
  uint64_t scan_blocks;
  uint64_t block_budget;
};

// A progressive JPEG's scans each cost a pass over the blocks of the components they hold, even
// when they carry nothing (a run of empty blocks is still walked block by block). Real encoders
// write about ten scans, five passes' worth; this many passes over the whole picture is the most
// a picture of its size may ask.
constexpr uint64_t kMaxScanPasses = 64;
constexpr int kMaxScans = 1000;  // each scan also costs its own set-up

void jpeg_fail(j_common_ptr c) {
  auto* e = reinterpret_cast<JpegErrors*>(c->err);
  char message[JMSG_LENGTH_MAX];
  (*c->err->format_message)(c, message);
  e->decode->error = std::string("cannot decode JPEG: ") + message;
  std::longjmp(e->jump, 1);
}

// Warnings are not printed; a file that ends early is remembered, since the decoder would
// otherwise fill the rest of the picture with grey.
void jpeg_message(j_common_ptr c, int level) {
  auto* e = reinterpret_cast<JpegErrors*>(c->err);
  if (level < 0 && c->err->msg_code == JWRN_JPEG_EOF) e->ended_early = true;
}

// The reason of a refusal, set in a statement of its own so that no temporary of the message is
// alive in a frame that the jump after it skips.
void jpeg_reason(JpegErrors& e, const std::string& why) {
  e.decode->error = "cannot decode JPEG: " + why;
}

// Called for every row of blocks that a scan reads and every row the output takes: the scans'
// work is counted as each begins, before its blocks are read.
void jpeg_progress(j_common_ptr c) {
  auto* d = reinterpret_cast<j_decompress_ptr>(c);
  auto& e = *reinterpret_cast<JpegErrors*>(c->err);
  if (e.decode->stopped()) {
    jpeg_reason(e, kStopped);
    std::longjmp(e.jump, 1);
  }
  if (d->input_scan_number == e.counted_scan) return;
  e.counted_scan = d->input_scan_number;
  if (d->input_scan_number > kMaxScans) {
    jpeg_reason(e, "more than " + std::to_string(kMaxScans) + " scans");
    std::longjmp(e.jump, 1);
  }
  for (int i = 0; i < d->comps_in_scan; ++i) {
    const jpeg_component_info* comp = d->cur_comp_info[i];
    e.scan_blocks += static_cast<uint64_t>(comp->width_in_blocks) * comp->height_in_blocks;
  }
  if (e.scan_blocks > e.block_budget) {
    jpeg_reason(e, "its scans would take more than " + std::to_string(kMaxScanPasses) +
                       " passes over a picture of its size (" +
                       std::to_string(d->input_scan_number) + " scans so far)");
    std::longjmp(e.jump, 1);
  }
}

bool decode_jpeg(Decode& d) {
  auto errors = std::make_unique<JpegErrors>();
  auto info = std::make_unique<jpeg_decompress_struct>();
  auto progress = std::make_unique<jpeg_progress_mgr>();
  info->err = jpeg_std_error(&errors->mgr);
  errors->mgr.error_exit = jpeg_fail;
  errors->mgr.emit_message = jpeg_message;
  errors->decode = &d;
  errors->ended_early = false;
  errors->counted_scan = 0;
  errors->scan_blocks = 0;
  errors->block_budget = 0;
  if (setjmp(errors->jump)) {
    jpeg_destroy_decompress(info.get());
    return false;
  }
  jpeg_create_decompress(info.get());
  progress->progress_monitor = jpeg_progress;
  info->progress = progress.get();
  jpeg_mem_src(info.get(), d.data, static_cast<unsigned long>(d.size));
  jpeg_read_header(info.get(), TRUE);
  const JDIMENSION sw = info->image_width, sh = info->image_height;
  int w = 0, h = 0;
  if (!source_allowed(d.limits, sw, sh, d.error) ||
      !fit(d.limits, static_cast<int>(sw), static_cast<int>(sh), w, h, d.error)) {
    jpeg_destroy_decompress(info.get());
    return false;
  }
  uint64_t blocks = 0;
  for (int i = 0; i < info->num_components; ++i) {
    const jpeg_component_info& comp = info->comp_info[i];
    blocks += static_cast<uint64_t>(comp.width_in_blocks) * comp.height_in_blocks;
  }
  errors->block_budget = kMaxScanPasses * blocks;
  // The decoder shrinks by 2, 4 or 8 almost for free; the rest is averaged.
  unsigned denom = 8;
  while (denom > 1 && ((sw + denom - 1) / denom < static_cast<JDIMENSION>(w) ||
                       (sh + denom - 1) / denom < static_cast<JDIMENSION>(h))) {
    denom /= 2;
  }
  info->scale_num = 1;
  info->scale_denom = denom;
  info->out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(info.get());
  const int ow = static_cast<int>(info->output_width), oh = static_cast<int>(info->output_height);
  w = std::min(w, ow);
  h = std::min(h, oh);
  d.picture.width = w;
  d.picture.height = h;
  d.row.resize(static_cast<size_t>(ow) * 4);
  d.shrinker = std::make_unique<Shrinker>(ow, oh, w, h, d.picture.rgba);
  while (info->output_scanline < info->output_height) {
    if (d.stopped()) {
      jpeg_reason(*errors, kStopped);
      std::longjmp(errors->jump, 1);
    }
    JSAMPROW row = d.row.data();
    if (jpeg_read_scanlines(info.get(), &row, 1) != 1) break;
    d.shrinker->add_row(d.row.data());
  }
  const bool complete = info->output_scanline == info->output_height && !errors->ended_early;
  if (complete) jpeg_finish_decompress(info.get());
  jpeg_destroy_decompress(info.get());
  if (!complete) d.error = "cannot decode JPEG: the data ends early";
  return complete;
}

}  // namespace

bool decode_image(const uint8_t* data, size_t size, const ImageLimits& limits, DecodedImage& out,
                  std::string* error, const std::atomic<bool>* stop) {
  auto d = std::make_unique<Decode>(Decode{data, size, limits, stop, {}, {}, {}, {}, 0});
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  bool ok = false;
  if (!data || size == 0) {
    d->error = "no image data";
  } else if (size >= 8 && std::memcmp(data, kPng, 8) == 0) {
    ok = decode_png(*d);
  } else if (size >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff) {
    ok = decode_jpeg(*d);
  } else {
    d->error = "not a PNG or JPEG picture";
  }
  if (ok) {
    out = std::move(d->picture);
    d->error.clear();
  }
  if (error) *error = d->error;
  return ok;
}

}  // namespace fr
