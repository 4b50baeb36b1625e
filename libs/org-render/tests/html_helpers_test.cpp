/*
 * Checks the small building blocks of the HTML preview: Unicode sub- and superscripts, image and
 * file addresses, escaping, tag pills and the icon files for planning lines. The first three tests
 * run tables of inputs through free functions and compare the exact output, printing the input on
 * failure. The icon tests touch the disk, so their fixture points the cache variable at a fresh
 * temporary folder before each one and the functions under test find their folder through it.
 */
#include "org_render/html_helpers.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "env_guard.hpp"
#include "platform/fs.hpp"

namespace html_helpers_test {

namespace {

TEST(SubSup, UnicodeFormsByTheRule) {
    struct Case {
        std::string content;
        bool superscript;
        std::string expected;
    };
    // Digits convert even beside a capital, so "2F" gives a raised 2 and a plain F. A lowercase
    // letter with no raised form holds back the whole text: "2q" stays "2q".
    const std::vector<Case> cases = {
        {"2", true, "\u00B2"},          {"th", true, "\u1D57\u02B0"}, {"TM", true, "TM"},
        {"2F", true, "\u00B2F"},        {"2O", false, "\u2082O"},      {"10", false, "\u2081\u2080"},
        {"", true, ""},                 {"q", true, "q"},              {"2q", true, "2q"},
        {"\u03B1+", true, "\u1D45\u207A"}, {"b", false, "b"},
    };
    for (const Case& c : cases) {
        // Starts non-empty to prove that the function appends to the buffer and keeps what is
        // already there.
        std::string out = "<";
        preview::emit_sub_sup(c.content, c.superscript, out);
        EXPECT_EQ(out, "<" + c.expected) << c.content;
    }
    EXPECT_TRUE(preview::is_superscriptable(U'z'));
    EXPECT_FALSE(preview::is_superscriptable(U'q'));
    EXPECT_TRUE(preview::is_subscriptable(U'x'));
    EXPECT_FALSE(preview::is_subscriptable(U'b'));
}

TEST(FileLinks, ImageHrefsAndAddresses) {
    struct Case {
        std::string href;
        bool image;
    };
    // The extension is matched without regard to case, and "attachment:png" counts as an image
    // although it has no dot.
    const std::vector<Case> cases = {
        {"Photo.JPEG", true}, {"file:diagram.svg", true}, {"attachment:png", true}, {"file:///a/b.tiff", true},
        {"https://x.org/a.png", true}, {"notes.org", false}, {"README", false},
    };
    for (const Case& c : cases) EXPECT_EQ(preview::is_image_href(c.href), c.image) << c.href;

    EnvGuard home("HOME");
    // The expansion of "~" reads HOME, so a fixed value makes the expected addresses the same on
    // every machine.
    home.set("/home/someone");
    EXPECT_EQ(preview::resolve_file_path("~/pics/a.png", std::nullopt), "file:///home/someone/pics/a.png");
    EXPECT_EQ(preview::resolve_file_path("~/pics/a.png", std::string("/notes")), "file:///home/someone/pics/a.png");
    EXPECT_EQ(preview::resolve_file_path("img/a.png", std::nullopt), "img/a.png");
    EXPECT_EQ(preview::resolve_file_path("img/../a.png", std::string("/notes")), "file:///notes/img/../a.png");
    EXPECT_EQ(preview::resolve_file_path("/abs/a.png", std::string("/notes")), "file:///abs/a.png");
}

TEST(HtmlText, EscapingAndPills) {
    // Single quotes stay as they are, so escaped text belongs in double-quoted attributes, as the
    // pills below use it.
    EXPECT_EQ(preview::html_escape("a<b & \"c\" 'd'>"), "a&lt;b &amp; &quot;c&quot; 'd'&gt;");

    struct Case {
        std::string tag;
        std::optional<tags::TagFace> face;
        std::string expected;
    };
    // Each half of a face falls back by itself: a face with just a background keeps the default
    // text colour. The first member is the text colour, the second the background.
    const std::vector<Case> cases = {
        {"work", std::nullopt,
         " <span class=\"org-tag\" style=\"background-color: rgba(92, 120, 226, 0.15);color: rgb(72, 100, 200);\">work</span>"},
        // The tag's case as written.
        {"Work", std::nullopt,
         " <span class=\"org-tag\" style=\"background-color: rgba(92, 120, 226, 0.15);color: rgb(72, 100, 200);\">Work</span>"},
        {"ßtag", tags::TagFace{std::nullopt, "#ffeeaa"},
         " <span class=\"org-tag\" style=\"background-color: #ffeeaa;color: rgb(72, 100, 200);\">ßtag</span>"},
        {"x", tags::TagFace{"red", "blue"},
         " <span class=\"org-tag\" style=\"background-color: blue;color: red;\">x</span>"},
        {"", std::nullopt,
         " <span class=\"org-tag\" style=\"background-color: rgba(92, 120, 226, 0.15);color: rgb(72, 100, 200);\"></span>"},
        // Colours from the document cannot leave the attribute.
        {"q", tags::TagFace{"red\" onmouseover=\"x", "<b>"},
         " <span class=\"org-tag\" style=\"background-color: &lt;b&gt;;color: red&quot; onmouseover=&quot;x;\">q</span>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(preview::render_tag_pill(c.tag, c.face ? &*c.face : nullptr), c.expected) << c.tag;
}

class PlanningIcons : public ::testing::Test {
protected:
    void SetUp() override {
        auto made = platform::fs::TempDir::create("quorvel-render-icons");
        ASSERT_TRUE(made.ok());
        temp_.emplace(std::move(*made));
        cache_.set(temp_->path().string());
    }
    platform::fs::Path icons() const { return temp_->path() / "quorvel" / "icons"; }
    // Declared before temp_, so it is destroyed after it: the folder goes while the variable is
    // still redirected.
    EnvGuard cache_{"XDG_CACHE_HOME"};
    // Optional because the folder is made in SetUp, where a failure can be asserted; a failed
    // assertion there keeps the test body from running.
    std::optional<platform::fs::TempDir> temp_;
};

TEST_F(PlanningIcons, OneFilePerIconAndColourInAPrivateFolder) {
    const std::string path = preview::planning_icon_path("calendar-clock", "<svg stroke=\"#{color}\">{color}</svg>", "1a1a1a");
    EXPECT_EQ(path, (icons() / "calendar-clock-1a1a1a.svg").string());
    EXPECT_EQ(platform::fs::read_to_string(path).value(), "<svg stroke=\"#1a1a1a\">1a1a1a</svg>");
    struct stat info {};
    ASSERT_EQ(::stat(icons().c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions, which must give access to the
    // owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // Two colours times two names make four files. The first pair already exists from the call
    // above, so this loop adds three and must leave that file's content alone.
    for (std::string_view color : {"1a1a1a", "e0e0e0"})
        for (std::string_view name : {"calendar-clock", "calendar-check"}) preview::planning_icon_path(name, "<svg/>", color);
    auto listed = platform::fs::list_dir(icons());
    ASSERT_TRUE(listed.ok());
    EXPECT_EQ(listed->size(), 4u);

    // An existing file is reused as it is; a deleted one is written again.
    EXPECT_EQ(platform::fs::read_to_string(path).value(), "<svg stroke=\"#1a1a1a\">1a1a1a</svg>");
    ASSERT_TRUE(platform::fs::remove_file(path).ok());
    preview::planning_icon_path("calendar-clock", "<svg>{color}</svg>", "1a1a1a");
    EXPECT_EQ(platform::fs::read_to_string(path).value(), "<svg>1a1a1a</svg>");
}

TEST_F(PlanningIcons, NamesThatCouldLeaveTheFolderWriteNothing) {
    // An empty result is the sign of refusal. A colour becomes part of a file name, so separators,
    // blanks and an empty value are all turned down.
    for (std::string_view color : {"../../x", "a/b", "", "1a 1a"})
        EXPECT_EQ(preview::planning_icon_path("calendar-clock", "<svg/>", color), "") << color;
    EXPECT_FALSE(platform::fs::exists(temp_->path() / "x.svg"));
}

}  // namespace

}  // namespace html_helpers_test
