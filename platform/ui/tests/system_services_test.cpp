/*
 * Checks the desktop-facing helpers: which targets may be opened, how file dialogs report their
 * outcome, how a file goes to the trash and how the appearance setting is read. Dialog answers
 * come through callbacks that append to local vectors, so the order and moment of each answer can
 * be compared. Some tests change environment variables, which belong to the whole process, and put
 * them back before the first assertion that can leave the test early. They must not run beside
 * threads that read the environment.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/system_services.hpp"
#include "platform/test_app.hpp"

namespace system_services_test {

using namespace platform;

TEST(SystemServices, OpenTargetsCheckedAgainstAllowedSchemes) {
    // Only these schemes pass in the table below. Letter case in the scheme is ignored, while bare
    // paths, words that look like command-line options, the empty string and a target with a line
    // break are refused.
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
    // A bare absolute path counts as a file target: refused under the web list above, accepted
    // once "file" is allowed.
    EXPECT_TRUE(checked_open_target("/home/user/notes.org", {"file"}));
    EXPECT_TRUE(checked_open_target("file:///home/user/notes.org", {"file"}));
}

TEST(SystemServices, FileDialogWithoutPortalOrZenityAnswersUnavailableAtOnce) {
    TestApp t;
    DesktopFileDialogs dialogs(t.dispatcher);
    std::vector<DialogStatus> got;
    const char* old = std::getenv("PATH");
    // Copied into a string because the pointer from getenv may no longer be valid after setenv.
    std::string saved = old ? old : "";
    setenv("PATH", "/nonexistent", 1);
    // No session bus either, so no portal is asked.
    const char* old_bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string saved_bus = old_bus ? old_bus : "";
    const char* old_runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved_runtime = old_runtime ? old_runtime : "";
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Unsetting the bus address isn't enough: GIO then looks for a socket named "bus" in the
    // runtime directory, so that has to lead nowhere too.
    setenv("XDG_RUNTIME_DIR", "/nonexistent", 1);
    auto r = run_file_dialog({});
    dialogs.prompt_for_paths({}, [&](PathsAnswer a) { got.push_back(a.status); });
    dialogs.prompt_for_new_path("/tmp", "note.org", [&](PathAnswer a) { got.push_back(a.status); });
    // Answered within the calls: the caller's prompt can open before the next key.
    const std::size_t at_once = got.size();
    // The count was taken before queued work runs, so an answer posted to the dispatcher instead
    // of given within the call would appear in `got` but not in `at_once`.
    t.run_until_parked();
    setenv("PATH", saved.c_str(), 1);
    if (old_bus) setenv("DBUS_SESSION_BUS_ADDRESS", saved_bus.c_str(), 1);
    if (old_runtime) setenv("XDG_RUNTIME_DIR", saved_runtime.c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
    // Fatal, because the next line reads the error and needs a failed result.
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "unavailable");
    EXPECT_EQ(got, (std::vector<DialogStatus>{DialogStatus::unavailable, DialogStatus::unavailable}));
    EXPECT_EQ(at_once, 2u);
}

TEST(SystemServices, DialogOutcomesAsAnswers) {
    EXPECT_TRUE(dialog_answer(Error("unavailable")).is_unavailable());
    EXPECT_TRUE(dialog_answer(Error("Failed to start zenity")).is_unavailable());
    // A dialog that ran but returned no paths counts as cancelled, not as chosen with an empty
    // list.
    EXPECT_EQ(dialog_answer(std::vector<std::string>{}).status, DialogStatus::cancelled);
    auto chosen = dialog_answer(std::vector<std::string>{"/a", "/b c"});
    EXPECT_TRUE(chosen.is_chosen());
    EXPECT_EQ(chosen.value, (std::vector<std::string>{"/a", "/b c"}));

    FakeFileDialogs fake;
    // Each prompt takes the next entry: "/x" is chosen, the empty optional is a cancel, and the
    // third prompt finds the list used up and is cancelled as well. No dispatcher is run, so the
    // fake answers within the call.
    fake.open_answers = {std::vector<std::string>{"/x"}, std::nullopt};
    std::vector<PathsAnswer> answers;
    for (int i = 0; i < 3; ++i) fake.prompt_for_paths({}, [&](PathsAnswer a) { answers.push_back(a); });
    fake.unavailable = true;
    fake.prompt_for_paths({}, [&](PathsAnswer a) { answers.push_back(a); });
    std::vector<DialogStatus> statuses;
    for (auto& a : answers) statuses.push_back(a.status);
    EXPECT_EQ(statuses, (std::vector<DialogStatus>{DialogStatus::chosen, DialogStatus::cancelled,
                                                   DialogStatus::cancelled, DialogStatus::unavailable}));
    EXPECT_EQ(answers[0].value, std::vector<std::string>{"/x"});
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
    // Either outcome is accepted, as trash support depends on the file system. The rule held here
    // is that the file is gone exactly when success is reported.
    if (r) EXPECT_FALSE(std::filesystem::exists(file));
    else EXPECT_TRUE(std::filesystem::exists(file)) << r.error().message();
    std::filesystem::remove_all(dir);
}

TEST(SystemServices, AppearanceDefaultsToLight) {
    EXPECT_FALSE(dark_appearance_from_setting(std::nullopt));
    EXPECT_FALSE(dark_appearance_from_setting("light"));
    // An unknown value falls back to light; for "dark", surrounding blanks and letter case don't
    // matter.
    EXPECT_FALSE(dark_appearance_from_setting("purple"));
    EXPECT_TRUE(dark_appearance_from_setting("dark"));
    EXPECT_TRUE(dark_appearance_from_setting(" Dark "));
    // The colour depends on the machine, so only agreement between two calls can be checked.
    EXPECT_EQ(system_accent_color(), system_accent_color());
}

}  // namespace system_services_test
