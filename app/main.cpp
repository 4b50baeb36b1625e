// The quorvel program: the real backend, start-up, the event loop. Everything
// it starts from lies in the configuration folder; it takes no options.
#include <cstdio>

#include "platform/sdl_platform.hpp"
#include "report/test_environment.hpp"
#include "startup/start_up.hpp"
#include "windows/main_window.hpp"
#include "windows/sdl_window_host.hpp"

int main() {
    quorvel::install_test_log_sink();
    auto platform = platform::SdlPlatform::create();
    if (!platform) {
        std::fprintf(stderr, "quorvel: %s\n", platform.error().message().c_str());
        return 1;
    }
    platform::SdlPlatform& sdl = **platform;
    quorvel::SdlWindowHost host(sdl, {QUORVEL_ICON_DIR_LUCIDE, QUORVEL_ICON_DIR_OWN});
    quorvel::StartedApp started = quorvel::start_up(sdl.app(), host);
    sdl.run();
    quorvel::flush_main_window_bounds(sdl.app());
    return 0;
}
