#pragma once
// In-window notifications and their desktop counterparts.
//
// Every window's root owns one `NotificationList`. A notification is known by
// a `NotificationId`, which also names its desktop notification through a
// text tag with the prefix "brisel/notification/". The application global
// `SystemNotificationRegistry` remembers which posted desktop notification
// belongs to which window, notification and click callback;
// `handle_response` (installed by `component::init`) answers a click on one.
// Closing a notification, dismissing its registry entry and answering a
// response never fail: what is already gone is skipped silently.
//
// Nothing posts notifications yet, so lists and registry stay empty; the
// paths are in place for when something does. UI thread only.

#include "base/toast_manager.hpp"
#include "platform/context.hpp"
#include "platform/element.hpp"
#include "platform/events.hpp"
#include "platform/focus.hpp"
#include "platform/services.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

namespace platform {
class Window;
using WindowId = std::uint64_t;
}  // namespace platform

namespace component {

inline constexpr std::string_view kNotificationTagPrefix = "brisel/notification/";

// A notification's identity: a type, or a type and an element id.
class NotificationId {
public:
    enum class Kind { Id, IdAndElementId };

    static NotificationId of(std::type_index type) { return NotificationId(type, std::nullopt); }
    template <class T>
    static NotificationId of() {
        return of(typeid(T));
    }
    static NotificationId of(std::type_index type, platform::ElementId element) {
        return NotificationId(type, std::move(element));
    }

    Kind kind() const { return element_ ? Kind::IdAndElementId : Kind::Id; }
    std::type_index type() const { return type_; }
    const std::optional<platform::ElementId>& element() const { return element_; }
    bool operator==(const NotificationId&) const = default;

    // The prefix, then the kind with its parts in parentheses:
    // "brisel/notification/Id(TypeId(…))",
    // "brisel/notification/IdAndElementId(TypeId(…), ElementId(…))".
    std::string system_tag() const;

private:
    NotificationId(std::type_index type, std::optional<platform::ElementId> element)
        : type_(type), element_(std::move(element)) {}
    std::type_index type_;
    std::optional<platform::ElementId> element_;
};

// The state of one notification as the list closes it.
struct Notification {
    bool closing = false;
};

class NotificationList {
public:
    using Context = platform::Context<NotificationList>;
    using Toasts = base::ToastManager<NotificationId, Notification>;

    // An empty list with a focus handle that is a tab stop.
    static NotificationList make(platform::Window& window, Context& cx);

    // Dismisses the desktop notification of `id` for this window, marks its
    // toast closing (once) and notifies the list, found or not.
    void close(const NotificationId& id, platform::Window& window, Context& cx);

    Toasts& toasts() { return toasts_; }
    const Toasts& toasts() const { return toasts_; }
    const platform::FocusHandle& focus_handle() const { return focus_handle_; }

private:
    Toasts toasts_;
    platform::FocusHandle focus_handle_;
};

using NotificationClick = std::function<void(const platform::ClickEvent&, platform::Window&, platform::App&)>;

class SystemNotificationRegistry {
public:
    struct Entry {
        NotificationId id;
        platform::WindowId window = 0;
        platform::WeakEntity<NotificationList> list;
        NotificationClick on_click;  // may be empty
    };

    // Remembers a posted desktop notification under the tag of `entry.id`.
    static void record(platform::App& app, Entry entry);
    // Forgets the first entry of `id` in `window` and removes its desktop
    // notification; nothing when there is no such entry.
    static void dismiss(platform::App& app, const NotificationId& id, platform::WindowId window);
    // A click on a desktop notification: ignored unless its identifier has
    // the prefix; otherwise the notification is removed, the application
    // activated, and the matching entry (if any) removed, its window
    // activated, its toast closed and its click callback run.
    static void handle_response(const platform::NotificationResponse& response, platform::App& app);

    const std::vector<std::pair<std::string, Entry>>& entries() const { return entries_; }

private:
    std::vector<std::pair<std::string, Entry>> entries_;
};

}  // namespace component
