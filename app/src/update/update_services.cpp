/*
 * Builds the table of real update steps once for the whole process, and carries a restart from the
 * running application to the end of `main`. `remember_launch` stores the executable and arguments,
 * which `bundle_path` later reads to find the installation. The `restart` step only records a
 * command; `run_requested_restart` takes it out and replaces the process. `remember_launch` must
 * therefore come before either is used.
 */
#include "update/update_services.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "org_update/install.hpp"
#include "platform/app.hpp"
#include "platform/log.hpp"
#include "platform/system_services.hpp"

namespace quorvel {

namespace {

constexpr const char* update_services_log_target = "quorvel::update";

// Read and written without a lock, so the write in `remember_launch` has to be over before other
// threads read it.
LaunchCommand& remembered() {
    static LaunchCommand command;
    return command;
}

// Guards the request below: hold it for each access to `requested_restart()`.
std::mutex restart_mutex;
std::optional<LaunchCommand>& requested_restart() {
    static std::optional<LaunchCommand> request;
    return request;
}

}  // namespace

std::shared_ptr<const UpdateServices> UpdateServices::standard() {
    static const std::shared_ptr<const UpdateServices> services = [] {
        auto s = std::make_shared<UpdateServices>();
        s->check = [](std::string current, update::OneShot<update::CheckResult> done) {
            update::check_for_updates(std::move(current), update::configured_check_options(), std::move(done));
        };
        s->download = [](std::string zip_url, update::DownloadProgress progress, update::OneShot<update::DownloadResult> done) {
            update::download_update(std::move(zip_url), update::DownloadOptions{}, std::move(progress), std::move(done));
        };
        s->public_key = std::string(update::configured_public_key());
        s->can_check = !update::configured_manifest_url().empty();
        // The key is copied into the closure, so changing `public_key` in a copy of the table does
        // not change the key `install` uses.
        s->install = [key = s->public_key](const platform::fs::Path& zip, const std::string& signature,
                                           const platform::fs::Path& bundle) {
            return update::install_update(zip, signature, key, bundle);
        };
        s->open_url = [](const std::string& url) { return platform::open_with_system(url, {"https"}); };
        s->bundle_path = [] { return update::running_bundle(launch_command().executable, platform::fs::home_dir()); };
        s->restart = [](const LaunchCommand& command) {
            std::lock_guard lock(restart_mutex);
            // A second request replaces the first.
            requested_restart() = command;
        };
        return s;
    }();
    return services;
}

std::shared_ptr<const UpdateServices> update_services(const platform::App& app) {
    if (app.has_global<UpdateServicesGlobal>()) {
        // A global whose pointer is null falls through to the standard services.
        if (auto s = app.global<UpdateServicesGlobal>().services) return s;
    }
    return UpdateServices::standard();
}

void remember_launch(int argc, char** argv) {
    LaunchCommand& command = remembered();
    std::error_code ec;
    // On failure the path is empty and no exception is thrown; `run_requested_restart` then
    // returns without starting anything.
    command.executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    command.arguments.clear();
    for (int i = 0; i < argc; ++i) command.arguments.emplace_back(argv[i]);
}

const LaunchCommand& launch_command() { return remembered(); }

void run_requested_restart() {
    std::optional<LaunchCommand> command;
    {
        std::lock_guard lock(restart_mutex);
        // The swap empties the request and lets the lock go before the exec.
        command.swap(requested_restart());
    }
    if (!command || command->executable.empty()) return;
    if (command->arguments.empty()) command->arguments.push_back(command->executable.string());
    // These pointers lead into the strings of `command`, which must stay unchanged until `execv`.
    // The array has to end with a null pointer.
    std::vector<char*> argv;
    for (std::string& a : command->arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(command->executable.c_str(), argv.data());
    // Reached only when `execv` failed, since a successful call does not return.
    platform::log::error(update_services_log_target, "Restart failed: {}", std::strerror(errno));
}

}  // namespace quorvel
