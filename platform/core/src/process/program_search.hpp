#pragma once

#include "platform/fs.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::process::detail {

// The value of PATH to search when the environment has none.
std::string default_search_path();
bool is_executable_file(const fs::Path& path);
// Looks `name` (without "/") up in the colon-separated folders of
// `search_path`, then in `extra_dirs`.
std::optional<fs::Path> search_program(std::string_view name, std::string_view search_path,
                                       const std::vector<fs::Path>& extra_dirs);

}  // namespace platform::process::detail
