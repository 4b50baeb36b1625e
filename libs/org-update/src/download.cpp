/*
 * Streams an update archive over https into a new temporary folder and hands back its path
 * together with ownership of that folder. download_update passes download_update_inner to
 * answer_from_worker, which gets the caller's channel as well. Within the inner function the head
 * and chunk callbacks share `total`, `written` and `failure` with the code that judges the
 * transfer afterwards, so these locals must outlive the send_streaming call.
 */
#include "org_update/download.hpp"

#include <charconv>
#include <cstdio>

#include <fmt/format.h>

#include "org_update/manifest.hpp"
#include "platform/http.hpp"
#include "platform/log.hpp"

namespace update {

namespace {

constexpr const char* download_log_target = "org_update::download";

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f != nullptr) std::fclose(f);
    }
};

// Gives none when the header is absent, empty or not wholly a decimal number that fits 64 bits:
// "1000" gives 1000, "1000x" gives none because parsing stops before the end. None means the size
// is unknown, not that the download fails.
std::optional<std::uint64_t> content_length(const platform::http::Response& head) {
    auto text = head.header("Content-Length");
    if (!text || text->empty()) return std::nullopt;
    std::uint64_t n = 0;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), n);
    if (ec != std::errc() || end != text->data() + text->size()) return std::nullopt;
    return n;
}

}  // namespace

platform::Result<DownloadedUpdate> download_update_inner(const std::string& zip_url, const DownloadOptions& options,
                                                         const DownloadProgress& progress) {
    if (!is_https_url(zip_url)) return platform::Error("Archive URL is not https: " + zip_url);
    auto folder = platform::fs::TempDir::create("quorvel-update");
    if (!folder) return platform::Error("Cannot create the download folder: " + folder.error().message());
    // Braces evaluate from left to right, so the path is read from `folder` before the folder is
    // moved into the shared pointer.
    DownloadedUpdate result{folder->path() / "update.zip",
                            std::make_shared<platform::fs::TempDir>(std::move(*folder))};
    // The "x" mode makes fopen fail if the file already exists, so an existing file is never
    // overwritten.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(result.zip_path.c_str(), "wbx"));
    if (!file) return platform::Error(fmt::format("Cannot create {}", platform::fs::quoted(result.zip_path)));

    platform::http::Request request;
    request.url = zip_url;
    request.timeout = options.timeout;
    request.max_reply_bytes = static_cast<std::size_t>(options.max_bytes);
    request.follow_redirects = true;
    request.https_only = true;
    request.ca_file = options.ca_file;

    std::optional<std::uint64_t> total;
    std::uint64_t written = 0;
    std::optional<std::string> failure;
    auto on_head = [&](const platform::http::Response& head) {
        if (head.status >= 400) {
            failure = fmt::format("Archive download answered {} {}", head.status, head.reason);
            return false;
        }
        total = content_length(head);
        // An announced size over the limit stops the transfer before any body is written; a size
        // equal to the limit passes.
        if (total && *total > options.max_bytes) {
            failure = std::string(platform::http::reply_too_large_message);
            return false;
        }
        return true;
    };
    auto on_chunk = [&](std::string_view chunk) {
        if (std::fwrite(chunk.data(), 1, chunk.size(), file.get()) != chunk.size()) {
            failure = fmt::format("Cannot write {}", platform::fs::quoted(result.zip_path));
            return false;
        }
        written += chunk.size();
        if (progress) progress(written, total);
        return true;
    };
    auto response = platform::http::send_streaming(request, on_chunk, on_head);
    // A reason recorded by a callback goes first, since it says more exactly why the transfer was
    // stopped than the result of send_streaming would.
    if (failure) return platform::Error(*failure);
    if (!response) return response.error();
    // Catches a body cut short: with 1000 bytes announced and 900 written this is an error. With
    // no usable length there is nothing to compare.
    if (total && written != *total)
        return platform::Error(fmt::format("Archive incomplete: {} of {} bytes", written, *total));
    // Buffered data may reach the disk only here, so a full disk can show up this late. release()
    // gives up the pointer so that the deleter does not close the file a second time.
    if (std::fflush(file.get()) != 0 || std::fclose(file.release()) != 0)
        return platform::Error(fmt::format("Cannot write {}", platform::fs::quoted(result.zip_path)));
    return result;
}

OneShot<DownloadResult> download_channel(std::function<void(DownloadResult)> receive) {
    auto closed = [receive] {
        platform::log::error(download_log_target, "Update download: channel closed");
        receive(std::nullopt);
    };
    return OneShot<DownloadResult>(std::move(receive), std::move(closed));
}

void download_update(std::string zip_url, const DownloadOptions& options, DownloadProgress progress,
                     OneShot<DownloadResult> done) {
    update::answer_from_worker(
        options.start_worker,
        [zip_url = std::move(zip_url), options, progress = std::move(progress)] {
            return download_update_inner(zip_url, options, progress);
        },
        std::move(done),
        [](const std::string& message) { platform::log::error(download_log_target, "Update download failed: {}", message); });
}

}  // namespace update
