// Opening links in the system browser and finding the persistent data folder.
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

#include "platform/app.h"
#include "platform/log.h"

extern char** environ;

namespace fr {

namespace {

bool starts_with_no_case(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

// Links come from scene data: only web and mail links, and nothing that a terminal or the
// opener's own argument handling could read as more than one link.
bool allowed_link(std::string_view url) {
  const bool scheme = starts_with_no_case(url, "http://") || starts_with_no_case(url, "https://") ||
                      starts_with_no_case(url, "mailto:");
  if (!scheme) return false;
  return std::none_of(url.begin(), url.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
  });
}

}  // namespace

void App::reap_openers() {
  std::erase_if(opener_children_, [](int pid) {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) != 0;
  });
}

bool App::spawn_system_opener(const std::string& url) {
#ifdef __EMSCRIPTEN__
  // In a browser the page is the system: the link opens in a new tab.
  EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, url.c_str());
  return true;
#else
  reap_openers();
  // The URL is one argv element of a direct exec: no shell ever sees it.
  std::string program = system_opener;
  std::string argument = url;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  if (::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
  opener_children_.push_back(pid);
  return true;
#endif
}

void App::vibrate(int milliseconds) {
  vibrations.push_back(milliseconds);
#ifdef __EMSCRIPTEN__
  EM_ASM(
      {
        if (Module.freerunVibrate) Module.freerunVibrate($0);
      },
      milliseconds);
#endif
}

void App::open_url(const std::string& url) {
  if (!allowed_link(url)) {
    log_warning("refused to open link: " + url);
    return;
  }
  opened_urls.push_back(url);
  const bool ok = opener ? opener(url) : spawn_system_opener(url);
  if (!ok) log_warning("could not open link: " + url);
}

std::string default_data_dir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // Relative values are invalid for XDG variables and are ignored.
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/freerun";
  const char* home = std::getenv("HOME");
  if (home && home[0] != '\0') return std::string(home) + "/.local/share/freerun";
  return "./freerun-data";
}

}  // namespace fr
