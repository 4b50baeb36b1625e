/*
 * Fetches the update manifest over https and reports whether it publishes a version newer than the
 * running one. check_for_updates passes check_for_updates_inner to answer_from_worker together
 * with the caller's channel. The inner function goes from URL to reply to parsed manifest to
 * version comparison, and the first step that fails returns its error. A channel made by
 * check_channel gives its receiver none when it closes without an answer.
 */
#include "org_update/check.hpp"

#include "platform/http.hpp"
#include "platform/log.hpp"

#ifndef QUORVEL_UPDATE_MANIFEST_URL
#define QUORVEL_UPDATE_MANIFEST_URL ""
#endif
#ifndef QUORVEL_UPDATE_PUBLIC_KEY
#define QUORVEL_UPDATE_PUBLIC_KEY ""
#endif

namespace update {

namespace {
constexpr const char* check_log_target = "org_update::check";
}

std::string_view configured_manifest_url() { return QUORVEL_UPDATE_MANIFEST_URL; }
std::string_view configured_public_key() { return QUORVEL_UPDATE_PUBLIC_KEY; }

CheckOptions configured_check_options() {
    CheckOptions options;
    options.manifest_url = std::string(configured_manifest_url());
    return options;
}

platform::Result<std::optional<UpdateAvailable>> check_for_updates_inner(std::string_view current,
                                                                         const CheckOptions& options) {
    if (!is_https_url(options.manifest_url))
        return platform::Error("Manifest URL is not https: " + options.manifest_url);
    platform::http::Request request;
    request.url = options.manifest_url;
    request.timeout = options.timeout;
    request.max_reply_bytes = max_manifest_bytes;
    request.follow_redirects = true;
    request.https_only = true;
    request.ca_file = options.ca_file;
    auto response = platform::http::send(request);
    if (!response) return response.error();
    auto manifest = parse_manifest(response->body);
    if (!manifest) return manifest.error();
    return update_from_manifest(*manifest, current);
}

OneShot<CheckResult> check_channel(std::function<void(CheckResult)> receive) {
    // The closing callback needs its own copy of `receive`, taken here before the original is
    // moved into the channel below.
    auto closed = [receive] {
        platform::log::debug(check_log_target, "Update check: channel closed");
        receive(std::nullopt);
    };
    return OneShot<CheckResult>(std::move(receive), std::move(closed));
}

void check_for_updates(std::string current, const CheckOptions& options, OneShot<CheckResult> done) {
    // Without a URL the answer is none, delivered on the calling thread before this function
    // returns, and no worker is involved.
    if (options.manifest_url.empty()) {
        platform::log::debug(check_log_target, "Update check not configured");
        done(std::nullopt);
        return;
    }
    // The work may run after this call has returned, so the lambda owns `current` and a copy of
    // `options`, which came in by reference.
    update::answer_from_worker(
        options.start_worker, [current = std::move(current), options] { return check_for_updates_inner(current, options); },
        std::move(done), [](const std::string& message) {
            platform::log::debug(check_log_target, "Update check failed: {}", message);
        });
}

}  // namespace update
