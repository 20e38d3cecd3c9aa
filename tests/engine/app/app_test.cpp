// Opening links and the persistent data folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "platform/app.h"
#include "platform/log.h"
#include "tests/engine/temp_dir.h"

namespace fr {
namespace {

// The stub opener records each link and reports success, so the test can compare what arrives with
// what was passed. Spaces, quotes and shell characters must come through unescaped, and the
// upper-case HTTPS link shows that the scheme is matched without regard to case.
TEST(App, LinksReachTheOpenerUnchanged) {
  App app;
  std::vector<std::string> handed;
  app.opener = [&](const std::string& url) {
    handed.push_back(url);
    return true;
  };
  const std::vector<std::string> urls = {
      "https://x.test/a b;rm -rf $HOME",
      "http://x.test/?q=`id`&r=$(whoami)|cat'\"",
      "mailto:someone@x.test?subject=hi there",
      "HTTPS://X.TEST/",
  };
  LogCapture log;
  for (const auto& u : urls)
    app.open_url(u);
  EXPECT_EQ(handed, urls);
  EXPECT_EQ(app.opened_urls, urls);
  EXPECT_TRUE(log.lines().empty());
}

TEST(App, OtherLinksAreRefused) {
  App app;
  int calls = 0;
  app.opener = [&](const std::string&) {
    ++calls;
    return true;
  };
  const char* refused[] = {
      "file:///etc/passwd",
      "javascript:alert(1)",
      "ftp://x.test/",
      "/usr/bin/xterm",
      "-e sh",
      "",
      "https://x.test/\nsecond line",
      "httpx://x.test",
      "mailto",
  };
  LogCapture log;
  for (const char* u : refused)
    app.open_url(u);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(app.opened_urls.empty());
  // One warning for each refused link, nine here, so a refusal is neither silent nor logged twice.
  EXPECT_EQ(log.count(LogLevel::warning), static_cast<int>(std::size(refused)));
  EXPECT_TRUE(log.contains("refused to open link: file:///etc/passwd"));
  EXPECT_TRUE(log.contains("refused to open link: javascript:alert(1)"));
}

// An allowed link whose opener returns false leaves exactly one warning, and that warning names
// the link.
TEST(App, FailedOpenIsLogged) {
  App app;
  app.opener = [](const std::string&) { return false; };
  LogCapture log;
  app.open_url("https://x.test/");
  EXPECT_EQ(log.count(LogLevel::warning), 1);
  EXPECT_TRUE(log.contains("https://x.test/"));
}

// Reads what a writer puts into the FIFO until it closes it; poll's timeout only guards against
// a hang when nothing was started.
std::string read_fifo(const std::string& path) {
  // O_NONBLOCK lets the open return before there is a writer; a plain read-only open of a FIFO
  // would block here, ahead of poll and its timeout.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  std::string out;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 20000) <= 0) break;
    char buf[256];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    // Zero means the writer has closed its end, the normal way out; a read error ends the loop
    // too.
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

TEST(App, SystemOpenerGetsTheLinkAsOneArgument) {
  testing_support::TempDir dir;
  const std::string fifo = dir.file("argv");
  // The FIFO has to exist before the script runs, or the script's redirection would create an
  // ordinary file in its place.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string script = dir.file("opener");
  // The script prints its argument count and then each argument, all followed by a bar. A link
  // split at its space would give a count above 1. The temporary stream closes at the end of this
  // statement, so the script is complete before it is run.
  std::ofstream(script) << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << fifo << "'\n";
  ::chmod(script.c_str(), 0700);

  App app;
  app.system_opener = script;
  const std::string url = "https://x.test/a b;rm -rf $HOME";
  // The script blocks opening the FIFO until read_fifo opens the other end, so this call has to
  // return without waiting for the script to finish.
  app.open_url(url);
  EXPECT_EQ(read_fifo(fifo), "1|" + url + "|");
  EXPECT_EQ(app.opened_urls, std::vector<std::string>{url});
}

// Sets or unsets an environment variable for the scope of a test.
class EnvOverride {
 public:
  EnvOverride(const char* name, const char* value) : name_(name) {
    // Copied into a string because the setenv or unsetenv below may invalidate the pointer getenv
    // returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~EnvOverride() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  // Only the pointer is kept, and the destructor uses it again, so the name must outlive this
  // object; the tests pass literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(App, DefaultDataDir) {
  {
    EnvOverride xdg("XDG_DATA_HOME", "/data/home");
    EnvOverride home("HOME", "/home/runner");
    EXPECT_EQ(default_data_dir(), "/data/home/freerun");
  }
  {
    EnvOverride xdg("XDG_DATA_HOME", nullptr);
    EnvOverride home("HOME", "/home/runner");
    EXPECT_EQ(default_data_dir(), "/home/runner/.local/share/freerun");
  }
  {
    // A relative XDG_DATA_HOME is passed over, and the folder is built from HOME as if the
    // variable were unset.
    EnvOverride xdg("XDG_DATA_HOME", "relative/ignored");
    EnvOverride home("HOME", "/home/runner");
    EXPECT_EQ(default_data_dir(), "/home/runner/.local/share/freerun");
  }
  {
    EnvOverride xdg("XDG_DATA_HOME", "");
    EnvOverride home("HOME", nullptr);
    EXPECT_EQ(default_data_dir(), "./freerun-data");
  }
}

}  // namespace
}  // namespace fr
