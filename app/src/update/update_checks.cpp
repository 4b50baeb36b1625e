/*
 * Asks the update service for a newer version and acts on the answer on the UI thread. Both checks
 * go through `check_then`, which opens a channel, lets the service's callback send the result into
 * it, and runs the caller's `receive` at the other end. They differ in what they do with the
 * answer: one marks the main view, the other opens a page.
 */
#include "update/update_checks.hpp"

#include "main_view_port/main_view_port.hpp"
#include "minibuffer/minibuffer.hpp"
#include "platform/channel.hpp"
#include "platform/log.hpp"
#include "globals/app_globals.hpp"
#include "update/update_services.hpp"

namespace quorvel {

namespace {

constexpr const char* update_checks_log_target = "quorvel::update";

// Asks the service and hands its answer to `receive` on the UI thread.
void check_then(platform::App& app, std::function<void(update::CheckResult, platform::App&)> receive) {
    auto [sender, channel] = platform::open_channel<update::CheckResult>(app, app.shared_dispatcher(), std::move(receive));
    // Detached so the receiving end outlives this function, which returns before the answer
    // arrives.
    channel.detach();
    update_services(app)->check(std::string(app_version), update::check_channel([sender = sender](update::CheckResult r) {
                                    sender.send(std::move(r));
                                }));
}

}  // namespace

void run_automatic_update_check(platform::App& app, std::shared_ptr<const MainViewCell> cell) {
    check_then(app, [cell = std::move(cell)](update::CheckResult found, platform::App& a) {
        // An automatic check that finds nothing ends without even a log line.
        if (!found) return;
        platform::log::info(update_checks_log_target, "Update available: v{}", found->version.text());
        // The cell is read when the answer arrives, not when the check starts, so it gives the
        // view of that moment.
        std::optional<WeakView> view = cell ? cell->get() : std::nullopt;
        if (!view) return;
        (void)view->update(a, [&](MainViewPort& v, ViewContext& cx) {
            v.update_available = std::move(*found);
            cx.notify();
        });
    });
}

void start_manual_update_check(platform::App& app) {
    // Asked for by the user, so never silent: a build that cannot check says so.
    if (!update_services(app)->can_check) {
        platform::log::info(update_checks_log_target, "Update check not configured");
        show_main_window_message(app, std::string(no_update_source_message));
        return;
    }
    check_then(app, [](update::CheckResult found, platform::App& a) {
        if (!found) {
            platform::log::info(update_checks_log_target, "No update available (current: {})", app_version);
            return;
        }
        // A browser that cannot be opened is only logged; the update is not kept for a later try.
        if (auto opened = update_services(a)->open_url(found->url); !opened)
            platform::log::error(update_checks_log_target, "Cannot open {}: {}", found->url, opened.error().message());
    });
}

}  // namespace quorvel
