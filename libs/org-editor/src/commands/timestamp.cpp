// The timestamp command: opening the view's date prompt.
#include "org_editor/markup_commands.hpp"

namespace org_editor {

void handle_insert_timestamp(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    editor.open_date_picker(window, cx);
}

}  // namespace org_editor
