// The file at a document's path compared with the version it last read or wrote.
#include "org_core/document.hpp"

#include <sys/stat.h>

namespace document {

namespace fs = platform::fs;

std::optional<DiskStamp> disk_stamp(const Path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    DiskStamp stamp;
    stamp.size = static_cast<std::uint64_t>(st.st_size);
    stamp.modified = {static_cast<std::int64_t>(st.st_mtim.tv_sec), static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
    stamp.changed = {static_cast<std::int64_t>(st.st_ctim.tv_sec), static_cast<std::int64_t>(st.st_ctim.tv_nsec)};
    stamp.inode = static_cast<std::uint64_t>(st.st_ino);
    stamp.device = static_cast<std::uint64_t>(st.st_dev);
    return stamp;
}

std::uint64_t text_hash(std::string_view text) {
    // FNV-1a: stable across runs and builds, fast enough for a note read once per change.
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

DiskChange OrgDocument::check_disk() {
    if (!file_path) return DiskChange::None;
    const std::optional<DiskStamp> now = document::disk_stamp(*file_path);
    if (!now) return disk_stamp ? DiskChange::Missing : DiskChange::None;
    if (disk_stamp && *now == *disk_stamp) return DiskChange::None;
    if (changed_stamp && *now == *changed_stamp) return DiskChange::Changed;
    auto bytes = fs::read_bytes(*file_path);
    if (!bytes.ok()) return DiskChange::None;
    if (text_hash(*bytes) == saved_hash && *bytes == saved_file_bytes()) {
        // Touched or rewritten with the same text: nothing to tell.
        disk_stamp = now;
        changed_stamp.reset();
        return DiskChange::None;
    }
    changed_stamp = now;
    return DiskChange::Changed;
}

void OrgDocument::adopt_disk_text(std::string text) {
    saved_hash = text_hash(file_bytes_of(text, form));
    saved_text = std::move(text);
    disk_stamp = file_path ? document::disk_stamp(*file_path) : std::nullopt;
    changed_stamp.reset();
    dirty = !(rope == std::string_view(saved_text));
}

}  // namespace document
