#include "main_view_port/openable_file.hpp"

#include <filesystem>

namespace quorvel {

platform::Result<void> openable_file(const Path& path) {
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    // Opening a FIFO or a device would block the UI thread.
    if (std::filesystem::is_regular_file(status)) return {};
    return platform::Error(std::filesystem::exists(status) ? "Not a regular file: " + platform::fs::lossy(path)
                                                           : "No such file: " + platform::fs::lossy(path));
}

}  // namespace quorvel
