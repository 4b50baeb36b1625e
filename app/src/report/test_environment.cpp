/*
 * Reads the end-to-end tests' overrides from the environment: one variable sends log lines to
 * standard error, two others replace the autosave limits. The limits start from their defaults,
 * and a variable that is unset, empty or not a whole positive number leaves its limit alone.
 */
#include "report/test_environment.hpp"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/log.hpp"

namespace quorvel {

namespace {

// A whole positive decimal number, or none.
std::optional<std::uint64_t> positive_from_environment(const char* name) {
    const char* text = std::getenv(name);
    if (!text || !*text) return std::nullopt;
    std::uint64_t value = 0;
    const char* end = text + std::strlen(text);
    auto [rest, ec] = std::from_chars(text, end, value);
    // The digits must reach the end of the text: "12x" stops early, "-5" and " 5" do not parse,
    // and a number beyond 64 bits sets the error code.
    if (ec != std::errc() || rest != end || value == 0) return std::nullopt;
    return value;
}

}  // namespace

void install_test_log_sink() {
    const char* report = std::getenv("QUORVEL_TEST_REPORT");
    if (!report || !*report) return;
    platform::log::set_sink([](platform::log::Level level, std::string_view target, std::string_view message) {
        // A string_view need not end in a null byte, so each is printed with its length as the
        // precision.
        std::fprintf(stderr, "%.*s %.*s: %.*s\n", int(platform::log::level_name(level).size()),
                     platform::log::level_name(level).data(), int(target.size()), target.data(), int(message.size()),
                     message.data());
    });
}

org_editor::OrgEditor::AutosaveLimits autosave_limits_from_environment() {
    org_editor::OrgEditor::AutosaveLimits limits;
    if (auto edits = positive_from_environment("QUORVEL_TEST_AUTOSAVE_EDITS")) limits.edits = *edits;
    if (auto ms = positive_from_environment("QUORVEL_TEST_AUTOSAVE_MS")) limits.idle = std::chrono::milliseconds(*ms);
    return limits;
}

}  // namespace quorvel
