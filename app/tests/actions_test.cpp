/*
 * Checks the registered application actions and the menus that refer to actions by name. The
 * action tests build each listed name through `ActionRegistry` and dispatch a few actions to an
 * application that handles none of them. The menu test flattens the result of `build_menus` into
 * one string per menu with `outline`, so labels, order, separators and action names are compared
 * together, and a change to one of them needs the expected strings changed as well.
 */
#include <gtest/gtest.h>

#include "actions/actions.hpp"
#include "menu/build_menus.hpp"
#include "platform/test_app.hpp"
#include "platform/json.hpp"

namespace actions_test {

namespace {

TEST(AppActions, EveryTypeBuildsFromAnyJsonAndEqualsAFreshOne) {
    const auto& names = quorvel::app_action_names();
    // Pins the length of the list: adding or removing an action means changing this number, and
    // the loop below cannot pass by running over an empty list.
    ASSERT_EQ(names.size(), 38u);
    auto& registry = platform::ActionRegistry::instance();
    // Arbitrary members that the actions should ignore, neither failing to build nor storing them.
    auto members = platform::json::parse(R"({"count": 3, "name": "x"})");
    ASSERT_TRUE(members.ok());
    for (std::string_view name : names) {
        auto built = registry.build(name, *members);
        // An assertion that ends the test, since the lines below dereference the result.
        ASSERT_TRUE(built.ok()) << name;
        auto fresh = registry.build(name);
        ASSERT_TRUE(fresh.ok()) << name;
        EXPECT_EQ((*built)->name(), name);
        // The fresh action was built without data, so equality shows that nothing of the JSON was
        // kept; a clone has to meet the same condition.
        EXPECT_TRUE((*built)->equals(**fresh)) << name;
        EXPECT_TRUE((*built)->boxed_clone()->equals(**fresh)) << name;
    }
}

TEST(AppActions, UnhandledActionsDoNothing) {
    platform::TestApp t;
    const platform::Action* unhandled[] = {new quorvel::ToggleSidebarAction, new quorvel::Cut, new quorvel::Copy,
                                           new quorvel::Paste,            new quorvel::SelectAll,
                                           new quorvel_keymap::NoOp};
    for (const platform::Action* a : unhandled) {
        // An expectation, not an assertion: after a failed check the loop still reaches the
        // `delete`, where leaving the test early would leak the remaining actions.
        EXPECT_FALSE(t.app.dispatch_action(*a)) << a->name();
        delete a;
    }
}

// Each menu as "name: item | item | …", separators as "-", the submenu as "Export[HTML,PDF,Markdown]".
std::vector<std::string> outline(const std::vector<platform::Menu>& menus) {
    std::vector<std::string> out;
    for (const platform::Menu& m : menus) {
        std::string s = m.name + ":";
        for (const platform::MenuItem& i : m.items) {
            // A single space goes before each item, so a menu M with an action New and a separator
            // reads "M: New=quorvel::NewFile -".
            s += " ";
            if (i.kind == platform::MenuItem::Kind::separator) s += "-";
            else if (i.kind == platform::MenuItem::Kind::action) s += i.label + "=" + std::string(i.action->name());
            else {
                s += i.label + "[";
                // Each submenu entry ends with a comma, the last one included, hence the
                // "ExportMarkdown,]" in the expected File menu. Only one level is read, and each
                // entry must have an action because its name is taken without a check.
                for (const platform::MenuItem& sub : i.items) s += sub.label + "=" + std::string(sub.action->name()) + ",";
                s += "]";
            }
        }
        out.push_back(s);
    }
    return out;
}

TEST(BuildMenus, AllFlagsOffAndOn) {
    const std::string quorvel_menu =
        "Quorvel: About Quorvel=quorvel::About Check for Updates…=quorvel::CheckForUpdates Share "
        "Feedback…=quorvel::ShareFeedback - Settings…=quorvel::ToggleSettingsPanel - Quit Quorvel=quorvel::Quit";
    const std::string file_menu =
        "File: New=quorvel::NewFile Open…=quorvel::OpenFile Import Markdown…=quorvel::ImportMarkdown - "
        "Save=quorvel::Save Save As…=quorvel::SaveAs - "
        "Export[HTML=quorvel::ExportHtml,PDF=quorvel::ExportPdf,Markdown=quorvel::ExportMarkdown,]";
    const std::string edit_menu =
        "Edit: Undo=input::Undo Redo=input::Redo - Cut=input::Cut Copy=input::Copy Paste=input::Paste - "
        "Select All=input::SelectAll - Find…=input::Search Replace…=input::Replace";
    const std::string org_menu =
        "Org: Insert Heading=org_editor::InsertHeading Promote Heading=org_editor::PromoteHeading Demote "
        "Heading=org_editor::DemoteHeading Promote Subtree=org_editor::PromoteSubtree Demote "
        "Subtree=org_editor::DemoteSubtree Move Subtree Up=org_editor::MoveSubtreeUp Move Subtree "
        "Down=org_editor::MoveSubtreeDown - Cycle TODO=org_editor::CycleTodo Toggle "
        "Checkbox=org_editor::ToggleCheckbox Insert Timestamp=org_editor::InsertTimestamp - Toggle "
        "Fold=org_editor::CycleFold - Follow Link=org_editor::FollowLinkAtPoint Insert/Edit Link=org_editor::InsertLink Mark Ring Back=org_editor::MarkRingBack Next Link=org_editor::NextLink Previous Link=org_editor::PreviousLink - Table: Next Field=org_editor::TableTab Table: Next Row=org_editor::TableReturn Table: Beginning of Field=org_editor::TableBeginningOfField Table: End of Field=org_editor::TableEndOfField Table: Move "
        "Column Left=org_editor::TableMoveColumnLeft Table: Move Column Right=org_editor::TableMoveColumnRight Table: Delete Column=org_editor::TableDeleteColumn "
        "Table: Insert Column=org_editor::TableInsertColumn Table: Move Row Up=org_editor::TableMoveRowUp Table: Move Row Down=org_editor::TableMoveRowDown Table: Insert "
        "Row=org_editor::TableInsertRow Table: Kill Row=org_editor::TableKillRow";
    // Only the View menu differs between the two cases, so a case holds that string alone and
    // shares the other four menus.
    struct Case {
        bool on;
        std::string view;
    };
    const Case cases[] = {
        {false,
         "View: Show Line Numbers=quorvel::ToggleLineNumbers Turn On Focus Mode=quorvel::ToggleFocusMode Turn On "
         "Preview=quorvel::TogglePreview Turn On Backlinks=quorvel::ToggleBacklinks Turn On "
         "Sidebar=sidebar::ToggleSidebar Turn On Graph View=graph_view::ToggleGraphView - Switch Light/Dark "
         "Theme=quorvel::ToggleTheme Turn On Syntax Colours=quorvel::ToggleSyntaxHighlighting"},
        {true,
         "View: Hide Line Numbers=quorvel::ToggleLineNumbers Turn Off Focus Mode=quorvel::ToggleFocusMode Turn Off "
         "Preview=quorvel::TogglePreview Turn Off Backlinks=quorvel::ToggleBacklinks Turn Off "
         "Sidebar=sidebar::ToggleSidebar Turn Off Graph View=graph_view::ToggleGraphView - Switch Light/Dark "
         "Theme=quorvel::ToggleTheme Turn Off Syntax Colours=quorvel::ToggleSyntaxHighlighting"},
    };
    for (const Case& c : cases) {
        // All seven flags take the same value, which switches seven labels in View and leaves the
        // theme entry as it is. Equal flags cannot reveal two arguments in swapped order, so the
        // mixed call below sets the first one alone.
        auto menus = quorvel::build_menus(c.on, c.on, c.on, c.on, c.on, c.on, c.on);
        EXPECT_EQ(outline(menus), (std::vector<std::string>{quorvel_menu, file_menu, c.view, edit_menu, org_menu}));
    }
    // Line numbers come first in View although focus mode is the first flag.
    auto mixed = quorvel::build_menus(true, false, false, false, false, false, false);
    // Index 2 is View, after Quorvel and File. With only focus mode on, item 0 still offers to
    // show line numbers, while item 1 offers to turn focus mode off.
    EXPECT_EQ(mixed[2].items[0].label, "Show Line Numbers");
    EXPECT_EQ(mixed[2].items[1].label, "Turn Off Focus Mode");
}

}  // namespace

}  // namespace actions_test
