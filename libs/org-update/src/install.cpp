/*
 * Checks a signed update archive and swaps its contents into an existing installation folder.
 * install_update maps the archive, verifies its signature, checks the target, unpacks into a
 * private folder inside it and then exchanges the installed entries one by one through renames,
 * recording each so that a failure can be undone in reverse. The two private folders remove
 * themselves on return, which clears the staging area and, after success, the old entries.
 * running_bundle applies the same bundle and target checks to find the folder a running program
 * belongs to.
 */
#include "org_update/install.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include <fmt/format.h>

#include "org_update/signature.hpp"
#include "platform/log.hpp"

namespace update {

namespace {

namespace stdfs = std::filesystem;
using platform::fs::Path;
using platform::fs::quoted;
constexpr const char* install_log_target = "org_update::install";

std::string os_error() { return std::strerror(errno); }

// The archive mapped read-only: verified and unpacked from the same bytes.
class MappedFile {
public:
    static platform::Result<MappedFile> open(const Path& path) {
        // O_NOFOLLOW makes the open fail when the last component of the path is a symbolic link.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) return platform::Error(fmt::format("Cannot open {}: {}", quoted(path), os_error()));
        struct stat st {};
        MappedFile file;
        // The type is read from the open descriptor, not from the path, so the file checked is the
        // file mapped.
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return platform::Error(fmt::format("Not a regular file: {}", quoted(path)));
        }
        file.size_ = static_cast<std::size_t>(st.st_size);
        // mmap refuses a length of zero, so an empty file keeps a null pointer and gives an empty
        // view.
        if (file.size_ > 0) {
            void* data = ::mmap(nullptr, file.size_, PROT_READ, MAP_PRIVATE, fd, 0);
            if (data == MAP_FAILED) {
                ::close(fd);
                return platform::Error(fmt::format("Cannot read {}: {}", quoted(path), os_error()));
            }
            file.data_ = data;
        }
        ::close(fd);
        return file;
    }
    MappedFile() = default;
    // The source is left null and empty, so its destructor unmaps nothing and the mapping is
    // released once.
    MappedFile(MappedFile&& o) noexcept : data_(std::exchange(o.data_, nullptr)), size_(std::exchange(o.size_, 0)) {}
    MappedFile& operator=(MappedFile&&) = delete;
    ~MappedFile() {
        if (data_ != nullptr) ::munmap(data_, size_);
    }
    // The view is valid only while this object lives; install_update keeps the object until it
    // returns, past both verification and unpacking.
    std::string_view bytes() const { return {static_cast<const char*>(data_), size_}; }

private:
    void* data_ = nullptr;
    std::size_t size_ = 0;
};

// A private folder (0700, random name) removed with its contents when dropped.
class PrivateFolder {
public:
    static platform::Result<PrivateFolder> create(const Path& pattern_prefix) {
        // mkdtemp overwrites the six X characters in place, so the pattern must be a writable
        // string, and afterwards it holds the real name.
        std::string pattern = pattern_prefix.native() + "XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            return platform::Error(fmt::format("Cannot create {}: {}", quoted(pattern_prefix), os_error()));
        return PrivateFolder(Path(pattern));
    }
    PrivateFolder(PrivateFolder&& o) noexcept : path_(std::exchange(o.path_, Path())) {}
    PrivateFolder& operator=(PrivateFolder&&) = delete;
    // An empty path means the folder was moved from or released, and nothing is deleted. A failed
    // removal is only logged, since a destructor has no way to return it.
    ~PrivateFolder() {
        if (path_.empty()) return;
        std::error_code ec;
        stdfs::remove_all(path_, ec);
        if (ec) platform::log::warn(install_log_target, "Cannot remove {}: {}", quoted(path_), ec.message());
    }
    const Path& path() const { return path_; }
    // The folder is someone else's now (renamed into place).
    void release() { path_.clear(); }

private:
    explicit PrivateFolder(Path path) : path_(std::move(path)) {}
    Path path_;
};

// Compares the first component below the root as a whole: "/usr/share" is under "usr", "/usrdata"
// is not. The special value "lib*" matches by prefix instead, so "/lib64" counts as well. A
// relative path and "/" itself give false.
bool is_under(const Path& path, std::string_view top) {
    auto it = path.begin();
    if (it == path.end() || *it != "/") return false;
    ++it;
    if (it == path.end()) return false;
    const std::string first = it->string();
    if (top == "lib*") return first.rfind("lib", 0) == 0;
    return first == top;
}

}  // namespace

bool is_system_location(const Path& path, const std::optional<Path>& home) {
    const Path plain = path.lexically_normal();
    Path trimmed = plain;
    // A trailing slash leaves an empty filename, which would spoil the comparisons below:
    // "/home/u/" becomes "/home/u". The root "/" stays "/".
    if (!plain.empty() && plain.filename().empty()) trimmed = plain.parent_path();
    if (trimmed == "/" || trimmed.empty()) return true;
    // Only the home folder itself is refused, not folders inside it. It is compared both as
    // written and resolved, so a home reached through a link is recognised too.
    if (home && trimmed == home->lexically_normal()) return true;
    if (home && trimmed == platform::fs::canonical_or_self(*home)) return true;
    for (std::string_view top : {"usr", "bin", "sbin", "lib*", "etc", "boot", "opt", "var", "proc", "sys", "dev"})
        if (is_under(trimmed, top)) return true;
    return false;
}

// Accepts only a real folder, owned by the effective user, outside system locations, and writable
// along with its parent. The first condition that fails gives the reason.
platform::Result<void> check_replaceable(const Path& root, const std::optional<Path>& home) {
    const auto refuse = [&](std::string_view why) {
        return platform::Error(fmt::format("Cannot replace {}: {}", quoted(root), why));
    };
    if (!root.is_absolute()) return refuse("not an absolute path");
    struct stat st {};
    if (::lstat(root.c_str(), &st) != 0) return refuse(os_error());
    if (S_ISLNK(st.st_mode)) return refuse("a symbolic link");
    if (!S_ISDIR(st.st_mode)) return refuse("not a folder");
    if (st.st_uid != ::geteuid()) return refuse("owned by another user");
    std::error_code ec;
    const Path real = stdfs::canonical(root, ec);
    if (ec) return refuse(ec.message());
    // Both spellings are tested because a link higher up can hide the destination: if
    // "/home/u/link" points to "/opt", then "/home/u/link/app" looks harmless but resolves to
    // "/opt/app" and is refused.
    if (is_system_location(root, home) || is_system_location(real, home)) return refuse("a system location");
    if (::access(real.c_str(), W_OK) != 0) return refuse("not writable");
    if (::access(real.parent_path().c_str(), W_OK) != 0) return refuse("its folder is not writable");
    return platform::success();
}

// Uses lstat at each step, so a symbolic link in place of the folder, the marker, "bin" or the
// program does not count. The program must also have its owner's execute bit.
bool is_bundle(const Path& folder) {
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    const Path marker = folder / install_marker;
    if (::lstat(marker.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const Path bin = folder / "bin";
    if (::lstat(bin.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    const Path program = bin / "quorvel";
    return ::lstat(program.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR) != 0;
}

// Works back from the program's path: "/home/u/app/bin/quorvel" gives "/home/u/app". None means
// either that this is no bundle or that it may not be replaced; the second case leaves its reason
// in the debug log.
std::optional<Path> running_bundle(const Path& executable, const std::optional<Path>& home) {
    if (executable.filename() != "quorvel" || executable.parent_path().filename() != "bin") return std::nullopt;
    const Path root = executable.parent_path().parent_path();
    if (!is_bundle(root)) return std::nullopt;
    if (auto ok = check_replaceable(root, home); !ok) {
        platform::log::debug(install_log_target, "{}", ok.error().message());
        return std::nullopt;
    }
    return root;
}

platform::Result<Path> find_bundle(const Path& unpacked) {
    std::error_code ec;
    std::vector<Path> entries;
    // A failure to open or to advance ends the loop with `ec` set, so the check after it covers
    // both.
    for (stdfs::directory_iterator it(unpacked, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
    if (ec) return platform::Error(fmt::format("Cannot list {}: {}", quoted(unpacked), ec.message()));
    // The archive must hold one bundle folder at its top and nothing beside it; even one extra
    // file there is refused.
    if (entries.size() != 1 || !is_bundle(entries.front())) return platform::Error(std::string(no_bundle_message));
    return entries.front();
}

namespace {

// One swap done, to be undone when a later one fails.
struct Moved {
    // Where the entry was before the rename; undo moves it from `to` back to here.
    Path from;
    Path to;
};

}  // namespace

platform::Result<void> install_update(const Path& zip_path, std::string_view signature_base64,
                                      std::string_view public_key_base64, const Path& bundle_root,
                                      const InstallOptions& options) {
    if (public_key_base64.empty()) return platform::Error("No release key built in: the update cannot be verified");
    if (signature_base64.empty()) return platform::Error("The update is not signed");
    auto archive = MappedFile::open(zip_path);
    if (!archive) return archive.error();
    // Verification comes before anything is unpacked, so an archive with a bad signature leaves
    // the installation folder untouched.
    if (auto verified = verify_signature(archive->bytes(), signature_base64, public_key_base64); !verified)
        return verified.error();
    if (auto ok = check_replaceable(bundle_root, options.home); !ok) return ok.error();

    std::error_code ec;
    const Path root = stdfs::canonical(bundle_root, ec);
    if (ec) return platform::Error(fmt::format("Cannot resolve {}: {}", quoted(bundle_root), ec.message()));
    // Staging inside the installation folder keeps source and target on one file system in the
    // usual case, which rename needs; it cannot move between file systems.
    auto staging = PrivateFolder::create(root / ".quorvel-update-");
    if (!staging) return staging.error();
    if (auto unpacked = unpack_archive(archive->bytes(), staging->path(), options.limits); !unpacked)
        return unpacked.error();
    auto bundle = find_bundle(staging->path());
    if (!bundle) return bundle.error();

    const auto rename = options.rename ? options.rename : [](const char* from, const char* to) { return ::rename(from, to); };
    // The old entries wait here until every new one is in place.
    auto old = PrivateFolder::create(root / ".quorvel-old-");
    if (!old) return old.error();
    std::vector<Moved> done;
    // Goes backwards because a replaced entry has two records: {current, aside}, then {incoming,
    // current}. The new entry must leave `current` before the old one can return there.
    const auto undo = [&](const std::string& why) -> platform::Result<void> {
        for (auto it = done.rbegin(); it != done.rend(); ++it) {
            if (rename(it->to.c_str(), it->from.c_str()) != 0) {
                // Nothing more is removed: what was moved aside stays there.
                const Path kept = old->path();
                // The path was copied first because release() clears it. Without the release, the
                // destructor would delete the old entries that could not be moved back.
                old->release();
                return platform::Error(fmt::format("Cannot put the update in place ({}), and the old installation "
                                                   "stays in {}: {}", why, quoted(kept), os_error()));
            }
        }
        return platform::Error(fmt::format("Cannot put the update in place: {}", why));
    };
    int index = 0;
    for (std::string_view entry : installed_entries) {
        const Path current = root / entry;
        const Path incoming = *bundle / entry;
        struct stat st {};
        // An entry the old installation lacks has nothing to move aside and gets no record for
        // undo.
        if (::lstat(current.c_str(), &st) == 0) {
            // A number as the name keeps the folder flat, whatever path the entry has, and keeps
            // entries from colliding.
            const Path aside = old->path() / std::to_string(index);
            if (rename(current.c_str(), aside.c_str()) != 0)
                return undo(fmt::format("cannot move {} aside: {}", quoted(current), os_error()));
            done.push_back({current, aside});
        }
        // An entry missing from the new bundle is not an error: its old version stays aside and is
        // removed with that folder after success.
        if (::lstat(incoming.c_str(), &st) == 0) {
            stdfs::create_directories(current.parent_path(), ec);
            if (ec) return undo(fmt::format("cannot create {}: {}", quoted(current.parent_path()), ec.message()));
            if (rename(incoming.c_str(), current.c_str()) != 0)
                return undo(fmt::format("cannot move {} into place: {}", quoted(current), os_error()));
            done.push_back({incoming, current});
        }
        ++index;
    }
    platform::log::info(install_log_target, "Update installed successfully to {}", quoted(root));
    return platform::success();
}

}  // namespace update
