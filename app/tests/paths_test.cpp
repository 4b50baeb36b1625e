/*
 * Checks three path helpers against tables of input and expected result: expanding a leading
 * tilde, shortening a path inside the home folder, and telling image files by name. The two tilde
 * tests build their expected values from a temporary home folder, while the image test works on
 * bare names.
 */
#include <gtest/gtest.h>

#include "paths/paths.hpp"
#include "test_support/temp_home.hpp"

namespace paths_test {

namespace {

using quorvel::Path;

TEST(Paths, ExpandTilde) {
    // Must stay alive for the whole test, because the expected values below are built from its
    // folder.
    test_support::TempHome home;
    const Path h = home.path();
    struct Case {
        const char* text;
        Path expected;
    };
    const Case cases[] = {
        {"~", h},
        {"~/", h / ""},
        {"~/a/b", h / "a/b"},
        {"~user", "~user"},
        {"", ""},
        {"notes/x.org", "notes/x.org"},
        // The rest is appended as text: still inside the home folder.
        {"~//x", Path(h.string() + "/" + "/x")},
    };
    for (const Case& c : cases) EXPECT_EQ(quorvel::expand_tilde(c.text), c.expected) << c.text;
}

TEST(Paths, CollapseHomePath) {
    test_support::TempHome home;
    const Path h = home.path();
    struct Case {
        Path path;
        std::string expected;
    };
    const Case cases[] = {
        {h, "~/"},
        {h / "notes" / "a.org", "~/notes/a.org"},
        // A sibling whose name begins with the home folder's name is not inside it.
        {Path(h.string() + "x") / "a.org", h.string() + "x/a.org"},
        {"/elsewhere/b.org", "/elsewhere/b.org"},
    };
    for (const Case& c : cases) EXPECT_EQ(quorvel::collapse_home_path(c.path), c.expected) << c.path;
}

TEST(Paths, IsImageFile) {
    struct Case {
        const char* path;
        bool image;
    };
    // The ending counts in lower case alone, a bare ".png" is a name without an ending, and an
    // ending on a folder does not count for the file inside it.
    const Case cases[] = {
        {"a/pic.png", true}, {"pic.PNG", false}, {"x.Jpg", false}, {"d.svg", true},  {".png", false},
        {"noext", false},    {"a.jpeg", true},   {"a.tiff", true}, {"a.org", false}, {"dir.png/file", false},
    };
    for (const Case& c : cases) EXPECT_EQ(quorvel::is_image_file(c.path), c.image) << c.path;
}

}  // namespace

}  // namespace paths_test
