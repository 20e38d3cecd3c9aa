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
  std::vector<std::string> opened_urls;  // every link handed to the opener, for tests

  bool is_mobile() const { return mobile; }
  // Hands the URL to the system opener as one argument (never through a shell). Only http, https
  // and mailto links are opened; anything else is logged and refused.
  void open_url(const std::string& url);
  void quit() { quit_requested = true; }

  // Replaced in tests and in headless runs so that nothing is launched.
  std::function<bool(const std::string&)> opener;
};

// $XDG_DATA_HOME/freerun, or ~/.local/share/freerun.
std::string default_data_dir();

}  // namespace fr
