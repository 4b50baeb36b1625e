// The Org editor's actions: every name registered and built from any JSON,
// equality by type, and the table of the actions the editor handles.

#include "org_editor/actions.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "org_editor/action_handlers.hpp"
#include "platform/json.hpp"

namespace actions_test {

namespace {

// Names that are registered but have no entry in the editor's table. A new action must go either
// here or in that table, or the registry comparison below fails.
const std::vector<std::string> shell_actions = {
    "org_editor::SetTags",        "org_editor::SparseTreeTags", "org_editor::SetProperty",
    "org_editor::DeleteProperty", "org_editor::DeletePropertyGlobally", "org_editor::PropertySearch",
    "org_editor::InsertLink",     "org_editor::LlmAction",
};

std::vector<std::string> all_action_names() {
    std::vector<std::string> names;
    for (const auto& entry : org_editor::handled_actions()) names.emplace_back(entry.name);
    names.insert(names.end(), shell_actions.begin(), shell_actions.end());
    return names;
}

// Compares sets, so a name missing from the registry fails as surely as an extra one. Names with
// another prefix are ignored, since the registry is shared.
TEST(OrgEditorActions, TheRegistryKnowsExactlyTheOrgEditorNames) {
    std::set<std::string> registered;
    for (const auto& name : platform::ActionRegistry::instance().names())
        if (name.rfind("org_editor::", 0) == 0) registered.insert(name);
    const auto names = all_action_names();
    EXPECT_EQ(registered, std::set<std::string>(names.begin(), names.end()));
    // The 53 entries of the handled table plus the 8 names above; adding an action means raising
    // this count too.
    EXPECT_EQ(registered.size(), 61u);
}

// Builds every action without data and then from null, an object, an array, a string and a number.
// All must equal the plain one, so the data may neither make a build fail nor affect equality.
TEST(OrgEditorActions, BuildFromAnyJsonAndCompareByType) {
    const std::vector<platform::json::Value> data = {nullptr, platform::json::Value::object({{"count", 3}}),
                                                     platform::json::Value::array({1, 2}), "text", 7};
    const auto names = all_action_names();
    auto& registry = platform::ActionRegistry::instance();
    for (const auto& name : names) {
        auto plain = registry.build(name);
        ASSERT_TRUE(plain.ok()) << name;
        for (const auto& value : data) {
            auto built = registry.build(name, value);
            ASSERT_TRUE(built.ok()) << name << " " << value.dump();
            EXPECT_EQ((*built)->name(), name);
            EXPECT_TRUE(platform::same_action(**built, **plain)) << name;
            // A clone has to keep its concrete type, or it would no longer equal its source.
            EXPECT_TRUE(platform::same_action(*(*built)->boxed_clone(), **plain)) << name;
        }
        for (const auto& other : names) {
            // Every ordered pair of different names is compared, so equality is checked in both
            // directions.
            if (other == name) continue;
            auto different = registry.build(other);
            EXPECT_FALSE(platform::same_action(**plain, **different)) << name << " vs " << other;
        }
    }
}

TEST(OrgEditorActions, TheEditorHandlesFiftyThreeOfThem) {
    const auto& table = org_editor::handled_actions();
    EXPECT_EQ(table.size(), 53u);
    std::set<std::string> seen;
    for (const auto& entry : table) {
        // The insert reports false for a name seen before, which catches a duplicate entry.
        EXPECT_TRUE(seen.insert(std::string(entry.name)).second) << entry.name;
        auto built = platform::ActionRegistry::instance().build(entry.name);
        ASSERT_TRUE(built.ok()) << entry.name;
        // The view registers its listeners by this type, so a wrong one would leave the named
        // action without its handler.
        EXPECT_EQ((*built)->type(), entry.type) << entry.name;
        // Compares addresses: the lookup must return the table's own entry, not a copy, and the
        // table must stay in place between calls.
        EXPECT_EQ(org_editor::find_handled_action(entry.name), &entry);
        // The view skips entries with a null handler without a word, so the gap would show up only
        // here.
        EXPECT_NE(entry.handler, nullptr) << entry.name;
    }
    for (const auto& name : shell_actions) EXPECT_EQ(org_editor::find_handled_action(name), nullptr) << name;
    EXPECT_NE(org_editor::find_handled_action("org_editor::CycleTodo")->handler, nullptr);
    EXPECT_NE(org_editor::find_handled_action("org_editor::NextVisibleHeading")->handler, nullptr);
}

}  // namespace

}  // namespace actions_test
