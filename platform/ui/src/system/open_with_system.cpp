/*
 * Hands a URL or an absolute path to xdg-open once its form and scheme have been checked against
 * the caller's list. The check gives back the target unchanged or an error, and only a target that
 * passed becomes the program's single argument. The program runs on a detached thread, so a
 * success result means the launch was handed over, not that anything opened; later failures reach
 * only the log.
 */
#include <thread>

#include "platform/log.hpp"
#include "platform/process.hpp"
#include "platform/system_services.hpp"
#include "platform/unicode.hpp"

namespace platform {

Result<std::string> checked_open_target(std::string_view target, const std::vector<std::string>& allowed) {
    if (target.empty()) return Error("Nothing to open");
    if (!unicode::is_valid_utf8(target)) return Error("Cannot open a target that is not valid UTF-8");
    // The cast matters: where char is signed, the bytes of a non-ASCII letter are negative and
    // would all count as below 0x20.
    for (char c : target)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return Error("Cannot open a target with control characters");
    auto allows = [&](std::string_view scheme) {
        for (auto& a : allowed)
            if (unicode::ascii_iequals(a, scheme)) return true;
        return false;
    };
    // A path has no scheme of its own, so the "file" entry decides for it, as it does for a file:
    // URL further down.
    if (target.front() == '/') {
        if (!allows("file")) return Error("Opening files is not allowed here");
        return std::string(target);
    }
    // A scheme: a letter, then letters, digits, "+", "-" or ".", then ":".
    std::size_t colon = target.find(':');
    // For "mailto:a" the colon is at 6 and the loop checks bytes 1 to 5; ":a" fails because
    // nothing precedes the colon.
    bool scheme_ok = colon != std::string_view::npos && colon > 0 &&
                     std::isalpha(static_cast<unsigned char>(target[0]));
    for (std::size_t i = 1; scheme_ok && i < colon; ++i) {
        char c = target[i];
        scheme_ok = std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    }
    // Anything else (a relative path, "-x") could be read as an option or a
    // file the caller did not mean.
    if (!scheme_ok) return Error("Cannot open \"" + std::string(target) + "\": not a URL or an absolute path");
    std::string scheme = unicode::ascii_lower(target.substr(0, colon));
    if (!allows(scheme)) return Error("Opening " + scheme + " links is not allowed");
    return std::string(target);
}

Result<void> open_with_system(std::string_view target, const std::vector<std::string>& allowed) {
    auto arg = checked_open_target(target, allowed);
    if (!arg) return arg.error();
    if (!process::find_program("xdg-open")) return Error("Program not found: xdg-open");
    process::Command cmd;
    cmd.program = "xdg-open";
    cmd.args = {*arg};
    cmd.stdout_mode = process::OutputMode::Discard;
    cmd.stderr_mode = process::OutputMode::Capture;
    // The thread outlives this call, so it owns the command instead of referring to the local one.
    std::thread([cmd = std::move(cmd)] {
        auto out = process::run(cmd);
        if (!out) log::warn("platform::ui::open", "{}", out.error().message());
        else if (!out->success()) log::warn("platform::ui::open", "xdg-open failed: {}", out->stderr_text);
    }).detach();
    return {};
}

void SystemUrlOpener::open_url(const std::string& url) {
    if (auto r = open_with_system(url, allowed_); !r) log::warn("platform::ui::open", "{}", r.error().message());
}

bool dark_appearance_from_setting(std::optional<std::string_view> setting) {
    return setting && unicode::ascii_iequals(unicode::trim(*setting), "dark");
}

Hsla system_accent_color() { return Rgba{0.0f, 0.478f, 1.0f, 1.0f}.to_hsla(); }

}  // namespace platform
