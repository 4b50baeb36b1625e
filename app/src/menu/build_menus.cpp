/*
 * Builds the whole menu bar as plain data: titled menus whose items pair a label with an action
 * for the view or the editor to handle. The flags passed in choose between labels and nothing
 * else; no item is added, removed or disabled by them. Nothing is remembered between calls, so the
 * menus have to be built and installed again whenever one of the flags changes, or a label will
 * name the wrong direction.
 */
#include "menu/build_menus.hpp"

#include "actions/actions.hpp"
#include "base/input/actions.hpp"
#include "org_editor/actions.hpp"

namespace quorvel {

namespace {

using platform::MenuItem;

template <class A>
MenuItem item(const char* label) {
    // The item holds a default-built `A`, so an action used here must be constructible without
    // arguments and cannot carry data of its own.
    return MenuItem::action_item(label, A{});
}

// A heading command reached through a table key, which acts on the heading
// outside a table.
template <class A, class Keys>
MenuItem reached_by(const char* label) {
    // Choosing the item sends `A`; `Keys` lends only its key binding. "Promote Heading" thus sends
    // PromoteHeading but goes by the key of TableMoveColumnLeft. Using `item` here would look for
    // a key bound to the heading command itself.
    return MenuItem::action_item(label, A{}).with_keys_of(Keys{});
}

}  // namespace

// Seven bools in a row: swapping two at a call still compiles and only shows up as wrong labels,
// so keep the order the same here, in the header and at the callers.
std::vector<platform::Menu> build_menus(bool focus_mode, bool line_numbers, bool preview, bool backlinks,
                                        bool sidebar, bool graph_view, bool syntax_highlighting) {
    namespace oe = org_editor;
    std::vector<platform::Menu> menus;
    // The vector's order is the order of the menus, and each list's order that of its items, with
    // separators as entries of their own.
    menus.push_back({"Quorvel",
                     {item<About>("About Quorvel"), item<CheckForUpdates>("Check for Updates…"),
                      item<ShareFeedback>("Share Feedback…"), MenuItem::separator(),
                      item<ToggleSettingsPanel>("Settings…"), MenuItem::separator(), item<Quit>("Quit Quorvel")}});
    menus.push_back({"File",
                     {item<NewFile>("New"), item<OpenFile>("Open…"), item<ImportMarkdown>("Import Markdown…"),
                      MenuItem::separator(), item<Save>("Save"), item<SaveAs>("Save As…"), MenuItem::separator(),
                      MenuItem::submenu("Export", {item<ExportHtml>("HTML"), item<ExportPdf>("PDF"),
                                                   item<ExportMarkdown>("Markdown")})}});
    // A label says what choosing the item will do, not the present state: with `line_numbers` true
    // it reads "Hide Line Numbers". The theme item has no flag and keeps one label for both
    // directions. `sidebar` and `graph_view` are bool parameters as well as namespaces; before
    // `::` C++ looks up only namespaces and types, so both uses work side by side.
    menus.push_back(
        {"View",
         {item<ToggleLineNumbers>(line_numbers ? "Hide Line Numbers" : "Show Line Numbers"),
          item<ToggleFocusMode>(focus_mode ? "Turn Off Focus Mode" : "Turn On Focus Mode"),
          item<TogglePreview>(preview ? "Turn Off Preview" : "Turn On Preview"),
          item<ToggleBacklinks>(backlinks ? "Turn Off Backlinks" : "Turn On Backlinks"),
          item<sidebar::ToggleSidebar>(sidebar ? "Turn Off Sidebar" : "Turn On Sidebar"),
          item<graph_view::ToggleGraphView>(graph_view ? "Turn Off Graph View" : "Turn On Graph View"),
          MenuItem::separator(), item<ToggleTheme>("Switch Light/Dark Theme"),
          item<ToggleSyntaxHighlighting>(syntax_highlighting ? "Turn Off Syntax Colours" : "Turn On Syntax Colours")}});
    menus.push_back({"Edit",
                     {item<input::Undo>("Undo"), item<input::Redo>("Redo"), MenuItem::separator(),
                      item<input::Cut>("Cut"), item<input::Copy>("Copy"), item<input::Paste>("Paste"),
                      MenuItem::separator(), item<input::SelectAll>("Select All"), MenuItem::separator(),
                      item<input::Search>("Find…"), item<input::Replace>("Replace…")}});
    // Each table action that lends its key to a heading or fold command also has a "Table:" item
    // of its own further down, so one key can stand beside two items: TableTab serves both "Toggle
    // Fold" and "Table: Next Field". When such a key is moved to another table action, change the
    // `Keys` argument here too, or the heading item will go by the wrong key.
    menus.push_back({"Org",
                     {item<oe::InsertHeading>("Insert Heading"),
                      reached_by<oe::PromoteHeading, oe::TableMoveColumnLeft>("Promote Heading"),
                      reached_by<oe::DemoteHeading, oe::TableMoveColumnRight>("Demote Heading"),
                      reached_by<oe::PromoteSubtree, oe::TableDeleteColumn>("Promote Subtree"),
                      reached_by<oe::DemoteSubtree, oe::TableInsertColumn>("Demote Subtree"),
                      reached_by<oe::MoveSubtreeUp, oe::TableMoveRowUp>("Move Subtree Up"),
                      reached_by<oe::MoveSubtreeDown, oe::TableMoveRowDown>("Move Subtree Down"),
                      MenuItem::separator(),
                      item<oe::CycleTodo>("Cycle TODO"),
                      item<oe::ToggleCheckbox>("Toggle Checkbox"),
                      item<oe::InsertTimestamp>("Insert Timestamp"),
                      MenuItem::separator(),
                      reached_by<oe::CycleFold, oe::TableTab>("Toggle Fold"),
                      MenuItem::separator(),
                      item<oe::FollowLinkAtPoint>("Follow Link"),
                      item<oe::InsertLink>("Insert/Edit Link"),
                      item<oe::MarkRingBack>("Mark Ring Back"),
                      item<oe::NextLink>("Next Link"),
                      item<oe::PreviousLink>("Previous Link"),
                      MenuItem::separator(),
                      item<oe::TableTab>("Table: Next Field"),
                      item<oe::TableReturn>("Table: Next Row"),
                      item<oe::TableBeginningOfField>("Table: Beginning of Field"),
                      item<oe::TableEndOfField>("Table: End of Field"),
                      item<oe::TableMoveColumnLeft>("Table: Move Column Left"),
                      item<oe::TableMoveColumnRight>("Table: Move Column Right"),
                      item<oe::TableDeleteColumn>("Table: Delete Column"),
                      item<oe::TableInsertColumn>("Table: Insert Column"),
                      item<oe::TableMoveRowUp>("Table: Move Row Up"),
                      item<oe::TableMoveRowDown>("Table: Move Row Down"),
                      item<oe::TableInsertRow>("Table: Insert Row"),
                      item<oe::TableKillRow>("Table: Kill Row")}});
    return menus;
}

}  // namespace quorvel
