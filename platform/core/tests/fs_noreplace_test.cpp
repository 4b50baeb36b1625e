/*
 * Checks the file operations that must not overwrite: creating a file, renaming onto a free name,
 * swapping two names and creating one folder level. Each test works in its own temporary folder,
 * made in `SetUp` and reached through `at`. After a refusal the tests read the files again,
 * because an error alone does not show that nothing was changed.
 */
#include "platform/fs_noreplace.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

namespace fs_noreplace_test {

namespace fs = platform::fs;

namespace {

class NoReplaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto made = fs::TempDir::create("quorvel-noreplace-test");
        // A fatal failure here keeps the test body from running, so `at` can dereference `temp_`
        // unchecked.
        ASSERT_TRUE(made.ok()) << made.error().full_message();
        temp_.emplace(std::move(*made));
    }
    fs::Path at(const char* name) const { return temp_->path() / name; }
    // The assertion leaves only this helper; the calling test goes on with the failure recorded.
    void put(const fs::Path& path, std::string_view contents) { ASSERT_TRUE(fs::write_atomic(path, contents).ok()); }
    std::string read(const fs::Path& path) { return fs::read_bytes(path).value(); }

    std::optional<fs::TempDir> temp_;
};

TEST_F(NoReplaceTest, CreateNewMakesAnEmptyFileAndRefusesEveryTakenName) {
    ASSERT_TRUE(fs::create_new(at("new.org")).ok());
    EXPECT_EQ(read(at("new.org")), "");

    put(at("kept.org"), "* keep me\n");
    // The link's target does not exist, yet the link itself occupies the name.
    ASSERT_EQ(::symlink("missing-target", at("dangling").c_str()), 0);
    ASSERT_TRUE(fs::create_dir(at("folder")).ok());
    for (const char* taken : {"kept.org", "dangling", "folder"}) {
        auto made = fs::create_new(at(taken));
        ASSERT_FALSE(made.ok()) << taken;
        // Error 17 is EEXIST, which tells a taken name from other failures.
        EXPECT_NE(made.error().message().find("os error 17"), std::string::npos) << made.error().message();
    }
    EXPECT_EQ(read(at("kept.org")), "* keep me\n");
    // Creating through the dangling link would have made this file.
    EXPECT_FALSE(fs::exists(at("missing-target")));
    EXPECT_FALSE(fs::create_new(at("no-such-folder/x.org")).ok());
}

TEST_F(NoReplaceTest, RenameMovesOntoAFreeNameOnly) {
    put(at("a.org"), "A");
    ASSERT_TRUE(fs::rename_noreplace(at("a.org"), at("b.org")).ok());
    EXPECT_FALSE(fs::exists(at("a.org")));
    EXPECT_EQ(read(at("b.org")), "A");

    put(at("c.org"), "C");
    auto refused = fs::rename_noreplace(at("b.org"), at("c.org"));
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().message().find("os error 17"), std::string::npos);
    // A refused rename leaves source and target as they were.
    EXPECT_EQ(read(at("b.org")), "A");
    EXPECT_EQ(read(at("c.org")), "C");

    // Folders too, with their contents.
    ASSERT_TRUE(fs::create_dir(at("notes")).ok());
    put(at("notes/x.org"), "X");
    ASSERT_TRUE(fs::rename_noreplace(at("notes"), at("archive")).ok());
    EXPECT_EQ(read(at("archive/x.org")), "X");
    EXPECT_FALSE(fs::rename_noreplace(at("gone"), at("elsewhere")).ok());
}

TEST_F(NoReplaceTest, ExchangeSwapsTwoNamesAndNeedsBoth) {
    put(at("report"), "old");
    put(at("report.part"), "new");
    auto swapped = fs::exchange(at("report.part"), at("report"));
    // A file system without the swap refuses it and keeps both as they were.
    if (!swapped.ok()) {
        EXPECT_EQ(read(at("report")), "old");
        EXPECT_EQ(read(at("report.part")), "new");
        // Skipping comes after the checks above, so a refused swap is still held to leaving both
        // files alone.
        GTEST_SKIP() << "no swap on this file system: " << swapped.error().message();
    }
    EXPECT_EQ(read(at("report")), "new");
    EXPECT_EQ(read(at("report.part")), "old");

    auto missing = fs::exchange(at("gone"), at("report"));
    ASSERT_FALSE(missing.ok());
    // Error 2 is ENOENT: a swap needs both names, and it does not fall back to a plain rename.
    EXPECT_NE(missing.error().message().find("os error 2"), std::string::npos) << missing.error().message();
    EXPECT_EQ(read(at("report")), "new");
    EXPECT_FALSE(fs::exists(at("gone")));
}

TEST_F(NoReplaceTest, CreateDirMakesOneLevelAndRefusesAnExistingName) {
    ASSERT_TRUE(fs::create_dir(at("one")).ok());
    EXPECT_TRUE(fs::is_dir(at("one")));
    EXPECT_FALSE(fs::create_dir(at("one")).ok());
    EXPECT_FALSE(fs::create_dir(at("two/three")).ok());
    // The missing parent was not created on the way to the failure.
    EXPECT_FALSE(fs::exists(at("two")));
}

}  // namespace

}  // namespace fs_noreplace_test
