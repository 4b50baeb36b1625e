/*
 * Sets up the focus handle for a window's list of toasts and closes toasts by id, keeping the
 * system notification registry in step.
 */
#include "component/notification.hpp"

#include "platform/window.hpp"

namespace component {

NotificationList NotificationList::make(platform::Window& window, Context&) {
    NotificationList list;
    list.focus_handle_ = window.focus_handle();
    list.focus_handle_.tab_stop(true);
    return list;
}

void NotificationList::close(const NotificationId& id, platform::Window& window, Context& cx) {
    SystemNotificationRegistry::dismiss(cx.app(), id, window.id());
    platform::Instant now = cx.app().dispatcher().now();
    // A null result means there is no toast to mark, yet the registry entry is already dismissed.
    if (auto* toast = toasts_.begin_closing(id, now)) {
        toast->notification.update(cx.app(), [](Notification& n, platform::Context<Notification>& ncx) {
            if (n.closing) return;
            n.closing = true;
            ncx.notify();
        });
    }
    cx.notify();
}

}  // namespace component
