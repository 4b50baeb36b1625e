/*
 * Tests the file system layer against real files, mostly through the `FsTest` fixture, which gives
 * each test a temporary folder and helpers to write, list and inspect it. Write failures are
 * provoked with a file size limit, folder permissions or the immutable flag, and the tests then
 * check that old contents survive and no stray file remains. The umask, resource limits, signal
 * handlers and environment belong to the whole process, so tests that change them put them back.
 * Expected messages carry Linux error numbers.
 */
#include "platform/fs.hpp"

#include "env_guard.hpp"

#include <fcntl.h>
#include <linux/fs.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fs_test {

namespace fs = platform::fs;

namespace {

class FsTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto made = fs::TempDir::create("quorvel-fs-test");
        ASSERT_TRUE(made.ok()) << made.error().full_message();
        // `TempDir` is moved into the optional, which keeps the folder until the fixture is
        // destroyed.
        temp_.emplace(std::move(*made));
    }
    const fs::Path& dir() const { return temp_->path(); }
    void put(const fs::Path& path, std::string_view contents) {
        ASSERT_TRUE(fs::write_atomic(path, contents).ok());
    }
    // Names come in the order `list_dir` gives, which is sorted, so tests can compare whole
    // vectors.
    std::vector<std::string> names_in(const fs::Path& folder) {
        std::vector<std::string> names;
        const auto entries = fs::list_dir(folder);
        for (const auto& entry : entries.value()) names.push_back(entry.name);
        return names;
    }
    // Runs `write` with files limited to `bytes`; a longer write then fails
    // part-way for any user, root too.
    template <class F>
    static auto with_file_size_limit(rlim_t bytes, F write) {
        rlimit old_limit {};
        EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
        // By default SIGXFSZ ends the process when a write passes the limit; ignored, it lets the
        // write fail with EFBIG.
        auto* old_handler = ::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old_limit;
        // Only the soft limit is lowered, so raising it again needs no privilege.
        small.rlim_cur = bytes;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        auto result = write();
        ::setrlimit(RLIMIT_FSIZE, &old_limit);
        ::signal(SIGXFSZ, old_handler);
        // The limit and handler are already restored here, so the caller's checks can write
        // freely.
        return result;
    }
    static mode_t mode_of(const fs::Path& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0);
        // Keeps the permission, setuid, setgid and sticky bits and drops the file type.
        return info.st_mode & 07777;
    }

private:
    std::optional<fs::TempDir> temp_;
};

TEST_F(FsTest, ReadToStringRefusesInvalidUtf8) {
    struct Case {
        std::string bytes;
        bool valid;
    };
    // The valid rows include the highest code point, and the invalid ones sit just past a limit or
    // break one rule each.
    const Case cases[] = {
        {"", true},
        {"plain * Org", true},
        {"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", true},  // é, €, 😀
        {"\xF4\x8F\xBF\xBF", true},                                  // U+10FFFF
        {"\x80", false},                                             // lone continuation byte
        {"\xC0\xAF", false},                                         // overlong "/"
        {"\xE0\x80\xAF", false},                                     // overlong, three bytes
        {"\xED\xA0\x80", false},                                     // surrogate U+D800
        {"\xF4\x90\x80\x80", false},                                 // above U+10FFFF
        {"ok \xE2\x82", false},                                      // cut at the end
        {"\xFF", false},
    };
    for (const Case& c : cases) {
        const fs::Path path = dir() / "text";
        // The same path is written again for each case, so every round also replaces a file.
        put(path, c.bytes);
        auto text = fs::read_to_string(path);
        EXPECT_EQ(text.ok(), c.valid) << fs::quoted(c.bytes);
        if (c.valid) {
            EXPECT_EQ(*text, c.bytes);
        } else {
            EXPECT_EQ(text.error().message(), "stream did not contain valid UTF-8");
            EXPECT_EQ(fs::read_bytes(path).value(), c.bytes);  // bytes are still readable
        }
    }
}

TEST_F(FsTest, SystemErrorsReadAsMessages) {
    auto missing = fs::read_bytes(dir() / "missing.org");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().message(), "No such file or directory (os error 2)");
    // Opening a folder for reading succeeds on Linux; it is reading from it that gives EISDIR.
    auto folder = fs::read_to_string(dir());
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.error().message(), "Is a directory (os error 21)");
    EXPECT_EQ(fs::remove_file(dir() / "missing.org").error().message(), "No such file or directory (os error 2)");
    EXPECT_FALSE(fs::modified_time(dir() / "missing.org").ok());
}

TEST_F(FsTest, AtomicWriteReplacesContentsAndKeepsMode) {
    // The expected mode depends on the umask, so it is fixed for this write rather than taken from
    // the environment.
    const mode_t old_umask = ::umask(022);
    const fs::Path fresh = dir() / "fresh.org";
    put(fresh, "one");
    EXPECT_EQ(mode_of(fresh), 0644u);  // 0666 less the umask
    ::umask(old_umask);

    const fs::Path kept = dir() / "kept.org";
    put(kept, "old");
    // 0640 differs from the 0644 of a new file, so a replacement that forgot to copy the mode
    // would show.
    ASSERT_EQ(::chmod(kept.c_str(), 0640), 0);
    put(kept, "new contents");
    EXPECT_EQ(fs::read_to_string(kept).value(), "new contents");
    EXPECT_EQ(mode_of(kept), 0640u);
    put(kept, "");
    EXPECT_EQ(fs::read_bytes(kept).value(), "");
    // No temporary file is left behind.
    EXPECT_EQ(names_in(dir()), (std::vector<std::string>{"fresh.org", "kept.org"}));
}

TEST_F(FsTest, AtomicWriteThroughLinkKeepsTheLink) {
    const fs::Path real = dir() / "real.org";
    const fs::Path link = dir() / "link.org";
    put(real, "old");
    // The target is relative and is resolved from the folder that holds the link.
    ASSERT_EQ(::symlink("real.org", link.c_str()), 0);
    put(link, "new");
    struct stat info {};
    // lstat describes the link itself; stat would follow it and could not tell whether it had been
    // replaced by a file.
    ASSERT_EQ(::lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(fs::read_to_string(real).value(), "new");
}

// A write that fails part-way must leave the old file whole and no temporary
// file beside it. The file size limit stops the write for any user, root too.
TEST_F(FsTest, FailedAtomicWriteLeavesOldFileIntact) {
    const fs::Path path = dir() / "notes.org";
    put(path, "precious");
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);

    // Four bytes of the 100000 fit, so the failure comes after writing has begun.
    auto written = with_file_size_limit(4, [&] { return fs::write_atomic(path, std::string(100000, 'x')); });
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().message(), "File too large (os error 27)");
    EXPECT_EQ(fs::read_to_string(path).value(), "precious");
    EXPECT_EQ(mode_of(path), 0600u);
    // The listing would reveal a temporary file that the failed write had left.
    EXPECT_EQ(names_in(dir()), std::vector<std::string>{"notes.org"});
}

TEST_F(FsTest, FailedAtomicWriteInLockedFolderLeavesOldFileIntact) {
    if (::geteuid() == 0) GTEST_SKIP() << "permission checks do not apply to root";
    const fs::Path path = dir() / "notes.org";
    put(path, "precious");
    // Without write permission the folder takes no new entry, though files in it can still be
    // opened and read.
    ASSERT_EQ(::chmod(dir().c_str(), 0500), 0);
    auto written = fs::write_atomic(path, "replacement");
    ::chmod(dir().c_str(), 0700);
    // The folder's mode is put back before this assertion, which could otherwise return with the
    // folder still locked.
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().message(), "Permission denied (os error 13)");
    EXPECT_EQ(fs::read_to_string(path).value(), "precious");
    EXPECT_EQ(names_in(dir()), std::vector<std::string>{"notes.org"});
}

// Makes the folder refuse new files while its files stay writable: no write
// permission on it, or for root (whom permissions do not hold back) the
// immutable flag. False where neither holds.
bool lock_folder(const fs::Path& folder, bool on) {
    const auto probe_refused = [&] {
        const fs::Path probe = folder / ".probe";
        // O_EXCL makes success mean that a new entry was really created, not that an old file was
        // opened.
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0) return true;
        ::close(fd);
        ::unlink(probe.c_str());
        return false;
    };
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    int flags = 0;
    // Some file systems have no such flags; `flagged` is then false and only the mode is used.
    const bool flagged = dir >= 0 && ::ioctl(dir, FS_IOC_GETFLAGS, &flags) == 0;
    if (!on) {
        // The flag has to go before the chmod below, because an immutable folder also refuses a
        // change of mode.
        if (flagged && (flags & FS_IMMUTABLE_FL)) {
            flags &= ~FS_IMMUTABLE_FL;
            (void)::ioctl(dir, FS_IOC_SETFLAGS, &flags);
        }
        if (dir >= 0) ::close(dir);
        return ::chmod(folder.c_str(), 0700) == 0;
    }
    (void)::chmod(folder.c_str(), 0500);
    // This settles it for an ordinary user; root passes the permission check and goes on to the
    // flag.
    bool refused = probe_refused();
    if (!refused && flagged) {
        // The call sets the whole flag word, so the new bit is added to the flags read earlier.
        flags |= FS_IMMUTABLE_FL;
        // The folder is probed again, so a flag that is accepted but has no effect does not count
        // as a lock.
        refused = ::ioctl(dir, FS_IOC_SETFLAGS, &flags) == 0 && probe_refused();
    }
    if (dir >= 0) ::close(dir);
    return refused;
}

// A folder that takes no new file: the note in it is written in place, longer
// and shorter, and nothing else appears; elsewhere the write stays atomic.
TEST_F(FsTest, WriteReplacingFallsBackToInPlaceInAFolderThatTakesNoNewFile) {
    const fs::Path path = dir() / "notes.org";
    put(path, "the first text");
    auto atomic = fs::write_replacing(path, "atomic");
    ASSERT_TRUE(atomic.ok()) << atomic.error().full_message();
    EXPECT_EQ(*atomic, fs::WriteMode::atomic);
    if (!lock_folder(dir(), true)) {
        // The mode may have changed even though the lock did not hold, so it is undone before
        // skipping.
        lock_folder(dir(), false);
        GTEST_SKIP() << "no way to make a folder refuse new files here";
    }
    // After the longer text, the short and empty ones show that the old tail is cut off.
    for (const std::string text : {"a longer text than the one before", "short", ""}) {
        auto written = fs::write_replacing(path, text);
        ASSERT_TRUE(written.ok()) << written.error().full_message();
        // The mode tells the caller that this write did not go through a replacement file.
        EXPECT_EQ(*written, fs::WriteMode::in_place);
        EXPECT_EQ(fs::read_to_string(path).value(), text);
    }
    // A new file cannot be made there at all.
    EXPECT_FALSE(fs::write_replacing(dir() / "new.org", "x").ok());
    lock_folder(dir(), false);
    EXPECT_EQ(names_in(dir()), std::vector<std::string>{"notes.org"});
}

TEST_F(FsTest, ReadOnlyFiles) {
    put(dir() / "plain.org", "x");
    put(dir() / "locked.org", "x");
    ASSERT_EQ(::chmod((dir() / "locked.org").c_str(), 0444), 0);
    EXPECT_FALSE(fs::is_read_only_file(dir() / "plain.org"));
    EXPECT_TRUE(fs::is_read_only_file(dir() / "locked.org"));
    // A missing file and a folder both answer false instead of failing.
    EXPECT_FALSE(fs::is_read_only_file(dir() / "missing.org"));
    EXPECT_FALSE(fs::is_read_only_file(dir()));
}

TEST_F(FsTest, AtomicWriteIntoMissingOrNonFolderFails) {
    put(dir() / "file", "x");
    // A regular file used as a folder gives ENOTDIR, while a missing folder gives ENOENT.
    EXPECT_EQ(fs::write_atomic(dir() / "file" / "child.org", "y").error().message(), "Not a directory (os error 20)");
    EXPECT_EQ(fs::write_atomic(dir() / "nope" / "child.org", "y").error().message(),
              "No such file or directory (os error 2)");
    ASSERT_TRUE(fs::create_dir_all(dir() / "sub").ok());
    EXPECT_FALSE(fs::write_atomic(dir() / "sub", "y").ok());  // a folder is not replaced
    EXPECT_TRUE(fs::is_dir(dir() / "sub"));
    EXPECT_EQ(names_in(dir()), (std::vector<std::string>{"file", "sub"}));
}

TEST_F(FsTest, AtomicWriteWithLongestFileName) {
    // 255 bytes is the longest name common Linux file systems accept, so a temporary name made by
    // lengthening this one would be refused.
    const fs::Path path = dir() / std::string(255, 'n');
    put(path, "fits");
    EXPECT_EQ(fs::read_to_string(path).value(), "fits");
}

TEST_F(FsTest, CopyReplacesTargetWithContentsAndMode) {
    const fs::Path from = dir() / "a.org";
    const fs::Path to = dir() / "a.org~";
    put(from, std::string(200000, 'a'));
    // An unusual mode, so finding it on the target shows that it was copied from the source.
    ASSERT_EQ(::chmod(from.c_str(), 0604), 0);
    put(to, "older backup, longer than nothing");
    ASSERT_TRUE(fs::copy_file(from, to).ok());
    EXPECT_EQ(fs::read_bytes(to).value(), std::string(200000, 'a'));
    EXPECT_EQ(mode_of(to), 0604u);
    EXPECT_FALSE(fs::copy_file(dir() / "missing", to).ok());
    // A copy whose source is missing fails without emptying the target.
    EXPECT_EQ(fs::read_bytes(to).value().size(), 200000u);
}

// A backup copy cut short must not leave a truncated backup in place of the
// older whole one.
TEST_F(FsTest, FailedCopyLeavesOldTargetIntact) {
    const fs::Path from = dir() / "a.org";
    const fs::Path to = dir() / "a.org~";
    put(from, std::string(200000, 'a'));
    put(to, "older backup");
    // The limit is half the size of the source, so the copy fails midway.
    auto copied = with_file_size_limit(100000, [&] { return fs::copy_file(from, to); });
    ASSERT_FALSE(copied.ok());
    EXPECT_EQ(fs::read_to_string(to).value(), "older backup");
    EXPECT_EQ(names_in(dir()), (std::vector<std::string>{"a.org", "a.org~"}));
}

TEST_F(FsTest, CreateDirAllAndTypeTests) {
    const fs::Path deep = dir() / "a" / "b" / "c";
    ASSERT_TRUE(fs::create_dir_all(deep).ok());
    ASSERT_TRUE(fs::create_dir_all(deep).ok());  // already there
    EXPECT_TRUE(fs::is_dir(deep));
    put(dir() / "f", "x");
    // A file in the middle of the path gives ENOTDIR, and a file at its end gives EEXIST.
    EXPECT_EQ(fs::create_dir_all(dir() / "f" / "g").error().message(), "Not a directory (os error 20)");
    EXPECT_EQ(fs::create_dir_all(dir() / "f").error().message(), "File exists (os error 17)");

    ASSERT_EQ(::symlink("f", (dir() / "to-file").c_str()), 0);
    ASSERT_EQ(::symlink("a", (dir() / "to-dir").c_str()), 0);
    ASSERT_EQ(::symlink("gone", (dir() / "dangling").c_str()), 0);
    // The type tests follow links, so a link counts as what it leads to and a dangling one as
    // nothing.
    EXPECT_TRUE(fs::is_file(dir() / "to-file"));
    EXPECT_TRUE(fs::is_dir(dir() / "to-dir"));
    EXPECT_FALSE(fs::exists(dir() / "dangling"));
    EXPECT_FALSE(fs::is_file(dir() / "dangling"));
    EXPECT_FALSE(fs::is_dir(dir() / "dangling"));
}

TEST_F(FsTest, RenameMovesFile) {
    put(dir() / "old", "x");
    ASSERT_TRUE(fs::rename(dir() / "old", dir() / "new").ok());
    EXPECT_FALSE(fs::exists(dir() / "old"));
    EXPECT_EQ(fs::read_to_string(dir() / "new").value(), "x");
    EXPECT_FALSE(fs::rename(dir() / "old", dir() / "new").ok());
}

TEST_F(FsTest, ModifiedTimeKeepsNanoseconds) {
    const fs::Path path = dir() / "stamp";
    put(path, "x");
    // The first entry is the access time and the second the modification time; different
    // nanoseconds reveal a mix-up.
    const timespec times[2] = {{1700000000, 123456789}, {1700000000, 987654321}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    auto time = fs::modified_time(path);
    ASSERT_TRUE(time.ok());
    EXPECT_EQ(time->seconds, 1700000000);
    EXPECT_EQ(time->nanoseconds, 987654321);
    EXPECT_LT(*time, (fs::FileTime{1700000000, 987654322}));
    // Seconds are compared first: the other time has more nanoseconds but is still earlier.
    EXPECT_GT(*time, (fs::FileTime{1699999999, 999999999}));
}

TEST_F(FsTest, ListDirSortsAndDescribesEntries) {
    ASSERT_TRUE(fs::create_dir_all(dir() / "b-dir").ok());
    put(dir() / "c-file", "x");
    put(dir() / "A-upper", "x");
    ASSERT_EQ(::symlink("b-dir", (dir() / "a-link").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", (dir() / "d-dangling").c_str()), 0);
    auto entries = fs::list_dir(dir());
    ASSERT_TRUE(entries.ok());
    ASSERT_EQ(entries->size(), 5u);
    struct Expect {
        const char* name;
        bool is_dir, is_file, is_symlink;
    };
    // Upper case sorts before lower case. `is_dir` and `is_file` describe a link's target, so
    // "a-link" is both a folder and a link, while the dangling link is neither a folder nor a
    // file.
    const Expect expected[] = {
        {"A-upper", false, true, false}, {"a-link", true, false, true},       {"b-dir", true, false, false},
        {"c-file", false, true, false},  {"d-dangling", false, false, true},
    };
    for (std::size_t i = 0; i < 5; ++i) {
        const auto& e = (*entries)[i];
        EXPECT_EQ(e.name, expected[i].name);
        EXPECT_EQ(e.path, dir() / expected[i].name);
        EXPECT_EQ(e.is_dir, expected[i].is_dir) << e.name;
        EXPECT_EQ(e.is_file, expected[i].is_file) << e.name;
        EXPECT_EQ(e.is_symlink, expected[i].is_symlink) << e.name;
    }
    EXPECT_EQ(fs::list_dir(dir() / "c-file").error().message(), "Not a directory (os error 20)");
}

TEST_F(FsTest, WalkFollowsLinksOnceAndEndsOnLoops) {
    // root/notes/{a.org, loop -> root}, root/shortcut -> notes, root/z.org
    ASSERT_TRUE(fs::create_dir_all(dir() / "notes").ok());
    put(dir() / "notes" / "a.org", "x");
    put(dir() / "z.org", "x");
    // This absolute link leads back to the starting folder, which would make a walk without a
    // record of visited folders endless.
    ASSERT_EQ(::symlink(dir().c_str(), (dir() / "notes" / "loop").c_str()), 0);
    ASSERT_EQ(::symlink("notes", (dir() / "shortcut").c_str()), 0);

    std::vector<std::string> seen;
    fs::walk(dir(), [&](const fs::DirEntry& entry) {
        // Relative paths show which way each entry was reached, which names alone would not.
        seen.push_back(entry.path.lexically_relative(dir()).native());
        return fs::WalkAction::Continue;
    });
    // Every entry is reported; a folder reached again through a link is not entered.
    EXPECT_EQ(seen, (std::vector<std::string>{"notes", "notes/a.org", "notes/loop", "shortcut", "z.org"}));

    seen.clear();
    fs::walk(dir() / "shortcut", [&](const fs::DirEntry& entry) {
        seen.push_back(entry.name);
        return fs::WalkAction::Continue;
    });
    // Entered through the link: the loop leads to the root once, which holds the folder again.
    EXPECT_EQ(seen, (std::vector<std::string>{"a.org", "loop", "notes", "shortcut", "z.org"}));
}

TEST_F(FsTest, WalkSkipsAndStops) {
    ASSERT_TRUE(fs::create_dir_all(dir() / "a" / "deep").ok());
    ASSERT_TRUE(fs::create_dir_all(dir() / "b").ok());
    put(dir() / "b" / "x.org", "x");
    std::vector<std::string> seen;
    fs::walk(dir(), [&](const fs::DirEntry& entry) {
        seen.push_back(entry.name);
        return entry.name == "a" ? fs::WalkAction::SkipDir : fs::WalkAction::Continue;
    });
    // "deep" is missing because its parent was skipped, while the walk went on with the sibling
    // "b".
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "x.org"}));
    seen.clear();
    fs::walk(dir(), [&](const fs::DirEntry& entry) {
        seen.push_back(entry.name);
        return entry.name == "deep" ? fs::WalkAction::Stop : fs::WalkAction::Continue;
    });
    // Stopping ends the whole walk, not just the current folder, so "b" is not reached.
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "deep"}));
    seen.clear();
    fs::walk(dir() / "missing", [&](const fs::DirEntry& entry) {
        seen.push_back(entry.name);
        return fs::WalkAction::Continue;
    });
    // A start that does not exist results in no callbacks.
    EXPECT_TRUE(seen.empty());
}

TEST_F(FsTest, CanonicalOrSelf) {
    ASSERT_TRUE(fs::create_dir_all(dir() / "real").ok());
    ASSERT_EQ(::symlink("real", (dir() / "via").c_str()), 0);
    // The temporary folder may itself lie behind a link, so the expected path is built from its
    // canonical form.
    const fs::Path canonical_dir = fs::canonical_or_self(dir());
    // Going up from "via" lands in the parent of "real", which is this same folder, and the last
    // step resolves to "real" again.
    EXPECT_EQ(fs::canonical_or_self(dir() / "via" / ".." / "via"), canonical_dir / "real");
    EXPECT_EQ(fs::canonical_or_self("no/such/place.org"), fs::Path("no/such/place.org"));
}

TEST_F(FsTest, CreateDirAllGivesNewFoldersTheMode) {
    // Under this umask a default of 0777 would give 0755, so 0700 can only come from the argument.
    const mode_t old_mask = ::umask(022);
    ASSERT_TRUE(fs::create_dir_all(dir() / "a" / "b", 0700).ok());
    ::umask(old_mask);
    struct stat info {};
    ASSERT_EQ(::stat((dir() / "a").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // The mode applies to each folder created, not just to the last one.
    ASSERT_EQ(::stat((dir() / "a" / "b").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(FsHome, CacheFolderFollowsXdgThenHome) {
    // Both guards save their variables before the first change, and restore them when the test
    // ends, even after a failure.
    EnvGuard home("HOME");
    EnvGuard xdg("XDG_CACHE_HOME");
    home.set("/tmp/quorvel-home");
    struct Case {
        std::optional<std::string> xdg;
        fs::Path expected;
    };
    const Case cases[] = {
        {std::nullopt, "/tmp/quorvel-home/.cache/quorvel"},
        {"", "/tmp/quorvel-home/.cache/quorvel"},
        {"relative/cache", "/tmp/quorvel-home/.cache/quorvel"},  // relative values are ignored
        {"/var/cache/me", "/var/cache/me/quorvel"},
    };
    for (const Case& c : cases) {
        // An unset variable and an empty one are separate cases, though both lead to the folder
        // under HOME.
        if (c.xdg) xdg.set(*c.xdg); else xdg.unset();
        EXPECT_EQ(fs::cache_dir(), c.expected) << c.xdg.value_or("(unset)");
    }
}

TEST(FsHome, HomeComesFromEnvironmentThenPasswordDatabase) {
    EnvGuard home("HOME");
    home.set("/tmp/quorvel-home");
    EXPECT_EQ(fs::home_dir(), fs::Path("/tmp/quorvel-home"));

    // The entry is looked up by user id, so the expected value does not depend on HOME.
    const passwd* entry = ::getpwuid(::getuid());
    // A missing entry or an empty folder name means that no home is expected at all.
    const std::optional<fs::Path> from_database =
        entry != nullptr && entry->pw_dir != nullptr && *entry->pw_dir != '\0' ? std::optional<fs::Path>(entry->pw_dir)
                                                                                : std::nullopt;
    // An empty HOME is treated like an unset one.
    home.set("");
    EXPECT_EQ(fs::home_dir(), from_database);
    home.unset();
    EXPECT_EQ(fs::home_dir(), from_database);
}

TEST(FsText, QuotedForms) {
    struct Case {
        std::string path;
        std::string quoted;
    };
    const Case cases[] = {
        {"/home/a/notes.org", R"("/home/a/notes.org")"},
        {"", R"("")"},
        {"say \"hi\".org", R"("say \"hi\".org")"},
        {"back\\slash", R"("back\\slash")"},
        {"line\nfeed\ttab\rcr", R"("line\nfeed\ttab\rcr")"},
        {"esc\x1b" "del\x7f", R"("esc\u{1b}del\u{7f}")"},
        {"c1\xC2\x85", R"("c1\u{85}")"},
        {"caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x93\x9D it's", "\"caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x93\x9D it's\""},
        {"bad\xFF\xC3", R"("bad\xFF\xC3")"},
        {"over\xE0\x80\xAF", R"("over\xE0\x80\xAF")"},
    };
    for (const Case& c : cases) EXPECT_EQ(fs::quoted(c.path), c.quoted) << c.quoted;
}

TEST(FsText, LossyReplacesIllFormedSequences) {
    EXPECT_EQ(fs::lossy("plain/caf\xC3\xA9"), "plain/caf\xC3\xA9");
    // EF BF BD is U+FFFD in UTF-8; here one bad byte grows to three.
    EXPECT_EQ(fs::lossy("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
    // A cut sequence becomes one U+FFFD, a stray continuation byte one each.
    EXPECT_EQ(fs::lossy("x\xE2\x82y\x80\x80"), "x\xEF\xBF\xBDy\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(FsTempDir, RemovedWithContentsWhenDropped) {
    // Declared outside the block, so the path can still be checked after the folder's owner is
    // gone.
    fs::Path kept;
    {
        auto made = fs::TempDir::create("quorvel-temp-test");
        ASSERT_TRUE(made.ok());
        fs::TempDir moved = std::move(*made);
        kept = moved.path();
        // The moved-from object gives up its path, which leaves `moved` as the sole owner of the
        // folder.
        EXPECT_TRUE(made->path().empty());
        EXPECT_TRUE(fs::is_dir(kept));
        ASSERT_TRUE(fs::create_dir_all(kept / "sub" / "locked").ok());
        ASSERT_TRUE(fs::write_atomic(kept / "sub" / "locked" / "f", "x").ok());
        // Without write permission on "sub" an ordinary user cannot delete what is in it, so
        // removal has to cope with the mode as well.
        ASSERT_EQ(::chmod((kept / "sub").c_str(), 0500), 0);  // removal still succeeds
    }
    EXPECT_FALSE(fs::exists(kept));
}

}  // namespace

}  // namespace fs_test
