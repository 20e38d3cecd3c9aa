// The settings store: integers by key that persist between runs in one file of the persistent
// data folder (a JSON object of integers). A missing key reads 0. A damaged file is moved aside
// with one warning, and the store starts empty: to "<path>.damaged", or when that is taken to
// "<path>.damaged.2", ".3" and on, the ten latest kept. Loading also removes the temporary files
// of writes that a killed process left behind.
#pragma once

#include <map>
#include <string>

namespace fr {

class Settings {
 public:
  // An empty path keeps the store in memory only.
  explicit Settings(std::string path = {});
  ~Settings();
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

  bool has(const std::string& key) const;
  int get(const std::string& key, int fallback = 0) const;
  void set(const std::string& key, int value);
  void remove(const std::string& key);
  void clear();

  // Writes the file when something changed since the last write (write a temporary file, flush,
  // rename over the old one). Called at the end of every frame and on exit. A failed write is
  // logged once as an error; the store stays dirty and the next flush tries again.
  void flush();
  bool dirty() const { return dirty_; }
  const std::string& path() const { return path_; }
  const std::map<std::string, int>& values() const { return values_; }

 private:
  void load();
  std::string path_;
  std::map<std::string, int> values_;
  bool dirty_ = false;
  bool write_failed_ = false;  // the failure of the current contents has been reported
};

}  // namespace fr
