/*
 * Finds folders installed near the running program by reading its path from /proc/self/exe and
 * climbing from there. data_dir and libexec_dir each search once and keep the answer, even an
 * empty one, until the process ends.
 */
#include "platform/program_files.hpp"

#include <system_error>

namespace platform::fs {

std::optional<Path> executable_path() {
    std::error_code ec;
    Path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return std::nullopt;
    return exe;
}

std::optional<Path> find_program_folder(const Path& executable, std::string_view kind) {
    constexpr int levels = 3;
    // For /opt/app/bin/tool and `share` this tries /opt/app/share/quorvel, /opt/share/quorvel and
    // /share/quorvel.
    Path base = executable.parent_path().parent_path();
    for (int i = 0; i < levels && !base.empty(); ++i) {
        Path candidate = base / Path(kind) / "quorvel";
        if (is_dir(candidate)) return candidate;
        // The root is its own parent, so climbing on would only repeat it.
        if (base == base.root_path()) break;
        base = base.parent_path();
    }
    return std::nullopt;
}

namespace {

std::optional<Path> program_folder(std::string_view kind) {
    const auto exe = executable_path();
    return exe ? find_program_folder(*exe, kind) : std::nullopt;
}

}  // namespace

std::optional<Path> data_dir() {
    static const std::optional<Path> found = program_folder("share");
    return found;
}

std::optional<Path> libexec_dir() {
    static const std::optional<Path> found = program_folder("libexec");
    return found;
}

}  // namespace platform::fs
