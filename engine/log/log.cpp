// The log sink: stderr, or the innermost live LogCapture.
#include <cstdio>
#include <string>

#include "platform/log.h"

namespace fr {

namespace {

LogCapture* g_capture = nullptr;

std::string_view prefix(LogLevel level) {
  switch (level) {
    case LogLevel::info:
      return "info: ";
    case LogLevel::warning:
      return "warning: ";
    case LogLevel::error:
      return "error: ";
  }
  return "";
}

}  // namespace

void log_message(LogLevel level, std::string_view message) {
  if (g_capture) {
    g_capture->record(level, message);
    return;
  }
  // One write per line so that lines from the game and from libraries do not interleave.
  std::string line;
  line.reserve(message.size() + 12);
  line.append(prefix(level)).append(message).push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void log_info(std::string_view message) {
  log_message(LogLevel::info, message);
}
void log_warning(std::string_view message) {
  log_message(LogLevel::warning, message);
}
void log_error(std::string_view message) {
  log_message(LogLevel::error, message);
}

LogCapture::LogCapture() : previous_(g_capture) {
  g_capture = this;
}

LogCapture::~LogCapture() {
  // Captures normally end in reverse order; one that ends early is unlinked from the chain.
  if (g_capture == this) {
    g_capture = previous_;
    return;
  }
  for (LogCapture* c = g_capture; c; c = c->previous_) {
    if (c->previous_ == this) {
      c->previous_ = previous_;
      return;
    }
  }
}

void LogCapture::record(LogLevel level, std::string_view text) {
  lines_.push_back({level, std::string(text)});
}

bool LogCapture::contains(std::string_view text) const {
  for (const auto& line : lines_)
    if (line.text.find(text) != std::string::npos) return true;
  return false;
}

int LogCapture::count(LogLevel level) const {
  int n = 0;
  for (const auto& line : lines_)
    if (line.level == level) ++n;
  return n;
}

}  // namespace fr
