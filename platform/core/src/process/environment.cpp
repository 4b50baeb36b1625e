#include "process/environment.hpp"

#include <unistd.h>

#include <string_view>

extern char** environ;

namespace platform::process::detail {

namespace {

std::string_view name_of(std::string_view entry) { return entry.substr(0, entry.find('=')); }

}  // namespace

std::vector<std::string> merged_environment(const std::vector<std::pair<std::string, std::string>>& additions) {
    std::vector<std::string> result;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) result.emplace_back(*entry);
    for (const auto& addition : additions) {
        // Not a structured binding: clang 14 cannot capture one in the lambda.
        const std::string& name = addition.first;
        // Every copy of the name goes: environ may hold a variable twice.
        std::erase_if(result, [&](const std::string& existing) { return name_of(existing) == name; });
        result.push_back(name + "=" + addition.second);
    }
    return result;
}

std::optional<std::string> environment_value(const std::vector<std::string>& environment, std::string_view name) {
    for (const std::string& entry : environment) {
        if (name_of(entry) == name) return entry.substr(name.size() + 1);
    }
    return std::nullopt;
}

}  // namespace platform::process::detail
