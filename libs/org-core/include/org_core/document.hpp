#pragma once
// The buffer behind the Org editor: the current text of one Org file, the text
// as last read from or written to disk, and the file's two companions on disk —
// the backup copy ("notes.org~", made before the document's first save over
// an existing file, and again before a save over a file that another program
// changed since it was read or written here) and the autosave file ("#notes.org#", written while
// there are unsaved changes and removed by the next successful save, unless
// it holds text this document never wrote there: another instance's edits).
//
// The document remembers the file as it was when it read or last wrote it
// (`DiskStamp`: size, times, inode; and a hash of the text), so another
// program's change is found with a stat, and read only when the stat moved.
// A save never writes over such a change unless told to (`SaveGuard`).
//
// Every write goes through a temporary file and a rename, so a crash or a full
// disk never leaves a truncated Org or autosave file.

#include "org_core/file_form.hpp"
#include "platform/fs.hpp"
#include "platform/result.hpp"
#include "platform/rope.hpp"
#include "platform/time.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace document {

using Path = platform::fs::Path;

// What a stat of a file says, enough to notice that another program wrote it
// (in place, through a rename, or a `touch`, which the text hash then settles).
struct DiskStamp {
    std::uint64_t size = 0;
    platform::fs::FileTime modified;
    platform::fs::FileTime changed;
    std::uint64_t inode = 0;
    std::uint64_t device = 0;
    bool operator==(const DiskStamp&) const = default;
};
// None when nothing is at the path (or it cannot be reached).
std::optional<DiskStamp> disk_stamp(const Path& path);
// A hash of a file's text, to tell a rewrite with the same text from a change.
std::uint64_t text_hash(std::string_view text);

// The file at the document's path, compared with the version the document
// last read or wrote there.
enum class DiskChange {
    None,     // the same text (or an untitled document)
    Changed,  // another text is there now
    Missing,  // the file the document read or wrote is gone (deleted or renamed)
};

// Whether a save may replace another program's version of the file.
enum class SaveGuard {
    Checked,    // refuse when the file changed or vanished since it was read or written
    Overwrite,  // write anyway: the other version becomes the backup
};

class OrgDocument {
public:
    // The text of the file as last read or successfully written; empty for a new document.
    // Texts here are the file's text (file_form.hpp): LF line ends, no byte-order mark.
    std::string saved_text;
    // Absent for an untitled buffer.
    std::optional<Path> file_path;
    // The current text.
    platform::Rope rope;
    // There are changes that are not on disk.
    bool dirty = false;
    // A backup copy has been made since the document was created or opened.
    bool backup_created = false;
    // The line ends and byte-order mark of the file, kept by every write
    // (the note, its autosave file, a save under another name).
    FileForm form;
    // The file as it was when read or last written here; none when the
    // document has not met a file at its path yet.
    std::optional<DiskStamp> disk_stamp;
    // The hash of the file's bytes as last read or written (`saved_file_bytes()`), kept with the stamp.
    std::uint64_t saved_hash = text_hash("");
    // A stamp already found to hold another text: checked again without a read.
    std::optional<DiskStamp> changed_stamp;
    // The hash of the text this document last put into (or took from) its
    // autosave file: only such an autosave file is removed by a save.
    mutable std::optional<std::uint64_t> autosave_hash;
    // The last save wrote into the file in place, its folder taking no new
    // file: not atomic, which the user is told.
    bool saved_in_place = false;

    // A new untitled document: empty, no path, clean.
    OrgDocument() = default;

    // Reads the file whole as UTF-8: "Failed to read {path}".
    static platform::Result<OrgDocument> open(const Path& path);
    // The text comes from the autosave file of `path` ("Failed to read autosave
    // {autosave path}"), the saved text from the file itself (empty when it
    // cannot be read); dirty when the two differ.
    static platform::Result<OrgDocument> open_from_autosave(const Path& path);
    // True when the autosave file of `path` exists and holds another text
    // than the file (newer or older: a sync tool may have touched the note
    // after a crash), or the file itself is missing; an autosave whose text
    // is the file's own text is not offered.
    static bool has_autosave(const Path& path);
    // The autosave file of `path` is older than the file.
    static bool autosave_is_older(const Path& path);

    // Compares the file at the path with the version last read or written: a
    // stat, then a read only when the stat differs from the one remembered. A
    // rewrite with the same text counts as none (the new stamp is kept). A file
    // that cannot be read counts as none: nothing can be said about it.
    DiskChange check_disk();
    // The file's text (line ends as text, no byte-order mark; the form stays)
    // is now the document's saved version, after a revert: read from the file
    // and shown again.
    void adopt_disk_text(std::string text);

    // Backup (first save over an existing file, or over one whose text on disk
    // is no longer `saved_text`), write, clean, remove the autosave file. "No file path set for this document" without a path,
    // "Failed to write {path}" when the write fails (the document stays dirty).
    // With `SaveGuard::Checked`, a file another program changed or removed
    // since it was read or written is left alone: "{name} changed on disk" or
    // "{name} is no longer on disk", nothing written.
    platform::Result<void> save(SaveGuard guard = SaveGuard::Checked);
    // Writes under `path` and adopts it; the old path's autosave file is removed
    // only once the new file is written. A failure ("Failed to write {path}")
    // changes nothing.
    platform::Result<void> save_as(const Path& path);
    // Writes the text to the autosave file when dirty and titled; the document
    // does not change. "Failed to write autosave {autosave path}".
    platform::Result<void> autosave() const;
    // A titled document back at its saved text: removes its autosave file,
    // which could only bring back edits the user has taken back. Does nothing
    // while dirty or untitled, or when the autosave file holds text this
    // document did not write there; a missing file or a failed removal is ignored.
    void discard_autosave() const;

    // What the file holds when it is as last read or written here.
    std::string saved_file_bytes() const { return file_bytes_of(saved_text, form); }

    // Replaces the text unless it is unchanged; dirty = differs from saved_text.
    void set_text(std::string_view text);
    std::string text() const { return rope.to_string(); }
    // Replaces the path; nothing else changes.
    void set_file_path(const Path& path) { file_path = platform::fs::normal_path(path); }
    // The file name of the path, else local_timestamp_name().
    std::string display_name() const;
};

// The file's folder joined with "#" + file name + "#" (notes/plan.org →
// notes/#plan.org#; plan.org → #plan.org#; no file name → "##"; no folder → ".").
// A file name too long for that (254 or 255 bytes) is cut on a character
// boundary and followed by "~" and 16 hex digits of its hash: within the
// folder's name limit, and one name per note.
Path autosave_path(const Path& path);
// The path with "~" appended to its last component (notes.org → notes.org~).
Path backup_path(const Path& path);

// The local time as "2024.03.07_09.05" (year, month, day, hour, minute).
std::string local_timestamp_name(const platform::time::Clock& clock = platform::time::system_clock());

}  // namespace document
