// The settings store: persistence, damaged files, and writes that never leave a broken file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/settings.h"
#include "tests/engine/file_size_limit.h"
#include "tests/engine/temp_dir.h"

namespace fr {
namespace {

using testing_support::TempDir;

// The temporary stream closes at the end of the statement, so the bytes are on disk before a store
// opens the path. Empty text still creates a file, which the empty case below relies on.
void write_raw(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

TEST(Settings, RoundTripBetweenRuns) {
  TempDir dir;
  const std::string path = dir.file("settings.json");
  {
    // The braces end this store before `again` opens the same file; without them "shadow", set
    // after the last flush, would not be on disk yet.
    Settings s(path);
    EXPECT_FALSE(s.has("bloom"));
    EXPECT_EQ(s.get("bloom"), 0);  // a missing key reads 0
    EXPECT_EQ(s.get("bloom", 7), 7);
    s.set("bloom", 1);
    s.set("ResolutionX", 1280);
    s.set("fps", -1);
    s.flush();
    EXPECT_FALSE(s.dirty());
    s.set("shadow", 2);  // written by the destructor
  }
  Settings again(path);
  EXPECT_EQ(again.values(), (std::map<std::string, int>{
                                {"ResolutionX", 1280}, {"bloom", 1}, {"fps", -1}, {"shadow", 2}}));
  EXPECT_EQ(list_files(dir.path(), "*"), std::vector<std::string>{path});  // no temporary left
}

TEST(Settings, OnlyChangesMakeItDirty) {
  Settings s;
  s.set("texture", 2);
  EXPECT_TRUE(s.dirty());
  s.flush();
  EXPECT_FALSE(s.dirty());
  // Setting the value already held is no change, and neither is removing an absent key, so both
  // leave the store clean after the flush.
  s.set("texture", 2);
  EXPECT_FALSE(s.dirty());
  s.remove("absent");
  EXPECT_FALSE(s.dirty());
  s.remove("texture");
  EXPECT_TRUE(s.dirty());
  EXPECT_FALSE(s.has("texture"));
}

TEST(Settings, MissingFileStartsEmptyWithoutWarning) {
  TempDir dir;
  LogCapture log;
  Settings s(dir.file("none.json"));
  EXPECT_TRUE(s.values().empty());
  EXPECT_TRUE(log.lines().empty());
}

TEST(Settings, DamagedFilesAreMovedAsideWithOneWarning) {
  const std::string cases[] = {
      "{\"bloom\": 1, \"fps\"",    // truncated
      "garbage \x01\x02",          // not JSON
      "[1, 2, 3]",                 // not an object
      "{\"bloom\": 1.5}",          // not an integer
      "{\"bloom\": \"1\"}",        // a string
      "{\"bloom\": 99999999999}",  // does not fit an int
      "",                          // empty
  };
  for (const auto& text : cases) {
    SCOPED_TRACE(text);
    TempDir dir;
    const std::string path = dir.file("settings.json");
    write_raw(path, text);
    LogCapture log;
    {
      Settings s(path);
      EXPECT_TRUE(s.values().empty());
      EXPECT_EQ(s.get("bloom"), 0);
      ASSERT_EQ(log.lines().size(), 1u);
      EXPECT_EQ(log.lines()[0].level, LogLevel::warning);
      EXPECT_TRUE(log.contains(path));
      EXPECT_TRUE(log.contains(path + ".damaged"));
      EXPECT_EQ(read_text_file(path + ".damaged"), text);
      EXPECT_FALSE(read_text_file(path));
      s.set("bloom", 1);
    }
    EXPECT_EQ(Settings(path).get("bloom"), 1);
    EXPECT_EQ(log.lines().size(), 1u);
  }
}

// Each damaged file is kept beside the earlier ones, numbered in the order they came, so that
// a second bad hand edit does not lose the first; past ten copies the oldest goes.
TEST(Settings, EveryDamagedFileIsKeptUpToTheLatestTen) {
  TempDir dir;
  const std::string path = dir.file("settings.json");
  auto damage = [&](int i) {
    write_raw(path, "{\"edit\": " + std::to_string(i));  // never closed
    LogCapture log;
    Settings s(path);
    EXPECT_EQ(log.lines().size(), 1u);
    return log.lines().empty() ? std::string() : log.lines()[0].text;
  };
  EXPECT_NE(damage(1).find("kept as " + path + ".damaged,"), std::string::npos);
  EXPECT_NE(damage(2).find("kept as " + path + ".damaged.2,"), std::string::npos);
  EXPECT_EQ(read_text_file(path + ".damaged"), "{\"edit\": 1");
  EXPECT_EQ(read_text_file(path + ".damaged.2"), "{\"edit\": 2");
  // Names that only look like copies are not counted or touched.
  for (const char* other : {"settings.json.damaged.02", "settings.json.damaged.x",
                            "settings.json.damagedX", "other.json.damaged.9"})
    write_raw(dir.file(other), "not ours");
  for (int i = 3; i <= 12; ++i)
    damage(i);
  std::vector<std::string> kept;
  for (int n = 3; n <= 12; ++n)
    kept.push_back(path + ".damaged." + std::to_string(n));
  for (const char* other : {"other.json.damaged.9", "settings.json.damaged.02",
                            "settings.json.damaged.x", "settings.json.damagedX"})
    kept.push_back(dir.file(other));
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(list_files(dir.path(), "*"), kept);
  EXPECT_EQ(read_text_file(path + ".damaged.12"), "{\"edit\": 12");
}

// A process killed in the middle of a write leaves its temporary file; the next load removes
// those nobody can still be writing: this process's own, a gone process's and old ones. A fresh
// one of a living process may be mid-write and stays, and so does every other name.
TEST(Settings, LoadingRemovesTheTemporaryFilesOfWritesThatNeverFinished) {
  TempDir dir;
  const std::string path = dir.file("settings.json");
  const std::string living = std::to_string(::getppid());  // the test's parent is running
  const std::string gone = "2147483646";                   // above any pid the system gives
  struct Case {
    std::string name;
    bool removed;
    bool old = false;
  };
  const Case cases[] = {
      {"settings.json.tmp-" + gone + "-0", true},
      {"settings.json.tmp-" + std::to_string(::getpid()) + "-3", true},
      {"settings.json.tmp-" + living + "-7", false},
      {"settings.json.tmp-" + living + "-8", true, true},
      {"settings.json.tmp-" + gone, false},
      {"settings.json.tmp-" + gone + "-", false},
      {"settings.json.tmp-" + gone + "-1x", false},
      {"settings.json.tmp--1-1", false},
      {"settings.json.tmpx-" + gone + "-1", false},
      {"other.json.tmp-" + gone + "-1", false},
  };
  for (const Case& c : cases) {
    write_raw(dir.file(c.name), "{\"bloom\"");
    if (c.old) {
      std::filesystem::last_write_time(
          dir.file(c.name), std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    }
  }
  LogCapture log;
  Settings s(path);  // no settings file yet: killed during the very first write
  EXPECT_TRUE(log.lines().empty());
  for (const Case& c : cases)
    EXPECT_EQ(std::filesystem::exists(dir.file(c.name)), !c.removed) << c.name;
}

// A huge file is no store of ours: set aside at once, unread, like any damaged one.
TEST(Settings, AnOversizedFileIsSetAsideUnread) {
  TempDir dir;
  const std::string path = dir.file("settings.json");
  // 3u << 20 is 3145728 spaces inside an otherwise valid object, so only the size can be the
  // ground for refusing it.
  write_raw(path, "{\"bloom\": 1" + std::string(3u << 20, ' ') + "}");
  LogCapture log;
  Settings s(path);
  EXPECT_TRUE(s.values().empty());
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(path + ".damaged"));
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(Settings, FailedFlushKeepsOldFileAndStaysDirty) {
  TempDir dir;
  const std::string path = dir.file("settings.json");
  {
    Settings s(path);
    s.set("bloom", 1);
  }
  const auto before = read_text_file(path);
  // Stops here if the file is absent; otherwise the later comparison with `before` could pass on
  // two empty results.
  ASSERT_TRUE(before);

  LogCapture log;
  Settings s(path);
  s.set("bloom", 0);
  // The key's 35 characters alone exceed the limit of 8 set below, so the write cannot fit.
  s.set("a_key_long_enough_to_pass_the_limit", 123456);
  {
    // The limit lasts only for these braces; the flush at the end of the test needs it lifted.
    testing_support::FileSizeLimit limit(8);
    s.flush();
    s.flush();  // every frame flushes: the failure is reported once
  }
  EXPECT_TRUE(s.dirty());
  EXPECT_EQ(log.count(LogLevel::error), 1);
  EXPECT_TRUE(log.contains(path));
  EXPECT_EQ(read_text_file(path), before);
  EXPECT_EQ(list_files(dir.path(), "*"), std::vector<std::string>{path});

  s.flush();  // writable again: the values land
  EXPECT_FALSE(s.dirty());
  EXPECT_EQ(Settings(path).get("a_key_long_enough_to_pass_the_limit"), 123456);
}

TEST(Settings, ReadOnlyFolderKeepsTheOldFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  TempDir dir;
  const std::string path = dir.file("settings.json");
  {
    Settings s(path);
    s.set("bloom", 1);
  }
  LogCapture log;
  Settings s(path);
  s.set("bloom", 0);
  ::chmod(dir.path().c_str(), 0500);
  // The folder now refuses new entries and renames while settings.json itself stays writable, so a
  // store that overwrote the file in place would succeed here and fail the checks below.
  s.flush();
  ::chmod(dir.path().c_str(), 0700);
  EXPECT_TRUE(s.dirty());
  EXPECT_EQ(log.count(LogLevel::error), 1);
  // `s` is still alive and dirty, so this second store sees only what is on disk: the 1 from the
  // first block.
  EXPECT_EQ(Settings(path).get("bloom"), 1);
}

// The store is an output like the others: a pipe (or anything but a regular file) in its place
// is never replaced, and the failed write says why; a link to a regular file is written through.
TEST(Settings, AStoreThatIsNoRegularFileIsLeftInPlace) {
  TempDir dir;
  const std::string path = dir.file("settings.json");
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  LogCapture log;
  Settings s(path);
  s.set("bloom", 1);
  s.flush();
  EXPECT_TRUE(s.dirty());
  EXPECT_EQ(log.count(LogLevel::error), 1);
  EXPECT_TRUE(log.contains("could not write settings file " + path + ": is a pipe"));
  EXPECT_TRUE(std::filesystem::is_fifo(path));
}

TEST(Settings, AStoreThroughALinkKeepsTheLink) {
  TempDir dir;
  const std::string target = dir.file("kept.json"), link = dir.file("settings.json");
  write_raw(target, "{}");
  std::filesystem::create_symlink("kept.json", link);
  {
    Settings s(link);
    s.set("bloom", 1);
  }
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(Settings(target).get("bloom"), 1);
}

TEST(Settings, MemoryOnlyWritesNothing) {
  Settings s;
  s.set("fps", 60);
  s.flush();
  EXPECT_FALSE(s.dirty());
  EXPECT_EQ(s.get("fps"), 60);
  EXPECT_TRUE(s.path().empty());
}

}  // namespace
}  // namespace fr
