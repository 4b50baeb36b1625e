#pragma once

// The desktop's light or dark preference, from the settings portal on the
// session bus (org.freedesktop.portal.Settings, namespace
// "org.freedesktop.appearance", key "color-scheme": 0 no preference, 1 dark,
// 2 light). Without a session bus or a portal that answers, the desktop
// counts as light.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "platform/dispatcher.hpp"

namespace platform {

// Whether a color-scheme value means dark: only 1 does.
constexpr bool dark_from_color_scheme(std::uint32_t value) { return value == 1; }

// Asks the portal once, waiting at most `timeout_ms` for it; none when there is
// no session bus, no portal or no such setting. Any thread may call it.
std::optional<bool> read_desktop_dark_appearance(int timeout_ms = 1000);

// Follows the setting while it lives: a thread of its own listens for the
// portal's SettingChanged signal and hands every value it announces to
// `changed` on the UI thread, through `dispatcher`. It also asks once as it
// starts (a portal slow to start may answer after start-up read light), and
// hands that answer on too. Without a session bus the thread ends at once.
// Destroyed on the UI thread; `changed` never runs after the destructor.
class DesktopAppearanceWatcher {
public:
    DesktopAppearanceWatcher(std::shared_ptr<Dispatcher> dispatcher, std::function<void(bool dark)> changed);
    ~DesktopAppearanceWatcher();
    DesktopAppearanceWatcher(const DesktopAppearanceWatcher&) = delete;
    DesktopAppearanceWatcher& operator=(const DesktopAppearanceWatcher&) = delete;

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

}  // namespace platform
