// Reading files: listing a folder by wildcard and reading a whole file. The game only reads; the
// engine writes its outputs through the last three calls.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fr {

// Matches a file name against a pattern with '*' (any run) and '?' (one character).
bool wildcard_match(std::string_view pattern, std::string_view name);

// Full paths of the regular files directly in folder (not recursive) whose names match the
// pattern, sorted by name. A missing folder gives an empty list.
std::vector<std::string> list_files(const std::string& folder, std::string_view pattern);

// Whole-file reads with a size cap, so that a huge file is refused at once instead of stalling
// the game. Missing, not a regular file, unreadable or over the cap: nullopt, and `why` (when
// given) says which.
constexpr size_t kMaxDataFileBytes = size_t{16} << 20;     // scenes, controllers, settings, input
constexpr size_t kMaxPictureFileBytes = size_t{64} << 20;  // pictures
std::optional<std::vector<uint8_t>> read_file(const std::string& path,
                                              size_t max_bytes = kMaxPictureFileBytes,
                                              std::string* why = nullptr);
std::optional<std::string> read_text_file(const std::string& path,
                                          size_t max_bytes = kMaxDataFileBytes,
                                          std::string* why = nullptr);

// A picture decoded to RGBA8, rows from top to bottom.
struct DecodedImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

// What a decoded picture may be. The header's size is checked against the source limits before
// any pixel is decoded, so a file claiming a huge picture costs nothing.
struct ImageLimits {
  int max_side = 4096;        // the decoded picture is at most this wide and high
  bool scale_to_fit = false;  // a larger picture: scaled down to fit (true) or refused (false)
  // Pictures scaled down to fit are read row by row, so only these bound the work.
  int max_source_side = 16384;
  uint64_t max_source_pixels = 40'000'000;
  // An interlaced PNG's rows come in passes over the whole picture: one that must be scaled is
  // decoded whole first, so it may have at most this many pixels (what a 4096 x 4096 one holds).
  uint64_t max_whole_pixels = uint64_t{4096} * 4096;
};

// Decodes PNG or JPEG data, told apart by their signatures, not by a file name. A JPEG whose
// scans would cost more than 64 passes over a picture of its size is refused as soon as that
// shows. Anything that is no picture, is damaged or breaks the limits gives false with the
// reason in error. When `stop` turns true (from another thread) the decode ends at its next row
// of pixels, refused.
bool decode_image(const uint8_t* data, size_t size, const ImageLimits& limits, DecodedImage& out,
                  std::string* error = nullptr, const std::atomic<bool>* stop = nullptr);

// What an output (a recording, a trace, a screenshot, the settings) may be written over: a
// regular file, or nothing yet. A symbolic link to a regular file is written through: the file it
// points to is replaced and the link stays. Anything else (a folder, a device, a pipe, a socket, a
// link to one of those or to nothing) is refused. Empty when path may be written, otherwise the
// reason ("is a device", "the folder ... does not exist", ...).
std::string output_problem(const std::string& path);

// Writes data to path through a temporary file in the same folder, flushed and renamed into
// place, so the file is never left half-written. Creates missing parent folders. Refuses what
// output_problem refuses; false with the reason in `why` (when given) when the file could not be
// written, and the old file is then kept as it was.
bool write_file_atomic(const std::string& path, std::string_view data, std::string* why = nullptr);

// Where a damaged data file (the settings, a route's record) is kept for inspection:
// "<path>.damaged", or when that is taken "<path>.damaged.2", ".3" and on. The oldest copies are
// removed first so that with the new one at most ten remain.
std::string next_damaged_copy(const std::string& path);

// Moves a damaged data file to its next damaged copy and logs one warning naming what it is
// ("settings file", "route record") and what the game does instead.
void set_aside_damaged(const std::string& path, const std::string& what,
                       const std::string& instead);

// Opens path for a stream of writes (a trace), truncated, when output_problem allows it; the
// check is made on the opened file itself, so nothing but a regular file is ever written. Null
// with the reason in `why` otherwise.
std::FILE* open_output_stream(const std::string& path, std::string& why);

// Removes the temporary files that write_file_atomic leaves next to path when a process dies in
// the middle of a write ("<path>.tmp-<pid>-<count>"): those of this process, of a process that
// is gone, and any older than old_age, which no write takes. A living process's fresh one may be
// mid-write and is left alone. Call it before this process writes path; returns how many went.
int remove_stale_temporaries(const std::string& path,
                             std::chrono::seconds old_age = std::chrono::minutes(10));

}  // namespace fr
