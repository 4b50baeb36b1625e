#pragma once
// What the application's update steps use from outside: the check, the
// download, the installation (run on a worker thread), the browser, the
// running installation's folder and the restart. `standard()` gives the real
// ones for this build; tests put fakes in `UpdateServicesGlobal`.
//
// The browser opens https pages only: a release page named by the manifest
// is never a local file or a launcher.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "org_update/check.hpp"
#include "org_update/download.hpp"
#include "platform/fs.hpp"
#include "platform/result.hpp"

namespace platform {
class App;
}

namespace quorvel {

// The program and arguments the process was started with.
struct LaunchCommand {
    platform::fs::Path executable;
    std::vector<std::string> arguments;  // argv, the program name first
};

struct UpdateServices {
    // Answers once, from any thread.
    std::function<void(std::string current, update::OneShot<update::CheckResult> done)> check;
    std::function<void(std::string zip_url, update::DownloadProgress progress, update::OneShot<update::DownloadResult> done)>
        download;
    // Blocking; called on a worker thread.
    std::function<platform::Result<void>(const platform::fs::Path& zip, const std::string& signature,
                                         const platform::fs::Path& bundle)>
        install;
    update::WorkerStarter start_worker = &update::start_worker;
    // The built-in release key; empty: nothing can be installed in place.
    std::string public_key;
    std::function<platform::Result<void>(const std::string& url)> open_url;
    // The installation to replace, or none when it cannot tell.
    std::function<std::optional<platform::fs::Path>()> bundle_path;
    // Replaces the process (after the application has quit).
    std::function<void(const LaunchCommand&)> restart;
    // False in a build without a manifest URL: `check` would always answer none.
    bool can_check = true;

    static std::shared_ptr<const UpdateServices> standard();
};

struct UpdateServicesGlobal {
    std::shared_ptr<const UpdateServices> services;
};

// The global's services, else the standard ones.
std::shared_ptr<const UpdateServices> update_services(const platform::App& app);

// Remembered by `main` before anything else runs: /proc/self/exe and argv.
void remember_launch(int argc, char** argv);
const LaunchCommand& launch_command();
// Called by `main` once the event loop has ended: runs a restart asked for
// meanwhile (the process is replaced); returns when none was, or exec failed.
void run_requested_restart();

}  // namespace quorvel
