// Listing and walking folders.
#include "platform/fs.hpp"

#include "platform/unicode.hpp"
#include "os_error.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <utility>

namespace platform::fs {

using platform::detail::last_os_error;

namespace {

// unique_ptr calls this only for a non-null stream. closedir also closes the descriptor that dirfd
// returned, so that one must not be closed separately.
struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// Looks twice, relative to the open folder: first at the link itself, then through it. When a look
// fails, the flags not yet set keep their initial values, so a dangling link still comes back with
// is_symlink true.
DirEntry describe(int dir_fd, const Path& folder, const char* name) {
    DirEntry entry;
    entry.path = folder / name;
    entry.name = unicode::to_valid_utf8_lossy(name);
    struct stat info {};
    if (::fstatat(dir_fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return entry;
    entry.is_symlink = S_ISLNK(info.st_mode);
    if (entry.is_symlink && ::fstatat(dir_fd, name, &info, 0) != 0) return entry;  // dangling
    entry.is_dir = S_ISDIR(info.st_mode);
    entry.is_file = S_ISREG(info.st_mode);
    return entry;
}

using Visited = std::set<std::pair<dev_t, ino_t>>;

// Marks the folder visited; false when it was already.
bool first_visit(Visited& visited, const Path& folder) {
    struct stat info {};
    // stat follows links, so a link and the folder it leads to share one device and inode pair,
    // which is what ends a cycle of links. A folder that cannot be examined counts as visited and
    // is not entered.
    if (::stat(folder.c_str(), &info) != 0) return false;
    return visited.emplace(info.st_dev, info.st_ino).second;
}

// False when the visitor asked to stop.
bool walk_folder(const Path& folder, Visited& visited, const std::function<WalkAction(const DirEntry&)>& visit) {
    auto entries = list_dir(folder);
    // A folder that cannot be listed is passed over; false is kept for Stop alone.
    if (!entries.ok()) return true;
    for (const DirEntry& entry : *entries) {
        const WalkAction action = visit(entry);
        if (action == WalkAction::Stop) return false;
        if (action == WalkAction::SkipDir || !entry.is_dir) continue;
        // Tested after the visitor saw the entry, so a folder reached twice is reported twice but
        // entered once.
        if (!first_visit(visited, entry.path)) continue;
        if (!walk_folder(entry.path, visited, visit)) return false;
    }
    return true;
}

}  // namespace

Result<std::vector<DirEntry>> list_dir(const Path& path) {
    std::unique_ptr<DIR, DirCloser> dir(::opendir(path.c_str()));
    if (!dir) return last_os_error();
    const int dir_fd = ::dirfd(dir.get());
    std::vector<DirEntry> entries;
    for (;;) {
        // readdir returns null both at the end and on failure, and only a failure sets errno, so
        // it must be zero before each call.
        errno = 0;
        const dirent* raw = ::readdir(dir.get());
        if (raw == nullptr) {
            if (errno != 0) return last_os_error();
            break;
        }
        if (std::strcmp(raw->d_name, ".") == 0 || std::strcmp(raw->d_name, "..") == 0) continue;
        entries.push_back(describe(dir_fd, path, raw->d_name));
    }
    // Byte order of the raw names, so the order does not depend on the locale.
    std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) {
        return a.path.filename().native() < b.path.filename().native();
    });
    return entries;
}

void walk(const Path& root, const std::function<WalkAction(const DirEntry&)>& visit) {
    Visited visited;
    // The root is marked first so that a link leading back to it is not entered; the visitor is
    // not given the root itself.
    if (!first_visit(visited, root)) return;
    walk_folder(root, visited, visit);
}

}  // namespace platform::fs
