#include "actions/actions.hpp"

namespace quorvel {

const std::vector<std::string_view>& app_action_names() {
    static const std::vector<std::string_view> names{
        About::action_name, CheckForUpdates::action_name, ShareFeedback::action_name,
        ToggleSettingsPanel::action_name, Quit::action_name, NewFile::action_name, OpenFile::action_name,
        ImportMarkdown::action_name, Save::action_name, SaveAs::action_name, ExportHtml::action_name,
        ExportPdf::action_name, ExportMarkdown::action_name, ToggleLineNumbers::action_name,
        ToggleFocusMode::action_name, TogglePreview::action_name, ToggleBacklinks::action_name,
        sidebar::ToggleSidebar::action_name, graph_view::ToggleGraphView::action_name,
        graph_view::ExitLocalGraph::action_name, column_view::ToggleColumnView::action_name,
        column_view::ColumnViewCapture::action_name, ToggleTheme::action_name,
        ToggleSyntaxHighlighting::action_name, ToggleAnimations::action_name, PopOutPreview::action_name,
        OrgEmphasize::action_name, sidebar::SetSortAlphabetical::action_name,
        sidebar::SetSortDateModified::action_name, Cut::action_name, Copy::action_name, Paste::action_name,
        SelectAll::action_name, ToggleSidebarAction::action_name, quorvel_keymap::NoOp::action_name,
    };
    return names;
}

}  // namespace quorvel
