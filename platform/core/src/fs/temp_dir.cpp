#include "platform/fs.hpp"

#include "os_error.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fmt/format.h>
#include <system_error>

namespace platform::fs {

namespace {

Path temp_root() {
    const char* tmpdir = std::getenv("TMPDIR");
    if (tmpdir != nullptr && *tmpdir != '\0') return Path(tmpdir);
    return Path("/tmp");
}

// Folders left without write or search rights (tests do this) would stop the
// removal; give them back to the owner first. Links are not followed.
void make_removable(const Path& folder) {
    ::chmod(folder.c_str(), 0700);
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec)) make_removable(it->path());
    }
}

void remove_tree(const Path& path) noexcept {
    try {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
        if (!ec) return;
        make_removable(path);
        std::filesystem::remove_all(path, ec);
    } catch (...) {
        // Out of memory while cleaning up: leave the folder behind.
    }
}

}  // namespace

Result<TempDir> TempDir::create(std::string_view prefix) {
    std::string pattern = (temp_root() / fmt::format("{}.XXXXXX", prefix)).native();
    if (::mkdtemp(pattern.data()) == nullptr) return platform::detail::last_os_error();
    return TempDir(Path(pattern));
}

TempDir::TempDir(TempDir&& other) noexcept : path_(std::exchange(other.path_, Path())) {}

TempDir& TempDir::operator=(TempDir&& other) noexcept {
    if (this != &other) {
        if (!path_.empty()) remove_tree(path_);
        path_ = std::exchange(other.path_, Path());
    }
    return *this;
}

TempDir::~TempDir() {
    if (!path_.empty()) remove_tree(path_);
}

}  // namespace platform::fs
