/*
 * Checks the parsing of #+FILETAGS lines, then scans a temporary folder for Org files and their
 * tags. The folder test mixes files that must be reported with ones that must be passed over, so
 * the exact entry count matters as much as the contents.
 */
#include "org_core/tags.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace tags_files_test {

namespace {

using namespace tags;
using Strings = std::vector<std::string>;
namespace fs = platform::fs;

TEST(FileTags, Parse) {
    EXPECT_EQ(parse_filetags("#+filetags: :a:b:"), (Strings{"a", "b"}));
    EXPECT_EQ(parse_filetags("#+FILETAGS: a:b"), (Strings{"a", "b"}));
    // A space inside the value voids the whole line, not just the part after it.
    EXPECT_EQ(parse_filetags("#+FILETAGS: :a: :b:"), Strings{});
    // Several lines add up in order of first appearance, and the second "a" is dropped.
    EXPECT_EQ(parse_filetags("#+FILETAGS: :a:\n#+FILETAGS: :b:a:\r\n"), (Strings{"a", "b"}));
    EXPECT_EQ(parse_filetags("#+FILETAGS:\nnotes\n"), Strings{});
}

class FolderScan : public ::testing::Test {
protected:
    void SetUp() override {
        auto dir = fs::TempDir::create("org-tags");
        // A fatal failure here keeps the test body from running, so root() never dereferences an
        // empty optional.
        ASSERT_TRUE(dir.ok());
        dir_.emplace(std::move(dir).value());
    }
    const fs::Path& root() const { return dir_->path(); }
    void write(const std::string& rel, std::string_view text) {
        const fs::Path p = root() / rel;
        ASSERT_TRUE(fs::create_dir_all(p.parent_path()).ok());
        ASSERT_TRUE(fs::write_atomic(p, text).ok());
    }

private:
    std::optional<fs::TempDir> dir_;
};

TEST_F(FolderScan, ReadsOrgFilesSkipsDotFoldersAndEndsOnLinkLoops) {
    write("a.org", "#+FILETAGS: :Work:\n* H :work:x:\n");
    write("a.org~", "#+FILETAGS: :backup:\n");
    write("#a.org#", "#+FILETAGS: :autosave:\n");
    write("notes.ORG", "#+FILETAGS: :upper:\n");
    write(".git/c.org", "#+FILETAGS: :git:\n");
    write("sub/b.org", "* B :b:\n");
    write("bad.org", "\xff\xfe");
    // Following "loop" or "self" would never end, or would list the same files again under longer
    // paths.
    std::filesystem::create_directory_symlink(root(), root() / "sub" / "loop");
    std::filesystem::create_directory_symlink(root() / "sub", root() / "sub" / "self");

    const auto entries = scan_directory_filetags(root());
    ASSERT_EQ(entries.size(), 2u);
    // The last list joins file and heading tags without regard to case: "work" on the heading
    // folds into "Work" from the file line.
    EXPECT_EQ(entries[0], (FileTagEntry{root() / "a.org", {"Work"}, {"Work", "x"}}));
    EXPECT_EQ(entries[1], (FileTagEntry{root() / "sub" / "b.org", {}, {"b"}}));

    // Undecodable and missing files both give no result, whereas a missing folder gives an empty
    // list.
    EXPECT_FALSE(scan_file_filetags(root() / "bad.org"));
    EXPECT_FALSE(scan_file_filetags(root() / "missing.org"));
    EXPECT_TRUE(scan_directory_filetags(root() / "missing").empty());
}

}  // namespace

}  // namespace tags_files_test
