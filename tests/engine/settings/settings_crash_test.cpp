// The settings file survives a game killed in the middle of writing it: whenever the process
// dies, the store reads back as one whole generation of values, the last one written or the one
// being written, never a damaged or mixed file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "platform/log.h"
#include "platform/settings.h"
#include "tests/engine/temp_dir.h"

namespace fr {
namespace {

constexpr const char* kKeys[] = {"ResolutionX", "ResolutionY", "shadow", "texture", "fps"};

// In the child: writes generation after generation, each key holding the generation number. It
// reports each generation on `out` just before flushing it, and starts the next one only when
// the parent says so on `in`, so the parent knows which write a kill interrupts. Never returns.
[[noreturn]] void write_generations(const std::string& path, int out, int in) {
  Settings s(path);
  for (int generation = 1;; ++generation) {
    for (const char* k : kKeys)
      s.set(k, generation);
    if (::write(out, &generation, sizeof generation) != sizeof generation) std::_Exit(2);
    s.flush();
    char go = 0;
    if (::read(in, &go, 1) != 1) std::_Exit(0);
  }
}

TEST(SettingsCrash, AKilledWriterLeavesTheOldOrTheNewGenerationWhole) {
  testing_support::TempDir dir;
  const std::string path = dir.file("settings.json");
  std::mt19937 random(7);  // where each kill lands: after 1..20 reported generations
  for (int run = 0; run < 25; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    int last_seen = 0;
    {
      LogCapture quiet;
      last_seen = Settings(path).get("shadow");
    }
    int up[2], down[2];
    ASSERT_EQ(::pipe(up), 0);
    ASSERT_EQ(::pipe(down), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(up[0]);
      ::close(down[1]);
      write_generations(path, up[1], down[0]);
    }
    ::close(up[1]);
    ::close(down[0]);
    const int reports = std::uniform_int_distribution<int>(1, 20)(random);
    int reported = 0;
    for (int i = 0; i < reports; ++i) {
      ASSERT_EQ(::read(up[0], &reported, sizeof reported), static_cast<ssize_t>(sizeof reported));
      if (i + 1 < reports) {
        ASSERT_EQ(::write(down[1], "g", 1), 1);
      }
    }
    // The child is flushing generation `reported`, or has just finished it.
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(up[0]);
    ::close(down[1]);

    LogCapture log;
    Settings s(path);
    EXPECT_EQ(log.lines().size(), 0u) << "the store was read as damaged";
    EXPECT_FALSE(std::filesystem::exists(path + ".damaged"));
    // Generation numbers restart at 1 in every child; the file holds one generation whole: the
    // one being written when the kill came, the one before it, or (nothing flushed yet in this
    // child) what the previous run left.
    const int g = s.get("shadow");
    for (const char* k : kKeys)
      EXPECT_EQ(s.get(k), g) << k;
    EXPECT_TRUE(g == reported || g == reported - 1 || g == last_seen) << g << " vs " << reported;
  }
}

}  // namespace
}  // namespace fr
