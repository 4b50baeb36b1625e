#pragma once
// Downloading the update archive: streamed over https (redirects included)
// into `update.zip` in a new private temporary folder (0700, random name), on
// a worker thread. The archive is bounded: at most `max_bytes`, and exactly
// its Content-Length when the server gives one. A status from 400 on, a cut
// connection, a time-out or a failed write is a failure, and the folder goes
// with the partial file. The folder lives as long as the result.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "org_update/one_shot.hpp"
#include "platform/fs.hpp"

namespace update {

inline constexpr std::uint64_t max_archive_bytes = 512ull * 1024 * 1024;

struct DownloadOptions {
    std::chrono::milliseconds timeout{300'000};
    std::uint64_t max_bytes = max_archive_bytes;
    std::optional<std::string> ca_file;
    WorkerStarter start_worker = &update::start_worker;
};

struct DownloadedUpdate {
    platform::fs::Path zip_path;
    // Dropping it removes the folder with everything in it.
    std::shared_ptr<platform::fs::TempDir> folder;
};

// Bytes written so far and the announced total; called on the worker.
using DownloadProgress = std::function<void(std::uint64_t written, std::optional<std::uint64_t> total)>;

// Blocking; runs on the worker.
platform::Result<DownloadedUpdate> download_update_inner(const std::string& zip_url, const DownloadOptions& options,
                                                         const DownloadProgress& progress);

using DownloadResult = std::optional<DownloadedUpdate>;
// Returns at once; failures are logged at error level and give none.
void download_update(std::string zip_url, const DownloadOptions& options, DownloadProgress progress,
                     OneShot<DownloadResult> done);
// A closed channel logs "Update download: channel closed" and gives none.
OneShot<DownloadResult> download_channel(std::function<void(DownloadResult)> receive);

}  // namespace update
