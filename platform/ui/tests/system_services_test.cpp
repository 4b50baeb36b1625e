#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/system_services.hpp"

using namespace platform;

TEST(SystemServices, OpenTargetsCheckedAgainstAllowedSchemes) {
    std::vector<std::string> web{"https", "mailto"};
    struct Case {
        const char* target;
        bool ok;
    } cases[] = {
        {"https://example.org/a?b=c", true},
        {"HTTPS://example.org", true},
        {"mailto:someone@example.org", true},
        {"http://example.org", false},
        {"file:///etc/passwd", false},
        {"/home/user/notes.org", false},
        {"--help", false},
        {"-x", false},
        {"notes.org", false},
        {"", false},
        {"https://example.org/\nsecond", false},
        {"1http://x", false},
    };
    for (auto& c : cases) EXPECT_EQ(static_cast<bool>(checked_open_target(c.target, web)), c.ok) << c.target;
    EXPECT_TRUE(checked_open_target("/home/user/notes.org", {"file"}));
    EXPECT_TRUE(checked_open_target("file:///home/user/notes.org", {"file"}));
}

TEST(SystemServices, FileDialogWithoutZenityIsUnavailable) {
    const char* old = std::getenv("PATH");
    std::string saved = old ? old : "";
    setenv("PATH", "/nonexistent", 1);
    auto r = run_file_dialog({});
    setenv("PATH", saved.c_str(), 1);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "unavailable");
}

TEST(SystemServices, TrashNeverDeletesWhenItFails) {
    auto dir = std::filesystem::temp_directory_path() / "quorvel-trash-test";
    std::filesystem::create_directories(dir);
    auto missing = dir / "missing.org";
    EXPECT_FALSE(move_to_trash(missing.string()));
    // HOME in a temporary folder gives the file a trash of its own to go to,
    // or (on a file system without one) an error with the file left in place.
    auto file = dir / "note.org";
    std::ofstream(file) << "* note\n";
    const char* old = std::getenv("HOME");
    std::string saved = old ? old : "";
    setenv("HOME", dir.c_str(), 1);
    auto r = move_to_trash(file.string());
    setenv("HOME", saved.c_str(), 1);
    if (r) EXPECT_FALSE(std::filesystem::exists(file));
    else EXPECT_TRUE(std::filesystem::exists(file)) << r.error().message();
    std::filesystem::remove_all(dir);
}

TEST(SystemServices, AppearanceDefaultsToLight) {
    EXPECT_FALSE(dark_appearance_from_setting(std::nullopt));
    EXPECT_FALSE(dark_appearance_from_setting("light"));
    EXPECT_FALSE(dark_appearance_from_setting("purple"));
    EXPECT_TRUE(dark_appearance_from_setting("dark"));
    EXPECT_TRUE(dark_appearance_from_setting(" Dark "));
    EXPECT_EQ(system_accent_color(), system_accent_color());
}
