// The one file that speaks to libarchive.
#include "org_update/unpack.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <memory>

#include <fmt/format.h>

namespace update {

namespace {

struct ReadDeleter {
    void operator()(archive* a) const { archive_read_free(a); }
};
struct WriteDeleter {
    void operator()(archive* a) const { archive_write_free(a); }
};

// The hard link test comes first because such an entry can also report itself as a regular file.
EntryKind kind_of(archive_entry* entry) {
    if (archive_entry_hardlink(entry) != nullptr) return EntryKind::hardlink;
    switch (archive_entry_filetype(entry)) {
        case AE_IFREG: return EntryKind::regular;
        case AE_IFDIR: return EntryKind::directory;
        case AE_IFLNK: return EntryKind::symlink;
        default: return EntryKind::other;
    }
}

// Must be given the handle whose call failed, reader or writer, as each keeps its own error. The
// text can be null, which a std::string cannot be built from.
std::string archive_message(archive* a) {
    const char* text = archive_error_string(a);
    return text != nullptr ? text : "unknown archive error";
}

}  // namespace

// Refuses by kind first, then by path. A ".." component is refused even where the result would
// stay inside, as in "a/../b", while "a..b" is an ordinary name.
platform::Result<std::string> checked_entry_path(std::string_view path, EntryKind kind) {
    const auto refuse = [&](std::string_view why) {
        return platform::Error(fmt::format("Update archive refused: {} \"{}\"", why, path));
    };
    switch (kind) {
        case EntryKind::symlink: return refuse("symbolic link");
        case EntryKind::hardlink: return refuse("hard link");
        case EntryKind::other: return refuse("special file");
        default: break;
    }
    if (path.empty()) return refuse("empty path");
    if (path.front() == '/') return refuse("absolute path");
    if (path.find('\\') != std::string_view::npos) return refuse("backslash in path");
    std::string plain;
    std::size_t start = 0;
    // The bound includes path.size() so that a trailing slash ends cleanly: "bin/" gives "bin",
    // then an empty part at position 4 that is skipped, and the result is "bin".
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        const std::string_view part = path.substr(start, slash - start);
        if (part == "..") return refuse("\"..\" in path");
        if (!part.empty() && part != ".") plain += (plain.empty() ? "" : "/") + std::string(part);
        start = slash + 1;
    }
    return plain;
}

// Copies entry by entry from the archive in memory to disk, and stops at the first refusal or
// error. Files already written stay in `into`; in install_update the staging folder's destructor
// removes them.
platform::Result<void> unpack_archive(std::string_view bytes, const platform::fs::Path& into, const UnpackLimits& limits) {
    std::unique_ptr<archive, ReadDeleter> reader(archive_read_new());
    std::unique_ptr<archive, WriteDeleter> writer(archive_write_disk_new());
    if (!reader || !writer) return platform::Error("Update archive: out of memory");
    archive_read_support_format_zip(reader.get());
    // No owners, no set-id bits, no links out of the folder, no "..".
    archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT);
    if (archive_read_open_memory(reader.get(), bytes.data(), bytes.size()) != ARCHIVE_OK)
        return platform::Error("Update archive unreadable: " + archive_message(reader.get()));

    std::size_t entries = 0;
    std::uint64_t written = 0;
    while (true) {
        archive_entry* entry = nullptr;
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF) break;
        // Any status other than success or the end is an error, including the warnings libarchive
        // could continue from.
        if (status != ARCHIVE_OK) return platform::Error("Update archive unreadable: " + archive_message(reader.get()));
        // Counted before the path is looked at, so entries for the archive's root use up the limit
        // too. Exactly `max_entries` entries pass.
        if (++entries > limits.max_entries)
            return platform::Error(fmt::format("Update archive refused: more than {} entries", limits.max_entries));
        const char* name = archive_entry_pathname_utf8(entry);
        if (name == nullptr) name = archive_entry_pathname(entry);
        if (name == nullptr) return platform::Error("Update archive refused: an entry without a readable name");
        auto relative = checked_entry_path(name, kind_of(entry));
        if (!relative) return relative.error();
        // The entry stands for the target folder itself, so there is nothing to create.
        if (relative->empty()) continue;
        const platform::fs::Path target = into / *relative;
        // The writer creates whatever path the entry carries, so the checked path under `into`
        // must replace the archive's own before the header is written.
        archive_entry_set_pathname(entry, target.c_str());
        // The folder's own mode, never set-id or world-writable.
        archive_entry_set_perm(entry, archive_entry_perm(entry) & 0755);
        if (archive_write_header(writer.get(), entry) != ARCHIVE_OK)
            return platform::Error("Update archive: cannot unpack " + std::string(name) + ": " + archive_message(writer.get()));
        const void* block = nullptr;
        std::size_t size = 0;
        la_int64_t offset = 0;
        while (true) {
            const int r = archive_read_data_block(reader.get(), &block, &size, &offset);
            if (r == ARCHIVE_EOF) break;
            if (r != ARCHIVE_OK) return platform::Error("Update archive unreadable: " + archive_message(reader.get()));
            // Adds up the bytes actually unpacked, over all entries together, rather than trusting
            // a size stated in the archive. The check comes before the write, so the block that
            // exceeds the limit never reaches the disk.
            written += size;
            if (written > limits.max_bytes)
                return platform::Error(fmt::format("Update archive refused: more than {} bytes unpacked", limits.max_bytes));
            if (archive_write_data_block(writer.get(), block, size, offset) != ARCHIVE_OK)
                return platform::Error("Update archive: cannot write " + std::string(name) + ": " + archive_message(writer.get()));
        }
        // Finishing can still report a failure for this entry after its data blocks were accepted,
        // so the result must be checked.
        if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK)
            return platform::Error("Update archive: cannot write " + std::string(name) + ": " + archive_message(writer.get()));
    }
    // libarchive can leave work such as folder permissions until the close, so unpacking has
    // succeeded only once this returns. The deleter could not report such a failure.
    if (archive_write_close(writer.get()) != ARCHIVE_OK)
        return platform::Error("Update archive: cannot finish unpacking: " + archive_message(writer.get()));
    return platform::success();
}

}  // namespace update
