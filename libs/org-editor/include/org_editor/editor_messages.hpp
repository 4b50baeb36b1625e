#pragma once
// Where the editor's commands tell the user something they refused to do (a
// table formula left pointing at a deleted row or column), an
// application-wide global. The shell sets it to its bottom line; without it
// the text goes to the log.

#include <functional>
#include <string>

#include "platform/app.hpp"

namespace org_editor {

struct EditorMessages {
    std::function<void(std::string text, platform::App& app)> show;
};

// Shows `text` through `EditorMessages`, or logs it when there is none.
void show_editor_message(platform::App& app, std::string text);

}  // namespace org_editor
