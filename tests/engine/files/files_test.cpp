// Folder listing by wildcard, whole-file reads and atomic writes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "tests/engine/file_size_limit.h"
#include "tests/engine/temp_dir.h"

namespace fr {
namespace {

using testing_support::TempDir;

// The stream is a temporary, so it is flushed and closed at the end of this statement and the file
// is complete for the next call. A file already there is cut to nothing first. The parent folder
// must exist, since a failed open is not reported.
void touch(const std::string& path, const std::string& text = "x") {
  std::ofstream(path, std::ios::binary) << text;
}

TEST(Files, WildcardMatch) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // The pattern must cover the whole name and case counts: "*.png*" takes "b.png.bak" because the
  // last star swallows ".bak", but not "png", which has no dot. The row with many stars has no b
  // to find, so a matcher that tries every split of the run of a's would take very long there.
  const Case cases[] = {
      {"*.png*", "a.png", true},
      {"*.png*", "b.png.bak", true},
      {"*.png*", "png", false},
      {"*.png*", "a.PNG", false},
      {"*.png*", ".png", true},
      {"*", "", true},
      {"", "", true},
      {"", "a", false},
      {"?", "a", true},
      {"?", "", false},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},
      {"**a", "bba", true},
      {"*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
      {"abc", "abcd", false},
      {"abc*", "abcd", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(wildcard_match(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

TEST(Files, ListFilesIsFlatSortedAndFiltered) {
  TempDir dir;
  touch(dir.file("b.png.bak"));
  touch(dir.file("a.png"));
  touch(dir.file("png"));
  touch(dir.file("c.PNG"));
  std::filesystem::create_directory(dir.file("sub.png"));
  touch(dir.file("sub.png/d.png"));
  EXPECT_EQ(list_files(dir.path(), "*.png*"),
            (std::vector<std::string>{dir.file("a.png"), dir.file("b.png.bak")}));
  // The four are a.png, b.png.bak, c.PNG and png; neither the folder sub.png nor the file inside
  // it counts.
  EXPECT_EQ(list_files(dir.path(), "*").size(), 4u);
  EXPECT_TRUE(list_files(dir.file("missing"), "*").empty());
  EXPECT_TRUE(list_files(dir.file("a.png"), "*").empty());  // a file is not a folder
}

TEST(Files, ReadWholeFiles) {
  TempDir dir;
  // The length is given because the text holds a zero byte, where a plain C string would end after
  // "bin".
  const std::string data("bin\0ary\xff", 8);
  touch(dir.file("f"), data);
  const auto bytes = read_file(dir.file("f"));
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), data);
  EXPECT_EQ(read_text_file(dir.file("f")), data);
  touch(dir.file("empty"), "");
  // An empty file gives a present but empty string, unlike a missing file, which gives no value.
  EXPECT_EQ(read_text_file(dir.file("empty")), std::string());
  EXPECT_FALSE(read_file(dir.file("missing")));
  EXPECT_FALSE(read_text_file(dir.path()));  // a folder is not a file
}

TEST(Files, ReadWithASizeLimitRefusesALargerFileBeforeReadingIt) {
  TempDir dir;
  touch(dir.file("f"), "12345678");
  std::string error;
  // The limit is inclusive: 8 bytes pass with 8 allowed and fail with 7.
  EXPECT_EQ(read_file(dir.file("f"), 8, &error)->size(), 8u);
  EXPECT_FALSE(read_file(dir.file("f"), 7, &error));
  EXPECT_NE(error.find("is 8 bytes, more than the 7 allowed"), std::string::npos) << error;
  EXPECT_FALSE(read_file(dir.file("missing"), 7, &error));
  EXPECT_FALSE(error.empty());
}

TEST(Files, WriteAtomicReplacesAndCreatesFolders) {
  TempDir dir;
  const std::string path = dir.file("deep/er/settings.json");
  ASSERT_TRUE(write_file_atomic(path, "first"));
  ASSERT_TRUE(write_file_atomic(path, "second"));
  EXPECT_EQ(read_text_file(path), "second");
  // Nothing but the file itself is left behind.
  EXPECT_EQ(list_files(dir.file("deep/er"), "*"), std::vector<std::string>{path});
}

TEST(Files, WriteThatFailsHalfwayKeepsTheOldFile) {
  TempDir dir;
  const std::string path = dir.file("keep.json");
  ASSERT_TRUE(write_file_atomic(path, "old"));
  {
    // The limit covers the whole process, so the block lifts it before anything else is written.
    // Four bytes are fewer than the new content needs, so the write breaks off partway.
    testing_support::FileSizeLimit limit(4);
    EXPECT_FALSE(write_file_atomic(path, "a much longer new content"));
  }
  EXPECT_EQ(read_text_file(path), "old");
  EXPECT_EQ(list_files(dir.path(), "*"), std::vector<std::string>{path});
}

TEST(Files, WriteIntoReadOnlyFolderKeepsTheOldFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  TempDir dir;
  const std::string path = dir.file("keep.json");
  ASSERT_TRUE(write_file_atomic(path, "old"));
  ::chmod(dir.path().c_str(), 0500);
  // Mode 0500 lets the folder be read and entered but no entry be added or replaced. The old file
  // itself stays writable, so overwriting it in place would succeed here; the expected failure
  // shows the write goes through a new folder entry.
  EXPECT_FALSE(write_file_atomic(path, "new"));
  ::chmod(dir.path().c_str(), 0700);
  EXPECT_EQ(read_text_file(path), "old");
  EXPECT_EQ(list_files(dir.path(), "*"), std::vector<std::string>{path});
}

}  // namespace
}  // namespace fr
