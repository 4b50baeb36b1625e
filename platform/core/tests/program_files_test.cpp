#include "platform/program_files.hpp"

#include <gtest/gtest.h>

namespace program_files_test {

namespace fs = platform::fs;

class ProgramFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto made = fs::TempDir::create("quorvel-program-files-test");
        ASSERT_TRUE(made.ok()) << made.error().full_message();
        temp_.emplace(std::move(*made));
    }
    fs::Path make_dir(const fs::Path& relative) {
        fs::Path path = temp_->path() / relative;
        EXPECT_TRUE(fs::create_dir_all(path).ok());
        return path;
    }
    const fs::Path& root() const { return temp_->path(); }

private:
    std::optional<fs::TempDir> temp_;
};

TEST_F(ProgramFilesTest, FindsTheFolderOfAnInstalledTreeAndOfABuildTree) {
    const fs::Path prefix_share = make_dir("prefix/share/quorvel");
    const fs::Path build_share = make_dir("build/share/quorvel");
    const fs::Path build_libexec = make_dir("build/libexec/quorvel");
    struct Case {
        fs::Path executable;
        std::string_view kind;
        std::optional<fs::Path> expected;
    };
    const Case cases[] = {
        {root() / "prefix/bin/quorvel", "share", prefix_share},
        {root() / "build/app/quorvel", "share", build_share},
        {root() / "build/libs/org-editor/org_editor_demo", "share", build_share},
        {root() / "build/platform/typst/platform_typst_tests", "libexec", build_libexec},
        // An installed program has no helper folder of the build's.
        {root() / "prefix/bin/quorvel", "libexec", std::nullopt},
        // Too deep below the tree's top: not found, rather than some folder far above.
        {root() / "build/a/b/c/d/program", "share", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fs::find_program_folder(c.executable, c.kind), c.expected) << c.executable << " " << c.kind;
    }
}

TEST(ProgramFiles, TheRunningProgramIsKnown) {
    const auto exe = fs::executable_path();
    ASSERT_TRUE(exe.has_value());
    EXPECT_TRUE(fs::is_file(*exe));
    // The test programs live in the build tree, which has the data folder.
    EXPECT_TRUE(fs::data_dir().has_value());
}

}  // namespace program_files_test
