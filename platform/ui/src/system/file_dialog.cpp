/*
 * Shows the desktop's file dialogs, through the portal first and through the zenity program when
 * the portal is unavailable. Both runners block until the user is done, so DesktopFileDialogs runs
 * them in the background and posts the answer back through the dispatcher. An error, an empty list
 * and a filled list become unavailable, cancelled and chosen.
 */
#include "platform/log.hpp"
#include "platform/process.hpp"
#include "platform/system_services.hpp"

namespace platform {

Result<std::vector<std::string>> run_file_dialog(const FileDialogOptions& options) {
    // The text "unavailable" is compared literally by dialog_answer, which then logs no warning.
    if (!process::find_program("zenity")) return Error("unavailable");
    process::Command cmd;
    cmd.program = "zenity";
    cmd.args = {"--file-selection"};
    switch (options.kind) {
        case FileDialogKind::open_file: break;
        case FileDialogKind::open_files: cmd.args.push_back("--multiple"); break;
        case FileDialogKind::open_folder: cmd.args.push_back("--directory"); break;
        case FileDialogKind::save_file: cmd.args.push_back("--save"); cmd.args.push_back("--confirm-overwrite"); break;
    }
    // Paths may hold any character but NUL and newline; "|" is zenity's default.
    cmd.args.push_back("--separator=\n");
    if (!options.title.empty()) cmd.args.push_back("--title=" + options.title);
    if (options.start_path) cmd.args.push_back("--filename=" + *options.start_path);
    cmd.stderr_mode = process::OutputMode::Discard;
    auto out = process::run(cmd);
    if (!out) return out.error();
    std::vector<std::string> paths;
    if (out->exit_code != 0) return paths;  // cancelled
    std::string_view text = out->stdout_text;
    // Cuts the output at newlines and skips empty lines: "/a\n/b\n" gives "/a" and "/b". A last
    // line without a newline is taken too.
    while (!text.empty()) {
        auto nl = text.find('\n');
        auto line = text.substr(0, nl);
        if (!line.empty()) paths.emplace_back(line);
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return paths;
}

}  // namespace platform

namespace platform {

// Only "unavailable" leads to zenity. A cancelled portal dialog is a success with an empty list
// and is returned as it is, so the user does not meet a second dialog.
Result<std::vector<std::string>> run_desktop_file_dialog(const FileDialogOptions& options) {
    auto portal = run_portal_file_dialog(options);
    if (portal || portal.error().message() != "unavailable") return portal;
    return run_file_dialog(options);
}

PathsAnswer dialog_answer(Result<std::vector<std::string>> result) {
    if (!result) {
        if (result.error().message() != "unavailable")
            log::warn("platform::file_dialog", "File dialog failed: {}", result.error().message());
        return PathsAnswer::unavailable();
    }
    if (result->empty()) return PathsAnswer::cancelled();
    return PathsAnswer::chosen(std::move(*result));
}

void DesktopFileDialogs::prompt_for_paths(OpenDialogOptions options, std::function<void(PathsAnswer)> done) {
    FileDialogOptions o;
    // A folder dialog is shown only when files are not wanted as well; with both set, the dialog
    // picks files.
    o.kind = options.directories && !options.files ? FileDialogKind::open_folder
             : options.multiple                    ? FileDialogKind::open_files
                                                   : FileDialogKind::open_file;
    // Here done runs at once, inside this call, and not later through the dispatcher.
    if (!desktop_file_dialog_possible()) return done(PathsAnswer::unavailable());
    // Copied so that the background task holds the dispatcher itself and does not need this object
    // to outlive the dialog.
    auto dispatcher = dispatcher_;
    dispatcher_->post_background([dispatcher, o, done = std::move(done)]() mutable {
        auto answer = dialog_answer(run_desktop_file_dialog(o));
        dispatcher->post([done = std::move(done), answer = std::move(answer)]() mutable { done(std::move(answer)); });
    });
}

void DesktopFileDialogs::prompt_for_new_path(std::string directory, std::string suggested_name,
                                            std::function<void(PathAnswer)> done) {
    FileDialogOptions o;
    o.kind = FileDialogKind::save_file;
    std::string start = directory;
    // "/home" and "a.txt" give "/home/a.txt"; an empty directory leaves the bare name, with no
    // slash that would make it a path from the root.
    if (!start.empty() && start.back() != '/') start += '/';
    o.start_path = start + suggested_name;
    if (!desktop_file_dialog_possible()) return done(PathAnswer::unavailable());
    auto dispatcher = dispatcher_;
    dispatcher_->post_background([dispatcher, o, done = std::move(done)]() mutable {
        auto paths = dialog_answer(run_desktop_file_dialog(o));
        // front() has an element here, because dialog_answer gives chosen only for a list that is
        // not empty.
        PathAnswer answer{paths.status, paths.is_chosen() ? paths.value.front() : std::string()};
        dispatcher->post([done = std::move(done), answer = std::move(answer)]() mutable { done(std::move(answer)); });
    });
}

}  // namespace platform
