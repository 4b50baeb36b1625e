#pragma once
// Logging facade. Messages carry a level and a target (the module path, such as
// "org_core::settings"). Nothing is written anywhere until a sink is installed;
// the shipped application installs none, tests may.

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <memory>
#include <vector>

namespace platform::log {

enum class Level { Error, Warn, Info, Debug };

std::string_view level_name(Level level);

using Sink = std::function<void(Level level, std::string_view target, std::string_view message)>;

// Installs the sink (replacing any earlier one); an empty function removes it.
void set_sink(Sink sink);
bool has_sink();

void write(Level level, std::string_view target, std::string_view message);

template <class... Args>
void error(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
    if (has_sink()) write(Level::Error, target, fmt::format(format, std::forward<Args>(args)...));
}
template <class... Args>
void warn(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
    if (has_sink()) write(Level::Warn, target, fmt::format(format, std::forward<Args>(args)...));
}
template <class... Args>
void info(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
    if (has_sink()) write(Level::Info, target, fmt::format(format, std::forward<Args>(args)...));
}
template <class... Args>
void debug(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
    if (has_sink()) write(Level::Debug, target, fmt::format(format, std::forward<Args>(args)...));
}

// Test helper: collects every message while it lives and removes its sink after.
class CapturedLog {
public:
    struct Entry {
        Level level;
        std::string target;
        std::string message;
    };
    CapturedLog();
    ~CapturedLog();
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;
    std::vector<Entry> entries() const;
    bool contains(Level level, std::string_view text) const;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

}  // namespace platform::log
