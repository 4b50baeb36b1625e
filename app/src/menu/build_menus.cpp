#include "menu/build_menus.hpp"

#include "actions/actions.hpp"
#include "base/input/actions.hpp"
#include "org_editor/actions.hpp"

namespace quorvel {

namespace {

using platform::MenuItem;

template <class A>
MenuItem item(const char* label) {
    return MenuItem::action_item(label, A{});
}

}  // namespace

std::vector<platform::Menu> build_menus(bool focus_mode, bool line_numbers, bool preview, bool backlinks,
                                        bool sidebar, bool graph_view) {
    namespace oe = org_editor;
    std::vector<platform::Menu> menus;
    menus.push_back({"Quorvel",
                     {item<About>("About Quorvel"), item<CheckForUpdates>("Check for Updates…"),
                      item<ShareFeedback>("Share Feedback…"), MenuItem::separator(),
                      item<ToggleSettingsPanel>("Settings…"), MenuItem::separator(), item<Quit>("Quit Quorvel")}});
    menus.push_back({"File",
                     {item<NewFile>("New"), item<OpenFile>("Open…"), item<ImportMarkdown>("Import Markdown…"),
                      MenuItem::separator(), item<Save>("Save"), item<SaveAs>("Save As…"), MenuItem::separator(),
                      MenuItem::submenu("Export", {item<ExportHtml>("HTML"), item<ExportPdf>("PDF"),
                                                   item<ExportMarkdown>("Markdown")})}});
    menus.push_back(
        {"View",
         {item<ToggleLineNumbers>(line_numbers ? "Hide Line Numbers" : "Show Line Numbers"),
          item<ToggleFocusMode>(focus_mode ? "Turn Off Focus Mode" : "Turn On Focus Mode"),
          item<TogglePreview>(preview ? "Turn Off Preview" : "Turn On Preview"),
          item<ToggleBacklinks>(backlinks ? "Turn Off Backlinks" : "Turn On Backlinks"),
          item<sidebar::ToggleSidebar>(sidebar ? "Turn Off Sidebar" : "Turn On Sidebar"),
          item<graph_view::ToggleGraphView>(graph_view ? "Turn Off Graph View" : "Turn On Graph View")}});
    menus.push_back({"Edit",
                     {item<input::Undo>("Undo"), item<input::Redo>("Redo"), MenuItem::separator(),
                      item<input::Cut>("Cut"), item<input::Copy>("Copy"), item<input::Paste>("Paste"),
                      MenuItem::separator(), item<input::SelectAll>("Select All"), MenuItem::separator(),
                      item<input::Search>("Find…"), item<input::Replace>("Replace…")}});
    menus.push_back({"Org",
                     {item<oe::InsertHeading>("Insert Heading"),
                      item<oe::PromoteHeading>("Promote Heading"),
                      item<oe::DemoteHeading>("Demote Heading"),
                      item<oe::PromoteSubtree>("Promote Subtree"),
                      item<oe::DemoteSubtree>("Demote Subtree"),
                      item<oe::MoveSubtreeUp>("Move Subtree Up"),
                      item<oe::MoveSubtreeDown>("Move Subtree Down"),
                      MenuItem::separator(),
                      item<oe::CycleTodo>("Cycle TODO"),
                      item<oe::ToggleCheckbox>("Toggle Checkbox"),
                      item<oe::InsertTimestamp>("Insert Timestamp"),
                      MenuItem::separator(),
                      item<oe::CycleFold>("Toggle Fold"),
                      MenuItem::separator(),
                      item<oe::FollowLinkAtPoint>("Follow Link (C-c C-o)"),
                      item<oe::InsertLink>("Insert/Edit Link (C-c C-l)"),
                      item<oe::MarkRingBack>("Mark Ring Back (C-c &)"),
                      item<oe::NextLink>("Next Link (C-c C-x C-n)"),
                      item<oe::PreviousLink>("Previous Link (C-c C-x C-p)"),
                      MenuItem::separator(),
                      item<oe::TableTab>("Table: Next Field (Tab)"),
                      item<oe::TableReturn>("Table: Next Row"),
                      item<oe::TableBeginningOfField>("Table: Beginning of Field (M-a)"),
                      item<oe::TableEndOfField>("Table: End of Field (M-e)"),
                      item<oe::TableMoveColumnLeft>("Table: Move Column Left (M-LEFT)"),
                      item<oe::TableMoveColumnRight>("Table: Move Column Right (M-RIGHT)"),
                      item<oe::TableDeleteColumn>("Table: Delete Column (M-S-LEFT)"),
                      item<oe::TableInsertColumn>("Table: Insert Column (M-S-RIGHT)"),
                      item<oe::TableMoveRowUp>("Table: Move Row Up (M-UP)"),
                      item<oe::TableMoveRowDown>("Table: Move Row Down (M-DOWN)"),
                      item<oe::TableInsertRow>("Table: Insert Row (M-S-DOWN)"),
                      item<oe::TableKillRow>("Table: Kill Row (M-S-UP)")}});
    return menus;
}

}  // namespace quorvel
