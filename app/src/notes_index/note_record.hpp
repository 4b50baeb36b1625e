#pragma once
// What the notes index keeps of one note: the file's size and modification
// time (to tell a changed file), what the note graph and the ID index are
// built from, and what the sidebar shows of it (title, summary, tags). The
// note's text itself is not kept.
//
// A record can be written to bytes and read back for the cache kept between
// runs; reading checks every length and a checksum, so a damaged row gives
// nothing rather than a wrong note. Plain values; any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "org_core/graph.hpp"
#include "platform/fs.hpp"

namespace quorvel {

// A file's size and modification time (nanoseconds since the epoch).
struct FileStamp {
    std::int64_t size = -1;
    std::int64_t mtime_ns = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of a regular file; none for anything else or when it cannot be read.
std::optional<FileStamp> stamp_of(const platform::fs::Path& path);

struct NoteRecord {
    std::string listed;  // the path as the folder's walk met it
    FileStamp stamp;
    graph::ScannedFile scanned;  // its node's path is canonical
    std::vector<std::pair<std::string, std::string>> ids;  // ":ID:" → heading
    std::optional<std::string> title;  // its "#+title:", as the sidebar shows it
    std::optional<std::string> summary;
    std::vector<std::string> tags;  // file tags, then heading tags not yet present
};

// Reads the note at `listed`; none when it is not a regular file, cannot be
// read or is not UTF-8 (such a file has no node, as before).
std::optional<NoteRecord> read_note_record(const platform::fs::Path& listed);
// The same for a text already read.
NoteRecord note_record_of_text(const platform::fs::Path& listed, const platform::fs::Path& canonical, FileStamp stamp,
                               std::string_view text);

std::string encode_note_record(const NoteRecord& record);
// None when the bytes are not a record written by `encode_note_record` of this version.
std::optional<NoteRecord> decode_note_record(std::string_view bytes);

}  // namespace quorvel
