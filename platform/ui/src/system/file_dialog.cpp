#include "platform/process.hpp"
#include "platform/system_services.hpp"

namespace platform {

Result<std::vector<std::string>> run_file_dialog(const FileDialogOptions& options) {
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
