#pragma once
// The update check: fetches the manifest over https on a worker thread and
// says whether it announces a version newer than the running one.
//
// The manifest URL and the release public key are fixed when the program is
// built (both empty by default). Without a URL the check yields none at once
// and touches no network. Every request is https only, redirects included,
// bounded in time and in size (64 KiB). The HTTP status is not judged: a
// body that is not a readable manifest (an error page) is a failure. Every
// failure is logged at debug level and yields none.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "org_update/manifest.hpp"
#include "org_update/one_shot.hpp"

namespace update {

inline constexpr std::size_t max_manifest_bytes = 64 * 1024;

struct CheckOptions {
    std::string manifest_url;
    std::chrono::milliseconds timeout{10'000};
    // The certificates to trust instead of the system's (tests).
    std::optional<std::string> ca_file;
    WorkerStarter start_worker = &update::start_worker;
};

// The manifest URL and public key this program was built with ("" when none).
std::string_view configured_manifest_url();
std::string_view configured_public_key();
// The options for the configured manifest URL.
CheckOptions configured_check_options();

// Blocking; runs on the worker.
platform::Result<std::optional<UpdateAvailable>> check_for_updates_inner(std::string_view current,
                                                                         const CheckOptions& options);

using CheckResult = std::optional<UpdateAvailable>;
// Returns at once; `done` gets the answer once, from the worker thread (or at
// once on the calling thread when nothing is configured or no thread starts).
void check_for_updates(std::string current, const CheckOptions& options, OneShot<CheckResult> done);
// The channel for `check_for_updates`: a closed one logs "Update check:
// channel closed" and gives `receive` none.
OneShot<CheckResult> check_channel(std::function<void(CheckResult)> receive);

}  // namespace update
