// The error of a scene, template or asset file that cannot be loaded; its text names the file,
// the object path and the field.
#pragma once

#include <stdexcept>
#include <string>

namespace fr {

class LoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace fr
