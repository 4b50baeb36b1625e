#pragma once
// The application-wide state that start-up creates and that lives until quit:
// the settings, the slot of the settings window and the version the update
// checks send.
#include <string_view>

#include "org_core/settings.hpp"
#include "platform/app.hpp"
#include "window_host/window_slot.hpp"

namespace platform {
class Window;
}

namespace quorvel {

inline constexpr std::string_view app_version = "0.1.11";

// The current settings; observers run after every change, whoever made it.
struct SettingsGlobal {
    settings::AppSettings settings;
};

// The settings held in memory, or the defaults before start-up has set them.
inline const settings::AppSettings& in_memory_settings(const platform::App& app);

// The settings window, found again through this slot: the id of its window
// (stale once that window has closed) and the mark of one being opened.
// Start-up installs it empty.
struct SettingsWindowGlobal {
    WindowSlot slot;
};

inline const settings::AppSettings& in_memory_settings(const platform::App& app) {
    static const settings::AppSettings defaults;
    return app.has_global<SettingsGlobal>() ? app.global<SettingsGlobal>().settings : defaults;
}

}  // namespace quorvel
