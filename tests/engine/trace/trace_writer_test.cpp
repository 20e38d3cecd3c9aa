// The trace file: refused when it may not be written, and a write that fails ends the run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <stdexcept>
#include <string>

#include "engine/trace/trace_writer.h"
#include "platform/files.h"
#include "tests/engine/file_size_limit.h"
#include "tests/engine/temp_dir.h"
#include "tests/support/test_world.h"

namespace fr::test {
namespace {

using testing_support::TempDir;

std::string error_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return {};
}

// A write that fails ends the run at that frame, not at its end; one that fails only when the
// last lines are flushed fails the close.
TEST(TraceWriter, AFailingWriteIsAnErrorNamingTheFile) {
  TestWorld w;
  w->create_object("Crate");
  TempDir dir;
  const std::string path = dir.file("t.jsonl");
  testing_support::FileSizeLimit limit(4096);
  TraceWriter trace(*w, path, {"Crate:transform.position"});
  int frames = 0;
  const std::string error = error_of([&] {
    for (; frames < 1000; ++frames) {
      w.step();
      trace.write_frame();
    }
  });
  EXPECT_LT(frames, 1000) << "the run went on after the failed write";
  EXPECT_EQ(error, "could not write the trace file " + path + ": File too large");
  EXPECT_EQ(error_of([&] { trace.close(); }), "") << "the failure is reported once";

  const std::string short_path = dir.file("short.jsonl");
  testing_support::FileSizeLimit tiny(100);
  TraceWriter buffered(*w, short_path, {"Crate:transform.position"});
  for (int i = 0; i < 5; ++i) {
    w.step();
    buffered.write_frame();  // held in the stream's buffer
  }
  EXPECT_EQ(error_of([&] { buffered.close(); }),
            "could not write the trace file " + short_path + ": File too large");
}

TEST(TraceWriter, ClosingWritesWhatIsBuffered) {
  TestWorld w;
  w->create_object("Crate");
  TempDir dir;
  const std::string path = dir.file("t.jsonl");
  TraceWriter trace(*w, path, {"Crate:transform.position"});
  w.step();
  trace.write_frame();
  trace.close();
  const auto text = read_text_file(path);
  ASSERT_TRUE(text);
  EXPECT_EQ(nlohmann::json::parse(*text)["frame"], 1);
}

TEST(TraceWriter, APipeIsNoTraceFile) {
  TestWorld w;
  w->create_object("Crate");
  TempDir dir;
  const std::string path = dir.file("pipe");
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  const std::string error = error_of([&] { TraceWriter(*w, path, {"Crate:transform.position"}); });
  EXPECT_EQ(error, "cannot write the trace file " + path + ": is a pipe");
}

}  // namespace
}  // namespace fr::test
