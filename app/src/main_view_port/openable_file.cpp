/*
 * Checks by file type, before anything is opened, whether a path may be opened, and words the
 * refusal; links are followed, so a link to a regular file passes.
 */
#include "main_view_port/openable_file.hpp"

#include <filesystem>

#include "org_core/document.hpp"

namespace quorvel {

platform::Result<void> openable_file(const Path& path) {
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    // Opening a FIFO or a device would block the UI thread.
    if (std::filesystem::is_regular_file(status)) return {};
    return platform::Error(std::filesystem::exists(status) ? "Not a regular file: " + platform::fs::lossy(path)
                                                           : "No such file: " + platform::fs::lossy(path));
}

platform::Result<void> openable_note(const Path& path) {
    auto openable = openable_file(path);
    if (openable) return openable;
    std::error_code ec;
    // The autosave counts only when nothing exists at the path: a folder or a device there is
    // still refused, with the first error.
    if (!std::filesystem::exists(std::filesystem::status(path, ec)) &&
        std::filesystem::is_regular_file(std::filesystem::status(document::autosave_path(path), ec)))
        return {};
    return openable;
}

}  // namespace quorvel
