// Asset names in scenes, templates and controllers are relative paths inside the asset folder:
// a data file must not reach files elsewhere on the machine.
#pragma once

#include <string>
#include <string_view>

namespace fr {

// Empty when path is a relative name that stays inside its folder; otherwise what is wrong.
std::string asset_path_problem(std::string_view path);

}  // namespace fr
