/*
 * Finds a command line program by trying to run it. find_tool tries the bare name first and then a
 * fixed list of folders, with tool_works making the trial run in both cases, so every lookup
 * starts at least one process unless starting it fails.
 */
#include "org_render/latex_render.hpp"

#include "platform/process.hpp"

#include <cstdlib>

namespace latex_render {

bool tool_works(std::string_view program) {
    namespace process = platform::process;
    process::Command command;
    command.program = std::string(program);
    command.args = {"--version"};
    command.stdout_mode = process::OutputMode::Discard;
    command.stderr_mode = process::OutputMode::Discard;
    command.timeout = std::chrono::milliseconds(5'000);
    auto outcome = process::run(command);
    return outcome.ok() && !outcome->timed_out;
}

std::optional<std::string> find_tool(std::string_view name) {
    if (tool_works(name)) {
        const char* path = std::getenv("PATH");
        if (path == nullptr) return std::string(name);
        std::string_view rest(path);
        // Walks the colon-separated entries and returns the first that holds the file; the last
        // entry has no colon, so substr takes all that is left. If none matches, the bare name is
        // returned, as it has just run.
        while (true) {
            const std::size_t colon = rest.find(':');
            const fs::Path candidate = fs::Path(std::string(rest.substr(0, colon))) / std::string(name);
            if (fs::is_file(candidate)) return candidate.native();
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
        return std::string(name);
    }
    static const char* const folders[] = {"/usr/local/texlive/2026/bin/x86_64-linux",
                                          "/usr/local/texlive/2025/bin/x86_64-linux",
                                          "/usr/local/texlive/2024/bin/x86_64-linux", "/usr/local/bin"};
    for (const char* folder : folders) {
        const fs::Path candidate = fs::Path(folder) / std::string(name);
        // The file test comes first, so no process is tried for a missing path.
        if (fs::is_file(candidate) && tool_works(candidate.native())) return candidate.native();
    }
    return std::nullopt;
}

}  // namespace latex_render
