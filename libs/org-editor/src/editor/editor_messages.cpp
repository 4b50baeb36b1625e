#include "org_editor/editor_messages.hpp"

#include "platform/log.hpp"

namespace org_editor {

void show_editor_message(platform::App& app, std::string text) {
    if (app.has_global<EditorMessages>()) {
        // A copy: the shown message may replace the global's callback.
        auto show = app.global<EditorMessages>().show;
        if (show) {
            show(std::move(text), app);
            return;
        }
    }
    platform::log::info("org_editor::messages", "{}", text);
}

}  // namespace org_editor
