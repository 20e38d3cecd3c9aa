// Folder listing by wildcard, whole-file reads and atomic writes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "tests/engine/file_size_limit.h"
#include "tests/engine/temp_dir.h"

namespace fr {
namespace {

using testing_support::TempDir;

// The temporary stream is destroyed at the end of the statement, so the bytes are flushed and the
// file closed before a test reads it. An existing file is truncated. The parent folder must
// already exist, since an output stream creates none, and a failed open is not reported here.
void touch(const std::string& path, const std::string& text = "x") {
  std::ofstream(path, std::ios::binary) << text;
}

TEST(Files, WildcardMatch) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // A pattern has to cover the whole name, so "abc" does not match "abcd" but "abc*" does. A star
  // may stand for no characters, a question mark needs exactly one, and case counts. The long row
  // of a's has no final b, so a matcher that tries every split among the stars would do a great
  // deal of work before it answers false.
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
  // The folder's own name fits "*.png*", and so does the file inside it. Neither may be listed,
  // which shows that folders are left out and not descended into.
  std::filesystem::create_directory(dir.file("sub.png"));
  touch(dir.file("sub.png/d.png"));
  // b.png.bak was created before a.png, so the expected order comes from sorting and not from
  // creation.
  EXPECT_EQ(list_files(dir.path(), "*.png*"),
            (std::vector<std::string>{dir.file("a.png"), dir.file("b.png.bak")}));
  EXPECT_EQ(list_files(dir.path(), "*").size(), 4u);
  EXPECT_TRUE(list_files(dir.file("missing"), "*").empty());
  EXPECT_TRUE(list_files(dir.file("a.png"), "*").empty());  // a file is not a folder
}

TEST(Files, ReadWholeFiles) {
  TempDir dir;
  // The explicit length of 8 is needed because the literal holds a zero byte; without it the
  // string would end after "bin". The 0xff byte is not valid UTF-8, so the text read must pass
  // bytes through unchanged too.
  const std::string data("bin\0ary\xff", 8);
  touch(dir.file("f"), data);
  const auto bytes = read_file(dir.file("f"));
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), data);
  EXPECT_EQ(read_text_file(dir.file("f")), data);
  touch(dir.file("empty"), "");
  // An empty file is a successful read of an empty string, distinct from the failure reported for
  // a missing file.
  EXPECT_EQ(read_text_file(dir.file("empty")), std::string());
  EXPECT_FALSE(read_file(dir.file("missing")));
  EXPECT_FALSE(read_text_file(dir.path()));  // a folder is not a file
}

TEST(Files, ReadWithASizeLimitRefusesALargerFileBeforeReadingIt) {
  TempDir dir;
  touch(dir.file("f"), "12345678");
  std::string error;
  // The limit is inclusive: 8 bytes pass under a limit of 8 and are refused under 7.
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
    // The old content is written before the limit starts. The new text is 25 bytes, so it cannot
    // fit in 4. The limit covers the whole process, and the inner block ends it before the checks
    // below.
    testing_support::FileSizeLimit limit(4);
    std::string why;
    EXPECT_FALSE(write_file_atomic(path, "a much longer new content", &why));
    EXPECT_EQ(why, std::error_code(EFBIG, std::generic_category()).message());
  }
  EXPECT_EQ(read_text_file(path), "old");
  EXPECT_EQ(list_files(dir.path(), "*"), std::vector<std::string>{path});
}

// An output may replace a regular file or create a missing one; a link to a regular file is
// written through. Everything else is refused, named, and left as it was. Every node is made in
// the test's own folder; the device (a null device, harmless even if written) only as root.
TEST(Files, AnOutputIsARegularFileOrNothingYet) {
  TempDir dir;
  touch(dir.file("file"), "old");
  std::filesystem::create_directory(dir.file("folder"));
  // A plain open of a pipe for writing waits until a reader appears, and there is none here, so
  // the kind of node has to be found out before it is opened.
  ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
  const bool device = ::mknod(dir.file("device").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
  // Relative link targets are resolved from the folder that holds the link, not from the working
  // directory.
  std::filesystem::create_symlink("folder", dir.file("link_to_folder"));
  std::filesystem::create_symlink("pipe", dir.file("link_to_pipe"));
  std::filesystem::create_symlink("gone", dir.file("link_to_nothing"));
  struct Case {
    std::string name;
    std::string says;  // empty: may be written
  };
  std::vector<Case> cases = {
      {"file", ""},
      {"new", ""},
      {"folder", "is a folder"},
      {"pipe", "is a pipe"},
      {"link_to_folder", "is a symbolic link to a folder"},
      {"link_to_pipe", "is a symbolic link to a pipe"},
      {"link_to_nothing", "is a symbolic link that leads to nothing"},
      {"missing/new", "the folder " + dir.file("missing") + " does not exist"}};
  if (device) {
    cases.push_back({"device", "is a device"});
    std::filesystem::create_symlink("device", dir.file("link_to_device"));
    cases.push_back({"link_to_device", "is a symbolic link to a device"});
  }
  for (const Case& c : cases) {
    const std::string path = dir.file(c.name);
    EXPECT_EQ(output_problem(path), c.says) << c.name;
    // Writable names have no refusal to check. The missing folder is left out because
    // write_file_atomic creates missing folders, so that write would succeed although
    // output_problem names a problem.
    if (c.says.empty() || c.name == "missing/new") continue;
    // symlink_status looks at the link itself without following it. If a write renamed a new file
    // over the link, the type would change from symlink to regular and the last check of the loop
    // would catch it.
    const auto kind = std::filesystem::symlink_status(path).type();
    std::string why;
    EXPECT_FALSE(write_file_atomic(path, "new", &why)) << c.name;
    EXPECT_EQ(why, c.says) << c.name;
    std::FILE* stream = open_output_stream(path, why);
    EXPECT_EQ(stream, nullptr) << c.name;
    if (stream) std::fclose(stream);
    EXPECT_EQ(why, c.says) << c.name;
    EXPECT_EQ(std::filesystem::symlink_status(path).type(), kind) << c.name << " was replaced";
  }
  // Skipping ends the test, so it comes after the loop, when every other case has already run.
  if (!device) GTEST_SKIP() << "device nodes are made only as root; the rest held";
}

TEST(Files, AnOutputThroughALinkReplacesTheFileItLeadsToAndKeepsTheLink) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("real"));
  touch(dir.file("real/target"), "old");
  std::filesystem::create_symlink("real/target", dir.file("link"));
  EXPECT_EQ(output_problem(dir.file("link")), "");
  // Renaming a temporary file onto the link's own path would replace the link and leave the target
  // with "old". The link must therefore be resolved first, which the next two checks confirm.
  ASSERT_TRUE(write_file_atomic(dir.file("link"), "atomic"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link")));
  EXPECT_EQ(read_text_file(dir.file("real/target")), "atomic");
  std::string why;
  std::FILE* stream = open_output_stream(dir.file("link"), why);
  ASSERT_NE(stream, nullptr) << why;
  std::fputs("streamed", stream);
  // Closing flushes the buffered text, which the read below depends on.
  std::fclose(stream);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link")));
  EXPECT_EQ(read_text_file(dir.file("real/target")), "streamed");
  // No temporary file is left beside the link or the target.
  EXPECT_EQ(list_files(dir.path(), "*").size(), 1u);
  EXPECT_EQ(list_files(dir.file("real"), "*"), std::vector<std::string>{dir.file("real/target")});
}

TEST(Files, WriteIntoReadOnlyFolderKeepsTheOldFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  TempDir dir;
  const std::string path = dir.file("keep.json");
  ASSERT_TRUE(write_file_atomic(path, "old"));
  ::chmod(dir.path().c_str(), 0500);
  // Mode 0500 stops new entries in the folder but leaves the file's own permissions alone. An
  // overwrite in place would still succeed, so this failure shows that the write needs a new entry
  // beside the old file.
  EXPECT_FALSE(write_file_atomic(path, "new"));
  ::chmod(dir.path().c_str(), 0700);
  EXPECT_EQ(read_text_file(path), "old");
  EXPECT_EQ(list_files(dir.path(), "*"), std::vector<std::string>{path});
}

}  // namespace
}  // namespace fr
