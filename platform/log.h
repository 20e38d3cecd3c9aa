// The game's log: information, warnings and errors go to stderr; tests can capture them.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fr {

enum class LogLevel { info, warning, error };

void log_info(std::string_view message);
void log_warning(std::string_view message);
void log_error(std::string_view message);
void log_message(LogLevel level, std::string_view message);

// Lines go to stderr as "info: ...", "warning: ..." or "error: ...". A LogCapture replaces that
// sink while it lives and records the lines (without the prefix) instead; captures nest, the
// innermost one receives the lines.
class LogCapture {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  const std::vector<Line>& lines() const { return lines_; }
  bool contains(std::string_view text) const;  // some line contains text
  int count(LogLevel level) const;
  void record(LogLevel level, std::string_view text);

 private:
  std::vector<Line> lines_;
  LogCapture* previous_;
};

}  // namespace fr
