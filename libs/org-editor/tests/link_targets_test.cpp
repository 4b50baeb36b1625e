// Which link targets may leave the editor, and as what URL.

#include "org_editor/link_targets.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/fs.hpp"

namespace link_targets_test {

namespace {

namespace fs = std::filesystem;
using org_editor::file_link_url;
using org_editor::web_link_url;

// Checks how link targets become URLs that may leave the editor, and which ones are refused. Web
// targets are judged by their text alone, while file targets are judged against real files made in
// a temporary directory. File and DOI URLs are both compared in percent-encoded form, and relative
// link paths are resolved against the document that holds them. The tables mark a refusal with a
// null or empty URL, and the loops then expect a failed result instead of comparing text.
TEST(LinkTargets, WebLinksOfThreeSchemesOnly) {
    struct Case {
        const char* target;
        const char* url;  // null: refused
    };
    const std::vector<Case> cases = {
        {"https://example.org/a?b=c#d", "https://example.org/a?b=c#d"},
        {"HTTP://example.org", "HTTP://example.org"},
        {"mailto:someone@example.org", "mailto:someone@example.org"},
        {"www.example.org/x", "https://www.example.org/x"},
        {"file:///etc/passwd", nullptr},
        {"ftp://example.org/f", nullptr},
        {"ssh://host", nullptr},
        {"x-scheme-handler://run", nullptr},
        {"https://example.org/\x01", nullptr},
    };
    for (const auto& c : cases) {
        auto url = web_link_url(c.target);
        if (c.url) {
            ASSERT_TRUE(url.ok()) << c.target << ": " << url.error().message();
            EXPECT_EQ(*url, c.url);
        } else {
            EXPECT_FALSE(url.ok()) << c.target;
        }
    }
}

TEST(LinkTargets, DoisArePercentEncoded) {
    EXPECT_EQ(org_editor::doi_url("10.1000/182"), "https://doi.org/10.1000/182");
    // "%" must itself become %25, or a reader of the URL would take it for the start of an escape.
    EXPECT_EQ(org_editor::doi_url("10.1002/(SICI)1 x#y?z%"), "https://doi.org/10.1002/%28SICI%291%20x%23y%3Fz%25");
    // Encoding works byte by byte, so the two UTF-8 bytes of "é" give %C3%A9. The second argument
    // names characters to keep, here the slash.
    EXPECT_EQ(org_editor::percent_encode("\xc3\xa9/a b", "/"), "%C3%A9/a%20b");
}

TEST(LinkTargets, OnlyPlainFilesGoToTheDesktop) {
    auto dir = platform::fs::TempDir::create("link-targets");
    ASSERT_TRUE(dir.ok());
    const fs::path root = dir->path();
    auto write = [&](const std::string& name, fs::perms perms = fs::perms::owner_read | fs::perms::owner_write) {
        ASSERT_TRUE(platform::fs::write_atomic(root / name, "x").ok());
        fs::permissions(root / name, perms);
    };
    write("pic.png");
    write("a b#c?d%e.png");
    write("run.sh", fs::perms::owner_all);
    // Only the group may execute this one, so checking the owner's bit alone would let it through.
    write("tool", fs::perms::owner_read | fs::perms::group_exec);
    write("app.desktop");
    write("App.DESKTOP");
    fs::create_directory(root / "folder");
    // The link's own name would pass as "pic.png" does, so the refusal has to come from looking
    // past that name.
    fs::create_symlink(root / "app.desktop", root / "looks.png");
    fs::create_symlink(root / "run.sh", root / "script.txt");
    // The pipe has an ordinary suffix and no execute bit, which leaves its file type as the ground
    // for refusal.
    ASSERT_EQ(::mkfifo((root / "pipe.png").c_str(), 0600), 0);

    const std::string base = org_editor::percent_encode(root.string(), "/");
    struct Case {
        std::string name;
        std::string url;  // empty: refused
    };
    const std::vector<Case> cases = {
        {"pic.png", "file://" + base + "/pic.png"},
        {"a b#c?d%e.png", "file://" + base + "/a%20b%23c%3Fd%25e.png"},
        {"run.sh", ""},
        {"tool", ""},
        {"app.desktop", ""},
        {"App.DESKTOP", ""},
        {"folder", ""},
        {"missing.png", ""},
        {"looks.png", ""},
        {"script.txt", ""},
        {"pipe.png", ""},
    };
    for (const auto& c : cases) {
        auto url = file_link_url(root / c.name);
        if (!c.url.empty()) {
            ASSERT_TRUE(url.ok()) << c.name << ": " << url.error().message();
            EXPECT_EQ(*url, c.url);
        } else {
            EXPECT_FALSE(url.ok()) << c.name;
        }
    }
}

TEST(LinkTargets, LinkPathsFollowTheNote) {
    const fs::path home = org_editor::resolve_link_path("~", std::nullopt);
    struct Case {
        const char* path;
        std::optional<fs::path> document;
        fs::path expected;
    };
    // "./" parts are dropped but "../" is kept: paths compare element by element, so "/n/x.png"
    // would not equal "/n/sub/../x.png".
    const std::vector<Case> cases = {
        {"notes.org", fs::path("/n/sub/main.org"), "/n/sub/notes.org"},
        {"../x.png", fs::path("/n/sub/main.org"), "/n/sub/../x.png"},
        {"/abs/x.org", fs::path("/n/main.org"), "/abs/x.org"},
        {"~/x.org", fs::path("/n/main.org"), home / "x.org"},
        {"notes.org", fs::path("main.org"), "notes.org"},
        {"notes.org", std::nullopt, "notes.org"},
        {"./a/./b.org", fs::path("/n/main.org"), "/n/a/b.org"},
    };
    for (const auto& c : cases) EXPECT_EQ(org_editor::resolve_link_path(c.path, c.document), c.expected) << c.path;
}

}  // namespace

}  // namespace link_targets_test
