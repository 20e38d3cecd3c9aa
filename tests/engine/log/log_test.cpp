// The log sink and its capture in tests.
#include <gtest/gtest.h>

#include "platform/log.h"

namespace fr {
namespace {

// Checks log lines by level, text and count, first through one capture, then through two nested
// ones, and finally as prefixed text on stderr.
TEST(Log, CaptureRecordsLevelsAndText) {
  LogCapture capture;
  log_info("Plane Sequence Time: 12.5");
  log_warning("careful");
  log_error("GroundChecker did not find a CharacterController component.");
  ASSERT_EQ(capture.lines().size(), 3u);
  EXPECT_EQ(capture.lines()[0].level, LogLevel::info);
  EXPECT_EQ(capture.lines()[0].text, "Plane Sequence Time: 12.5");
  EXPECT_EQ(capture.lines()[2].text, "GroundChecker did not find a CharacterController component.");
  EXPECT_EQ(capture.count(LogLevel::warning), 1);
  EXPECT_EQ(capture.count(LogLevel::error), 1);
  EXPECT_TRUE(capture.contains("Sequence Time"));
  EXPECT_FALSE(capture.contains("nothing like this"));
}

// A line reaches only the innermost live capture: "two" goes to inner alone, and once inner is
// destroyed at the end of its block, "three" goes to outer again.
TEST(Log, NestedCapturesStack) {
  LogCapture outer;
  log_info("one");
  {
    LogCapture inner;
    log_info("two");
    EXPECT_EQ(inner.lines().size(), 1u);
    EXPECT_TRUE(inner.contains("two"));
  }
  log_info("three");
  ASSERT_EQ(outer.lines().size(), 2u);
  EXPECT_EQ(outer.lines()[1].text, "three");
  EXPECT_FALSE(outer.contains("two"));
}

// The level prefix and the newline are added by the log, so callers pass bare text.
TEST(Log, WritesPrefixedLinesToStderr) {
  testing::internal::CaptureStderr();
  log_info("a");
  log_warning("b");
  log_error("c");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "info: a\nwarning: b\nerror: c\n");
}

}  // namespace
}  // namespace fr
