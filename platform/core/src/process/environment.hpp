#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::process::detail {

// This process's environment ("NAME=value" strings) with `additions` set.
std::vector<std::string> merged_environment(const std::vector<std::pair<std::string, std::string>>& additions);
// The value of `name` in such a list.
std::optional<std::string> environment_value(const std::vector<std::string>& environment, std::string_view name);

}  // namespace platform::process::detail
