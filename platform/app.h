// Application services: platform kind, the persistent data folder, opening links and quitting.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace fr {

class App {
 public:
  bool mobile = false;               // set by `--mobile` on desktops
  std::string persistent_data_path;  // `--data-dir`, else $XDG_DATA_HOME/freerun
  bool quit_requested = false;
  bool skip_intro = false;  // `--skip-intro`: a scene with an opening sequence starts without it
  // The time-trial route the next city starts with (`--trial NAME`, the routes menu, Retry); the
  // city takes it once it has started and clears it. A route skips the opening sequence too.
  std::string trial;
  bool skips_intro() const { return skip_intro || !trial.empty(); }
  // A played window: pictures load off the frame and show once ready, whenever that is.
  // Otherwise (headless runs, screenshots, tests: a fixed frame time) a load is waited for where
  // it starts, so the same run gives the same frames every time.
  bool loads_in_background = false;
  std::vector<std::string> opened_urls;  // every link handed to the opener, for tests
  std::vector<int> vibrations;           // every pulse asked for, in milliseconds, for tests

  bool is_mobile() const { return mobile; }
  // Hands the URL to `opener`, or else to `system_opener` as its one argument of a direct exec,
  // never through a shell, without waiting for it. Only http, https and mailto links
  // without control characters are opened; anything else is refused with the warning
  // "refused to open link: <url>".
  void open_url(const std::string& url);
  void quit() { quit_requested = true; }
  // A short pulse of a phone's vibration motor, where the device has one (in a browser); nothing
  // elsewhere.
  void vibrate(int milliseconds);

  // Replaced in tests and in headless runs so that nothing is launched. Returns false when the
  // link could not be opened.
  std::function<bool(const std::string&)> opener;
  // The program given the link when `opener` is not set, found on PATH.
  std::string system_opener = "xdg-open";

 private:
  bool spawn_system_opener(const std::string& url);
  void reap_openers();  // collects finished opener processes without waiting
  std::vector<int> opener_children_;
};

// $XDG_DATA_HOME/freerun (when absolute), else $HOME/.local/share/freerun, else ./freerun-data.
std::string default_data_dir();

}  // namespace fr
