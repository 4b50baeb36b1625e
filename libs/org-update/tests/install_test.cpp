/*
 * Tests that a signed archive replaces an installation's own entries and leaves all else under the
 * shared prefix alone. The usual course is to build an archive, sign it, install it over a small
 * fake installation and compare the full list of paths afterwards. A refused or failed install
 * must leave that list as it was, which also lets one fixture serve a whole table of cases. The
 * rest checks the parts by themselves: entry paths, which locations may be replaced, and base64
 * decoding.
 */
#include "org_update/install.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "org_update/signature.hpp"
#include "update_fixtures.hpp"

namespace install_test {

namespace {

namespace stdfs = std::filesystem;
using update_test::Entry;
using update_test::exe;
using update_test::file;
using update_test::make_archive;

// A missing file reads as an empty string, so a comparison fails with a clear message and nothing
// throws.
std::string read(const stdfs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
// The default mode has no execute bit, so programs must pass their own.
void write(const stdfs::path& p, const std::string& text, stdfs::perms mode = stdfs::perms::owner_read | stdfs::perms::owner_write) {
    stdfs::create_directories(p.parent_path());
    // The temporary stream closes at the end of this statement, so the text is on file before the
    // mode changes.
    std::ofstream(p, std::ios::binary) << text;
    stdfs::permissions(p, mode);
}
// Every path below `root`, relative, sorted.
std::vector<std::string> tree(const stdfs::path& root) {
    std::vector<std::string> out;
    // Links are listed but not followed. The iteration order is unspecified, hence the sort below.
    for (const auto& e : stdfs::recursive_directory_iterator(root)) out.push_back(stdfs::relative(e.path(), root).string());
    std::sort(out.begin(), out.end());
    return out;
}

// The new release's entries under the top folder `top`: a prefix of its own,
// with a file that is not the program's (never installed).
std::vector<Entry> release(const std::string& top = "quorvel-0.1.12") {
    // Five entries, a number UnpackingIsBounded builds on. The marker file and the executable
    // bin/quorvel are what make the folder a bundle; the cases below take one or the other away.
    return {file(top + "/share/quorvel/quorvel-install.json", "{}"), exe(top + "/bin/quorvel", "new program"),
            file(top + "/share/quorvel/readme.txt", "new notes"), exe(top + "/libexec/quorvel/typst", "new typst"),
            file(top + "/share/stray.txt", "not the program's")};
}

// An installation under a prefix R that holds another program's files too,
// with a signed archive beside it.
struct Installed {
    Installed() : dir(std::move(platform::fs::TempDir::create("update-install-test")).value()) {
        // Two levels down, so that the listing of "apps" shows anything left next to the
        // installation, while the archive itself lies outside that listing.
        root = dir.path() / "apps" / "local";
        write(root / "share" / "quorvel" / "quorvel-install.json", "{}");
        write(root / "bin" / "quorvel", "old program", stdfs::perms::owner_all);
        // Not part of the new release, so it tells a replaced folder from a merged one.
        write(root / "share" / "quorvel" / "old-only.txt", "gone after the update");
        write(root / "bin" / "other", "another program", stdfs::perms::owner_all);
        write(root / "share" / "other" / "data.txt", "another program's data");
        zip = dir.path() / "update.zip";
    }
    // Writes the archive and returns its signature by `key`.
    std::string put(const std::string& archive, const update_test::SigningKey& by) {
        write(zip, archive);
        // The signature covers the bytes of the archive file as a whole, not single entries.
        return by.sign(archive);
    }
    platform::Result<void> install(const std::string& signature, const std::string& public_key,
                                   const update::InstallOptions& options = {}) {
        return update::install_update(zip, signature, public_key, root, options);
    }
    // What lies beside R and beside the test's folder: no staging or old entries left.
    std::vector<std::string> beside() const { return tree(root.parent_path()); }
    std::vector<std::string> old_tree() const {
        // In the sorted order tree() gives. It must be kept in step with the files the constructor
        // writes.
        return {"local",
                "local/bin",
                "local/bin/other",
                "local/bin/quorvel",
                "local/share",
                "local/share/other",
                "local/share/other/data.txt",
                "local/share/quorvel",
                "local/share/quorvel/old-only.txt",
                "local/share/quorvel/quorvel-install.json"};
    }
    platform::fs::TempDir dir;
    stdfs::path root;
    stdfs::path zip;
    // Made anew for each fixture, so a signature from one does not fit another.
    update_test::SigningKey key;
};

TEST(UpdateInstall, AGoodSignedArchiveReplacesTheProgramsOwnEntriesOnly) {
    Installed r;
    const std::string signature = r.put(make_archive(release()), r.key);
    // The key is passed in as base64 text, the same form for every case, which lets a test give an
    // empty or a foreign one.
    auto done = r.install(signature, r.key.public_base64());
    ASSERT_TRUE(done.ok()) << done.error().message();
    EXPECT_EQ(read(r.root / "bin" / "quorvel"), "new program");
    EXPECT_EQ(read(r.root / "share" / "quorvel" / "readme.txt"), "new notes");
    // share/quorvel is swapped as a whole folder, so files that only the old release had
    // disappear.
    EXPECT_FALSE(stdfs::exists(r.root / "share" / "quorvel" / "old-only.txt"));
    // The execute bit has to survive the unpacking, or the new program could not start.
    EXPECT_NE(stdfs::status(r.root / "bin" / "quorvel").permissions() & stdfs::perms::owner_exec, stdfs::perms::none);
    // A folder the old installation lacked is made; the other program's files stay;
    // what is not the program's in the archive is not installed.
    EXPECT_EQ(r.beside(), (std::vector<std::string>{"local",
                                                    "local/bin",
                                                    "local/bin/other",
                                                    "local/bin/quorvel",
                                                    "local/libexec",
                                                    "local/libexec/quorvel",
                                                    "local/libexec/quorvel/typst",
                                                    "local/share",
                                                    "local/share/other",
                                                    "local/share/other/data.txt",
                                                    "local/share/quorvel",
                                                    "local/share/quorvel/quorvel-install.json",
                                                    "local/share/quorvel/readme.txt"}));
}

TEST(UpdateInstall, NothingIsTouchedUnlessTheSignatureVerifies) {
    Installed r;
    const std::string archive = make_archive(release());
    update_test::SigningKey other;
    std::string altered = archive;
    // Flips a single bit in the middle and keeps the length, so nothing but the signature check
    // has to notice it.
    altered[altered.size() / 2] ^= 0x01;
    struct Case {
        const char* name;
        std::string bytes;
        std::string signature;
        std::string key;
    };
    // Each row spoils one of the three inputs, the bytes, the signature or the key, and leaves the
    // other two good. An empty signature or an empty key must refuse and not skip the check.
    const Case cases[] = {
        {"unsigned", archive, "", r.key.public_base64()},
        {"altered after signing", altered, r.key.sign(archive), r.key.public_base64()},
        {"signed by another key", archive, other.sign(archive), r.key.public_base64()},
        {"no key built in", archive, r.key.sign(archive), ""},
        {"signature not base64", archive, "not base64!", r.key.public_base64()},
    };
    for (const Case& c : cases) {
        // One installation serves all rows. That works because a refused install changes nothing;
        // if a row did get through, the rows after it would fail as well.
        write(r.zip, c.bytes);
        EXPECT_FALSE(r.install(c.signature, c.key).ok()) << c.name;
        EXPECT_EQ(r.beside(), r.old_tree()) << c.name;
    }
}

TEST(UpdateInstall, EntriesThatReachOutsideRefuseTheWholeArchive) {
    Installed r;
    struct Case {
        const char* name;
        Entry entry;
    };
    // The first path climbs out from inside the top folder: one ".." undoes quorvel-0.1.12 and the
    // second leaves the unpacking folder. The link row has a harmless path and is refused for its
    // kind.
    const Case cases[] = {
        {"dot-dot", file("quorvel-0.1.12/../../x", "escaped")},
        {"dot-dot at the start", file("../x", "escaped")},
        {"absolute", file("/tmp/quorvel-update-abs-test", "escaped")},
        {"symbolic link", {"quorvel-0.1.12/share/quorvel/link", "/etc/passwd", Entry::Kind::symlink}},
    };
    for (const Case& c : cases) {
        std::vector<Entry> entries = release();
        // Placed second, so good entries come both before and after the bad one. The whole archive
        // must be refused, not just that entry.
        entries.insert(entries.begin() + 1, c.entry);
        // Signed after the bad entry went in, so the signature is good and the refusal has to come
        // from the entry.
        const std::string signature = r.put(make_archive(entries), r.key);
        auto done = r.install(signature, r.key.public_base64());
        ASSERT_FALSE(done.ok()) << c.name;
        // Tells this refusal from other failures, such as an archive without a bundle.
        EXPECT_NE(done.error().message().find("refused"), std::string::npos) << c.name << ": " << done.error().message();
        EXPECT_EQ(r.beside(), r.old_tree()) << c.name;
        // These are places where "../x" could have landed, depending on where the archive is
        // unpacked.
        EXPECT_FALSE(stdfs::exists(r.dir.path() / "x")) << c.name;
        EXPECT_FALSE(stdfs::exists(r.dir.path().parent_path() / "x")) << c.name;
        EXPECT_FALSE(stdfs::exists("/tmp/quorvel-update-abs-test")) << c.name;
    }
}

TEST(UpdateInstall, EntryPathsAndKinds) {
    using update::EntryKind;
    struct Case {
        const char* path;
        EntryKind kind;
        const char* plain;  // null: refused
    };
    // "." and empty parts are dropped, so "./a//b/" becomes "a/b" and "./" becomes the empty path,
    // yet an empty name is refused. Only a part that is exactly ".." is a way up: "a..b/c.."
    // passes. Backslashes are refused, and so are links and other special kinds, even under a
    // plain path.
    const Case cases[] = {
        {"a/b/c.txt", EntryKind::regular, "a/b/c.txt"}, {"./a//b/", EntryKind::directory, "a/b"},
        {"./", EntryKind::directory, ""},              {"a/../b", EntryKind::regular, nullptr},
        {"..", EntryKind::directory, nullptr},         {"/abs", EntryKind::regular, nullptr},
        {"a\\..\\b", EntryKind::regular, nullptr},     {"", EntryKind::regular, nullptr},
        {"a/link", EntryKind::symlink, nullptr},       {"a/hard", EntryKind::hardlink, nullptr},
        {"a/fifo", EntryKind::other, nullptr},         {"a..b/c..", EntryKind::regular, "a..b/c.."},
    };
    for (const Case& c : cases) {
        auto got = update::checked_entry_path(c.path, c.kind);
        if (c.plain == nullptr) {
            EXPECT_FALSE(got.ok()) << c.path;
        } else {
            // Must be fatal, since the next line reads the value.
            ASSERT_TRUE(got.ok()) << c.path;
            EXPECT_EQ(*got, c.plain);
        }
    }
}

TEST(UpdateInstall, TheBundleMustBeTheOneTopFolder) {
    Installed r;
    struct Case {
        const char* name;
        std::vector<Entry> entries;
    };
    // Two complete bundles in one archive. Each would do alone, but then it would be unclear which
    // one to install.
    std::vector<Entry> two = release("a");
    for (const Entry& e : release("b")) two.push_back(e);
    std::vector<Entry> beside_file = release();
    // The bundle is complete here as well; the loose file at the top is what spoils it.
    beside_file.push_back(file("README", "loose"));
    // Each row misses one condition: a single top folder with nothing beside it, the marker in its
    // share/quorvel, and an executable bin/quorvel. In the nested row the one top folder is
    // "outer", which holds no marker at the expected place.
    const Case cases[] = {
        {"two top folders", two},
        {"a loose file beside it", beside_file},
        {"no folder", {file("share/quorvel/quorvel-install.json", "{}"), exe("bin/quorvel", "p")}},
        {"nested one deeper", release("outer/quorvel-0.1.12")},
        {"program not executable",
         {file("q/share/quorvel/quorvel-install.json", "{}"), file("q/bin/quorvel", "p", 0644)}},
        {"no marker", {exe("q/bin/quorvel", "p")}},
        {"the marker where an older bundle had it", {file("q/quorvel-install.json", "{}"), exe("q/bin/quorvel", "p")}},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        const std::string signature = r.put(make_archive(c.entries), r.key);
        auto done = r.install(signature, r.key.public_base64());
        ASSERT_FALSE(done.ok()) << c.name;
        // The exact message is compared, so a row can't pass because of some unrelated failure
        // such as a bad signature.
        EXPECT_EQ(done.error().message(), update::no_bundle_message) << c.name;
        EXPECT_EQ(r.beside(), r.old_tree()) << c.name;
    }
}

TEST(UpdateInstall, UnpackingIsBounded) {
    Installed r;
    update::InstallOptions small;
    // The release's own files hold 48 bytes together, so it is the 5,000-byte file that goes over
    // the limit.
    small.limits.max_bytes = 1000;
    std::vector<Entry> big = release();
    big.push_back(file("quorvel-0.1.12/share/quorvel/big.bin", std::string(5000, 'b')));
    std::string signature = r.put(make_archive(big), r.key);
    EXPECT_FALSE(r.install(signature, r.key.public_base64(), small).ok());
    EXPECT_EQ(r.beside(), r.old_tree());

    update::InstallOptions few;
    // release() has five entries and so fits; the one added below is the sixth.
    few.limits.max_entries = 5;
    std::vector<Entry> many = release();
    many.push_back(file("quorvel-0.1.12/share/quorvel/more.txt", "6th"));
    signature = r.put(make_archive(many), r.key);
    EXPECT_FALSE(r.install(signature, r.key.public_base64(), few).ok());
    EXPECT_EQ(r.beside(), r.old_tree());

    // The signature is good for these bytes, so it is the reading of the archive that has to fail.
    signature = r.put("not a zip at all", r.key);
    EXPECT_FALSE(r.install(signature, r.key.public_base64()).ok());
    EXPECT_EQ(r.beside(), r.old_tree());
}

TEST(UpdateInstall, AFailingRenamePutsEveryEntryBack) {
    struct Case {
        int failing;  // the rename that fails
        // Failing at 1, nothing has moved yet. At 2, one old entry goes back: 2 + 1 = 3. At 4,
        // share/quorvel needs one rename, and bin/quorvel, already swapped, needs two, the new one
        // out and the old one in: 4 + 3 = 7. At 5, both are swapped: 5 + 2 * 2 = 9.
        int calls;    // renames in all, those that put entries back included
    };
    // bin/quorvel aside and in, share/quorvel aside and in, libexec/quorvel in (it had none).
    const Case cases[] = {{1, 1}, {2, 3}, {4, 7}, {5, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        // A fresh installation for each row, so the rename count and the files start from the same
        // state.
        Installed r;
        const std::string signature = r.put(make_archive(release()), r.key);
        int calls = 0;
        update::InstallOptions options;
        options.rename = [&](const char* from, const char* to) {
            // Exactly one call fails. The renames that put entries back go through here too, are
            // counted and do succeed.
            if (++calls == c.failing) {
                // The error rename gives for a move between file systems. The caller gets the same
                // -1 and errno as from the real function.
                errno = EXDEV;
                return -1;
            }
            return ::rename(from, to);
        };
        auto done = r.install(signature, r.key.public_base64(), options);
        ASSERT_FALSE(done.ok());
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(read(r.root / "bin" / "quorvel"), "old program");
        // A folder made for a new entry may stay, empty.
        std::vector<std::string> left = r.beside();
        // Only the folder itself is excused. Anything left inside it would be a path of its own
        // and make the comparison fail.
        std::erase(left, "local/libexec");
        EXPECT_EQ(left, r.old_tree());
    }
}

TEST(UpdateInstall, OnlyASafeInstallationIsReplaced) {
    Installed r;
    const std::string signature = r.put(make_archive(release()), r.key);
    // A link to the installation.
    const stdfs::path link = r.dir.path() / "apps" / "linked";
    // The link leads to a good installation, so it is refused for being a link and not for what it
    // contains.
    stdfs::create_directory_symlink(r.root, link);
    EXPECT_FALSE(update::install_update(r.zip, signature, r.key.public_base64(), link).ok());
    EXPECT_FALSE(update::check_replaceable(link, std::nullopt).ok());
    EXPECT_FALSE(update::running_bundle(link / "bin" / "quorvel", std::nullopt));
    // The same program reached by its real path is accepted, which shows that the link made the
    // difference above.
    EXPECT_EQ(update::running_bundle(r.root / "bin" / "quorvel", std::nullopt), r.root);
    // The installation as the home folder.
    EXPECT_FALSE(update::check_replaceable(r.root, r.root).ok());
    // Not writable (root may write anyway).
    if (::geteuid() != 0) {
        // Write permission is taken from the parent folder, not from the installation: swapping
        // entries needs more than a writable prefix. The new mode still lets the owner list and
        // enter it.
        stdfs::permissions(r.root.parent_path(), stdfs::perms::owner_read | stdfs::perms::owner_exec);
        EXPECT_FALSE(update::check_replaceable(r.root, std::nullopt).ok());
        EXPECT_FALSE(update::running_bundle(r.root / "bin" / "quorvel", std::nullopt));
        // Given back so that the checks below, and the removal of the temporary folder, can work
        // again.
        stdfs::permissions(r.root.parent_path(), stdfs::perms::owner_all);
    }
    // Not an installation: no marker, or a program that is not bin/quorvel.
    EXPECT_FALSE(update::running_bundle(r.root / "quorvel", std::nullopt));
    // Without the marker, the very path that was accepted earlier no longer counts as an
    // installation.
    stdfs::remove(r.root / "share" / "quorvel" / "quorvel-install.json");
    EXPECT_FALSE(update::running_bundle(r.root / "bin" / "quorvel", std::nullopt));
}

TEST(UpdateInstall, SystemLocations) {
    // The home folder is passed in, so the result does not depend on who runs the test.
    const std::optional<stdfs::path> home = stdfs::path("/home/ada");
    struct Case {
        const char* path;
        bool system;
    };
    // Paths are matched by whole parts: /usrlocal is not below /usr, and a folder named usr inside
    // the home folder is no system location. The home folder itself counts as one, with or without
    // a trailing slash, but folders below it do not.
    const Case cases[] = {
        {"/", true},          {"/usr/local/quorvel", true}, {"/bin/q", true},       {"/sbin/q", true},
        {"/lib/q", true},     {"/lib64/q", true},           {"/libexec/q", true},   {"/etc/q", true},
        {"/boot/q", true},    {"/opt/quorvel", true},       {"/var/lib/q", true},   {"/proc/1", true},
        {"/sys/q", true},     {"/dev/q", true},             {"/home/ada", true},    {"/home/ada/", true},
        {"/home/ada/Applications/quorvel", false},          {"/srv/apps/quorvel", false},
        {"/usrlocal/quorvel", false},                       {"/home/ada/usr", false},
    };
    for (const Case& c : cases) EXPECT_EQ(update::is_system_location(c.path, home), c.system) << c.path;
}

TEST(UpdateSignature, Base64IsStrict) {
    // Four characters stand for three bytes and each '=' takes one away, so the eight here give 6
    // - 1 = 5.
    EXPECT_EQ(update::decode_base64("aGVsbG8="), "hello");
    EXPECT_EQ(update::decode_base64("aGk="), "hi");
    EXPECT_EQ(update::decode_base64("aGV5"), "hey");
    // Padding is required and may stand only at the end, "a===" has too much of it, and blanks or
    // line breaks are not skipped. Empty text is refused too, and does not decode to an empty
    // signature.
    for (const char* bad : {"", "aGVsbG8", "aGV=sbG8", "a===", "aGk=\n", "aG k="}) EXPECT_FALSE(update::decode_base64(bad)) << bad;
}

}  // namespace

}  // namespace install_test
