#pragma once
// The system's open and save dialogs and its folder picker. The
// answer comes back on a later turn of the UI thread, once the update that
// asked has ended, and only while the asking window is open. UI thread only.
#include <functional>
#include <string>

#include "platform/app.hpp"
#include "platform/services.hpp"
#include "platform/window.hpp"

namespace quorvel {

using PathStep = std::function<void(platform::PathAnswer answer, platform::Window& window, platform::App& app)>;
using PathsStep = std::function<void(platform::PathsAnswer answer, platform::Window& window, platform::App& app)>;

// The save dialog, starting in `folder` with a suggested file name.
void ask_new_path(platform::App& app, platform::Window& window, std::string folder, std::string suggested_name,
                  PathStep step);
// The open dialog: one file, no folders.
void ask_open_path(platform::App& app, platform::Window& window, PathsStep step);
// The folder picker: one folder, no files.
void ask_folder_path(platform::App& app, platform::Window& window, PathsStep step);

}  // namespace quorvel
