#pragma once
// Turning a folder on disk into the folder pane's tree, and ordering it.
//
// The scan never fails: an unlistable folder contributes nothing, unreadable
// entries are skipped, a missing time gives no date, an unreadable file no
// summary. It follows links to folders but enters every folder once (by device
// and inode), so a link back to an ancestor ends. Only regular files are
// opened (a FIFO or a device node is listed, never opened, since opening one
// would block), and a summary reads at most `summary_read_cap` bytes.
// Synchronous; any thread, no state between calls.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file_tree/file_entry.hpp"

namespace quorvel {

inline constexpr std::size_t summary_read_cap = 64 * 1024;

// Appends the entries below `dir` in pre-order (per folder: its subfolders,
// each followed by its subtree, then its files, both in ASCII-lower-cased name
// order), numbering them from `next_id`, which is advanced. `depth` is the
// depth of `dir`'s children (callers pass 0). Names starting with "." or "#",
// ending with "~" or not valid UTF-8 are skipped; at depth 0 only files with
// the extension exactly "org" are listed, below it every file.
//
// `known`, when given, is asked first for a file's title, summary and time
// (what the notes index keeps of an unchanged note); the file is read only
// when it answers none.
struct NoteHead;
using KnownHead = std::function<std::optional<NoteHead>(const platform::fs::Path& path, std::int64_t* mtime_seconds)>;
void scan_directory(const platform::fs::Path& dir, std::size_t depth, std::vector<FileEntry>& entries,
                    std::size_t& next_id, const KnownHead& known = {});

// The same entries (copies) reordered: per level, folders by name, then files
// by the name they are shown under (`shown_name`; `Alphabetical`) or newest
// first with absent times last (`DateModified`); stable, identifiers unchanged. `entries` must be a tree
// as the scan makes it, top level at depth 0.
std::vector<FileEntry> sort_tree(const std::vector<FileEntry>& entries, SortMode mode);

// What a row shows a file as: an Org note's "#+title:", else its file name.
const std::string& shown_name(const FileEntry& entry);

// "MM/DD/YY" of the UTC day holding `seconds` since the epoch.
std::string date_label(std::uint64_t seconds);

// The summary of a file's text: non-blank lines that are neither keyword
// ("#+…") nor comment ("# …") lines nor inside a property drawer (from a
// ":PROPERTIES:" line to its ":END:" line; an unclosed one is text), stripped
// of leading stars and blanks and shown as text (a link as its description,
// else its target; HTML tags, export snippets and emphasis markers dropped),
// joined by one blank; reading stops before a
// line once more than 499 bytes were collected, and at the first line that is
// not valid UTF-8.
std::optional<std::string> summary_of_text(std::string_view text);
// The value of the first "#+title:" line (any letter case) that has one, trimmed.
std::optional<std::string> title_of_text(std::string_view text);

// The title and summary of the file at `path`: none for anything but a
// regular file or when it cannot be read; at most `summary_read_cap` bytes are
// read. The file's modification time goes to `mtime_seconds` when it could be opened.
struct NoteHead {
    std::optional<std::string> title;
    std::optional<std::string> summary;
};
NoteHead read_note_head(const platform::fs::Path& path, std::int64_t* mtime_seconds = nullptr);
std::optional<std::string> read_summary(const platform::fs::Path& path, std::int64_t* mtime_seconds = nullptr);

// At most `max` bytes from the start of a regular file; none for other kinds
// (checked on the opened descriptor, so a swapped-in FIFO cannot block) or on
// a failure. `mtime_seconds`, when given, receives the opened file's
// modification time.
// `opened`, when given, receives the opened file's size and modification time
// (nanoseconds since the epoch).
struct OpenedStamp {
    std::int64_t size = 0;
    std::int64_t mtime_ns = 0;
};
std::optional<std::string> read_regular_file_prefix(const platform::fs::Path& path, std::size_t max,
                                                    std::int64_t* mtime_seconds = nullptr,
                                                    OpenedStamp* opened = nullptr);

}  // namespace quorvel
