/*
 * Keeps a global list of tagged entries that links system notifications back to their toasts.
 * dismiss drops an entry and withdraws its delivered notification, while handle_response goes from
 * a notification's tag to the entry, closes the toast and runs the click handler.
 */
#include "component/notification.hpp"

#include "platform/app.hpp"
#include "platform/window.hpp"

#include <algorithm>

namespace component {

namespace {

platform::SystemNotifications* system(platform::App& app) { return app.services().notifications.get(); }

}  // namespace

void SystemNotificationRegistry::record(platform::App& app, Entry entry) {
    // The tag is made first because the entry is moved from on the next line.
    std::string tag = entry.id.system_tag();
    app.default_global<SystemNotificationRegistry>().entries_.emplace_back(std::move(tag), std::move(entry));
}

void SystemNotificationRegistry::dismiss(platform::App& app, const NotificationId& id, platform::WindowId window) {
    std::string tag = id.system_tag();
    auto& entries = app.default_global<SystemNotificationRegistry>().entries_;
    // Matching the window too leaves another window's entry with the same tag in place.
    auto it = std::find_if(entries.begin(), entries.end(),
                           [&](const auto& e) { return e.first == tag && e.second.window == window; });
    if (it == entries.end()) return;
    entries.erase(it);
    if (auto* s = system(app)) s->remove_delivered(tag);
}

void SystemNotificationRegistry::handle_response(const platform::NotificationResponse& response, platform::App& app) {
    const std::string& identifier = response.identifier;
    // An identifier shorter than the prefix also compares unequal, so responses with other tags
    // are ignored.
    if (identifier.compare(0, kNotificationTagPrefix.size(), kNotificationTagPrefix) != 0) return;
    if (auto* s = system(app)) {
        s->remove_delivered(identifier);
        s->activate_application();
    }
    auto& entries = app.default_global<SystemNotificationRegistry>().entries_;
    auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == identifier; });
    if (it == entries.end()) return;
    // Out of the registry before anything acts on it, so closing the toast
    // below asks the desktop for no second removal.
    Entry entry = std::move(it->second);
    entries.erase(it);

    platform::Window* window = app.window(entry.window);
    if (!window) return;  // the window was closed: nothing to answer
    window->activate();
    (void)entry.list.update(app, [&](NotificationList& l, NotificationList::Context& cx) { l.close(entry.id, *window, cx); });
    // Runs even if the list is gone, as the update's result is ignored.
    if (entry.on_click) entry.on_click(platform::ClickEvent{}, *window, app);
}

}  // namespace component
