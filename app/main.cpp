// The quorvel program: the real backend, start-up, the event loop. Everything
// it starts from lies in the configuration folder; it takes no options. An
// installed update's restart replaces the process once everything is closed.
#include <cstdio>

#include "platform/program_files.hpp"
#include "platform/sdl_platform.hpp"
#include "report/test_environment.hpp"
#include "startup/start_up.hpp"
#include "update/update_services.hpp"
#include "windows/edits_at_exit.hpp"
#include "windows/main_window.hpp"
#include "windows/sdl_window_host.hpp"

namespace {

int run_application() {
    auto platform = platform::SdlPlatform::create();
    if (!platform) {
        std::fprintf(stderr, "quorvel: %s\n", platform.error().message().c_str());
        return 1;
    }
    platform::SdlPlatform& sdl = **platform;
    // Icons not compiled in are looked up as "icons/<name>.svg" in the data folder.
    std::vector<std::string> asset_dirs;
    if (const auto data = platform::fs::data_dir()) asset_dirs.push_back(data->string());
    quorvel::SdlWindowHost host(sdl, std::move(asset_dirs));
    quorvel::StartedApp started = quorvel::start_up(sdl.app(), host);
    sdl.on_appearance_changed([](platform::App& app) { quorvel::follow_desktop_appearance(app); });
    // A logout or the X server ending takes the windows away at once: the
    // edits are kept as at any other end of the loop, then the process ends.
    sdl.on_connection_lost([&sdl] { quorvel::keep_unsaved_edits_at_exit(sdl.app()); });
    sdl.run();
    quorvel::keep_unsaved_edits_at_exit(sdl.app());
    quorvel::flush_main_window_bounds(sdl.app());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    quorvel::remember_launch(argc, argv);
    quorvel::install_test_log_sink();
    const int status = run_application();
    if (status == 0) quorvel::run_requested_restart();
    return status;
}
