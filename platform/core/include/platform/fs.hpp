#pragma once
// Files and folders. Failures carry the system's description as the error
// message ("No such file or directory (os error 2)"); callers wrap it in their
// own message that names the path (`quoted(path)`).

#include "platform/result.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::fs {

using Path = std::filesystem::path;

// $HOME when set and not empty, else the password database entry of the user;
// nothing when neither gives one.
std::optional<Path> home_dir();

// The program's per-user cache folder: "$XDG_CACHE_HOME/quorvel" when that
// variable holds an absolute path, else "~/.cache/quorvel"; nothing without a
// home folder. The folder is not created here.
std::optional<Path> cache_dir();

// Whole-file reads. read_to_string refuses text that is not valid UTF-8 with
// "stream did not contain valid UTF-8".
Result<std::string> read_bytes(const Path& path);
Result<std::string> read_to_string(const Path& path);

// Writes the whole file through a temporary file in the same folder, flushed
// and renamed over the target; the mode of an existing file is kept (a new one
// gets 0666 less the umask). A symbolic link at `path` stays and the file it
// points at is replaced. A failed write leaves the old file as it was and
// removes the temporary file.
Result<void> write_atomic(const Path& path, std::string_view contents);

// Whether the file exists and may not be written: no write permission for
// this user, or no write bit at all (which does not hold back root, but says
// the owner meant it read-only).
bool is_read_only_file(const Path& path);

// How `write_replacing` wrote.
enum class WriteMode { atomic, in_place };
// As write_atomic; but when the folder takes no new file (no write permission
// on it) while the file itself may be written, the contents are written into
// the file in place (its space reserved first where the file system can, then
// written, cut to length and flushed). A crash meanwhile can leave the file
// half written, which the caller should say.
Result<WriteMode> write_replacing(const Path& path, std::string_view contents);

// Replaces `to` with the contents and permission bits of `from`.
Result<void> copy_file(const Path& from, const Path& to);
Result<void> remove_file(const Path& path);
Result<void> rename(const Path& from, const Path& to);
// Folders it creates get `mode` less the umask (0700 for private ones); a
// folder that exists already is left as it is.
Result<void> create_dir_all(const Path& path, unsigned mode = 0777);

// These follow symbolic links; a dangling link is neither a file nor a folder.
bool exists(const Path& path);
bool is_file(const Path& path);
bool is_dir(const Path& path);

struct FileTime {
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
    auto operator<=>(const FileTime&) const = default;
};
Result<FileTime> modified_time(const Path& path);

struct DirEntry {
    Path path;
    std::string name;  // file name as lossy text
    bool is_dir = false;   // following links
    bool is_file = false;  // following links
    bool is_symlink = false;
};
// Entries of one folder, sorted by name.
Result<std::vector<DirEntry>> list_dir(const Path& path);

enum class WalkAction { Continue, SkipDir, Stop };
// Depth-first walk below `root` (not including it), entries of a folder in name
// order, following links to folders; a folder already visited (same device and
// inode) is not entered again, so link loops end. Unreadable folders are skipped.
void walk(const Path& root, const std::function<WalkAction(const DirEntry&)>& visit);

// The canonical path, or the path as given when it cannot be resolved.
Path canonical_or_self(const Path& path);
// One spelling for one place, without touching the disk beyond the working
// folder: absolute, with "." and ".." steps and doubled separators taken out
// (links are left as they are). Empty stays empty.
Path normal_path(const Path& path);
// Path text with ill-formed UTF-8 replaced by U+FFFD.
std::string lossy(const Path& path);
// The quoted form used in messages: "\"/home/a/notes.org\"" with quotes,
// backslashes and control characters escaped.
std::string quoted(const Path& path);

// A private temporary folder removed with its contents when the object dies.
class TempDir {
public:
    static Result<TempDir> create(std::string_view prefix = "quorvel");
    TempDir(TempDir&& other) noexcept;
    TempDir& operator=(TempDir&& other) noexcept;
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();
    const Path& path() const { return path_; }

private:
    explicit TempDir(Path path) : path_(std::move(path)) {}
    Path path_;
};

}  // namespace platform::fs
