/*
 * Carries an offered update from the click in the header to a restart. `click_update` decides
 * whether it can be installed in place; if so, `run_update_task` downloads it,
 * `install_downloaded` hands the install to a worker, and `finish_install` reports back on the UI
 * thread. An `UpdateJob` is copied along these steps, and the view's downloading and ready flags
 * show how far they got. Where a step fails, the release page opens in the browser instead.
 */
#include "update/update_flow.hpp"

#include "platform/channel.hpp"
#include "platform/log.hpp"
#include "update/update_services.hpp"
#include "window_host/window_host.hpp"

namespace quorvel {

namespace {

constexpr const char* update_flow_log_target = "quorvel::update";

void open_release_page(const UpdateServices& services, const std::string& url) {
    if (auto opened = services.open_url(url); !opened)
        platform::log::error(update_flow_log_target, "Cannot open {}: {}", url, opened.error().message());
}

// Sets the header's states on the view, when it still exists.
void set_states(const WeakView& view, platform::App& app, bool downloading, bool ready) {
    (void)view.update(app, [&](MainViewPort& v, ViewContext& cx) {
        v.update_downloading = downloading;
        v.update_ready = ready;
        cx.notify();
    });
}

// Holds its own copies, because the view may be gone or its `update_available` replaced by a later
// check while the job runs. The view is held weakly and the services are shared, so the services
// last as long as a callback needs them.
struct UpdateJob {
    std::string url;
    std::string zip_url;
    std::string signature;
    platform::fs::Path bundle;
    WeakView view;
    std::shared_ptr<const UpdateServices> services;
};

void finish_install(const UpdateJob& job, platform::Result<void> installed, platform::App& app) {
    if (!installed) {
        platform::log::error(update_flow_log_target, "Install failed: {}. Opening browser.", installed.error().message());
        // Puts the header back to the offer: `update_available` is untouched, so another click can
        // try again.
        set_states(job.view, app, false, false);
        open_release_page(*job.services, job.url);
        return;
    }
    platform::log::info(update_flow_log_target, "Update installed, prompting restart");
    set_states(job.view, app, false, true);
}

// The archive is here: verify, unpack and swap on a worker, then back.
void install_downloaded(const UpdateJob& job, update::DownloadedUpdate downloaded, platform::App& app) {
    auto [sender, channel] = platform::open_channel<platform::Result<void>>(
        app, app.shared_dispatcher(),
        [job](platform::Result<void> r, platform::App& a) { finish_install(job, std::move(r), a); });
    channel.detach();
    // Runs off the UI thread, so it does not touch the view and sends its result through the
    // channel. It is `mutable` because it releases the download's folder.
    auto work = [job, downloaded = std::move(downloaded), sender = sender]() mutable {
        platform::Result<void> result = job.services->install(downloaded.zip_path, job.signature, job.bundle);
        downloaded.folder.reset();  // the archive and its folder go before the answer
        sender.send(std::move(result));
    };
    // If no worker starts, nothing will be sent, so the error is passed on directly and ends like
    // a failed install.
    if (auto started = job.services->start_worker(std::move(work)); !started) finish_install(job, started.error(), app);
}

// The header says "Downloading updates..." already.
void run_update_task(UpdateJob job, platform::App& app) {
    platform::log::info(update_flow_log_target, "Starting update download from: {}", job.zip_url);
    auto [sender, channel] = platform::open_channel<update::DownloadResult>(
        app, app.shared_dispatcher(), [job](update::DownloadResult downloaded, platform::App& a) {
            if (!downloaded) {
                platform::log::error(update_flow_log_target, "Download failed, falling back to browser");
                set_states(job.view, a, false, false);
                open_release_page(*job.services, job.url);
                return;
            }
            // The downloading flag stays set during the install; `finish_install` is what clears
            // it.
            install_downloaded(job, std::move(*downloaded), a);
        });
    channel.detach();
    auto progress = [](std::uint64_t written, std::optional<std::uint64_t> total) {
        // The total size may be unknown: 4096 bytes written without a total are logged as
        // "Download: 4096/?".
        platform::log::debug(update_flow_log_target, "Download: {}/{}", written, total ? std::to_string(*total) : "?");
    };
    job.services->download(job.zip_url, progress,
                           update::download_channel([sender = sender](update::DownloadResult r) { sender.send(std::move(r)); }));
}

}  // namespace

void click_update(MainViewPort& view, ViewContext& cx) {
    // Ignores the click when there is no offer, while a job is running, or when an installed
    // update waits for its restart, so two jobs of one view cannot overlap.
    if (!view.update_available || view.update_downloading || view.update_ready) return;
    platform::App& app = cx.app();
    const update::UpdateAvailable& offered = *view.update_available;
    auto services = update_services(app);
    // An offer without an archive can only be shown, so its page opens and the flags stay as they
    // are.
    if (!offered.zip_url) {
        open_release_page(*services, offered.url);
        return;
    }
    // What cannot be verified is not installed in place.
    if (services->public_key.empty() || !offered.zip_signature || offered.zip_signature->empty()) {
        platform::log::info(update_flow_log_target, "The update cannot be verified here; opening its page");
        open_release_page(*services, offered.url);
        return;
    }
    std::optional<platform::fs::Path> bundle = services->bundle_path();
    // Without a bundle path there is no target for the install.
    if (!bundle) {
        open_release_page(*services, offered.url);
        return;
    }
    UpdateJob job{offered.url, *offered.zip_url, *offered.zip_signature, *bundle, cx.weak_entity(), services};
    // Set before the download starts, so the check at the top turns away further clicks from here
    // on.
    view.update_downloading = true;
    cx.notify();
    run_update_task(std::move(job), app);
}

void click_restart(MainViewPort& view, platform::Window& window, ViewContext& cx, SaveThenLeave save_then_leave) {
    if (!view.update_ready) return;
    auto services = update_services(cx.app());
    // The restart is handed over as a continuation, leaving it to `save_then_leave` to run it. It
    // holds the services by shared pointer, so they still exist if it runs later.
    save_then_leave(view, window, cx, [services](MainViewPort& v) {
        // The new launch is requested before the quit, while this process is still running to ask
        // for it. A view without a host skips the quit.
        services->restart(launch_command());
        if (WindowHost* host = v.host()) host->quit();
    });
}

}  // namespace quorvel
