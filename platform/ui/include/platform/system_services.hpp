#pragma once

// Services of the desktop: opening URLs and files with the user's programs,
// file dialogs, the trash, the appearance and the accent colour.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/color.hpp"
#include "platform/dispatcher.hpp"
#include "platform/result.hpp"
#include "platform/services.hpp"

namespace platform {

// Checks `target` against the schemes the caller allows ("https", "mailto",
// "file" …, case-insensitive); a plain absolute path counts as "file". Returns
// the argument to hand to the opener, or why it is refused.
Result<std::string> checked_open_target(std::string_view target, const std::vector<std::string>& allowed_schemes);

// Runs `xdg-open` with the target as its only argument (never through a
// shell) on a background thread, so a slow opener never blocks the UI.
Result<void> open_with_system(std::string_view target, const std::vector<std::string>& allowed_schemes);

class SystemUrlOpener final : public UrlOpener {
public:
    explicit SystemUrlOpener(std::vector<std::string> allowed_schemes) : allowed_(std::move(allowed_schemes)) {}
    void open_url(const std::string& url) override;

private:
    std::vector<std::string> allowed_;
};

enum class FileDialogKind { open_file, open_files, open_folder, save_file };

struct FileDialogOptions {
    FileDialogKind kind = FileDialogKind::open_file;
    std::string title;
    std::optional<std::string> start_path;  // a folder, or for saving a proposed file path
};

// Shows a dialog through `zenity` and waits for it (call it off the UI
// thread). The chosen paths; none when cancelled. Fails with "unavailable"
// when zenity is not installed, so the caller can prompt in the minibuffer.
Result<std::vector<std::string>> run_file_dialog(const FileDialogOptions& options);

// Shows the desktop portal's file chooser (org.freedesktop.portal.FileChooser
// on the session bus) and waits for the answer (off the UI thread). The
// chosen local paths; none when cancelled. Fails with "unavailable" when there
// is no session bus (none is started for it) or no portal with a file
// chooser answers, so the caller can try zenity.
Result<std::vector<std::string>> run_portal_file_dialog(const FileDialogOptions& options);

// Whether a desktop dialog can be there at all: a session bus for the portal,
// or zenity on the PATH. Asks nothing over the bus; cheap enough for the UI thread.
bool desktop_file_dialog_possible();

// The portal's chooser first, then zenity's, else "unavailable".
Result<std::vector<std::string>> run_desktop_file_dialog(const FileDialogOptions& options);

// A dialog's outcome as an answer: "unavailable" (and any failure to run
// the dialog program) as unavailable, no paths as a cancel.
PathsAnswer dialog_answer(Result<std::vector<std::string>> result);

// The desktop's dialogs (run_desktop_file_dialog), run off the UI thread,
// answered on it. Without a portal or zenity every prompt answers
// unavailable, and the caller prompts in the minibuffer instead; with neither
// a session bus nor zenity it answers so within the call, so that keys typed
// right after the command reach the caller's prompt, not what had the focus.
class DesktopFileDialogs final : public FileDialogs {
public:
    explicit DesktopFileDialogs(std::shared_ptr<Dispatcher> dispatcher) : dispatcher_(std::move(dispatcher)) {}
    void prompt_for_paths(OpenDialogOptions options, std::function<void(PathsAnswer)> done) override;
    void prompt_for_new_path(std::string directory, std::string suggested_name,
                             std::function<void(PathAnswer)> done) override;

private:
    std::shared_ptr<Dispatcher> dispatcher_;
};

class GioTrash final : public Trash {
public:
    std::optional<std::string> move_to_trash(const std::string& path) override;
};

// Moves a file or folder to the desktop trash. Where the file system has no
// trash this fails: the file is never deleted instead.
Result<void> move_to_trash(const std::string& path);

// The appearance from the "dark"/"light" setting; light when absent or unknown.
bool dark_appearance_from_setting(std::optional<std::string_view> setting);
// Linux has no system accent colour to read; this one is fixed.
Hsla system_accent_color();

}  // namespace platform
