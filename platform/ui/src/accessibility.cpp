#include "platform/accessibility.hpp"

#include <unordered_set>

#include "platform/action_registration.hpp"
#include "platform/app.hpp"
#include "platform/window.hpp"

namespace platform {

namespace {
// The windows switched off, by id (ids are never reused).
struct AccessibilityRecordingOff {
    std::unordered_set<WindowId> windows;
};
}  // namespace

bool records_accessibility(const Window& window, const App& app) {
    if (!app.has_global<AccessibilityRecordingOff>()) return true;
    return app.global<AccessibilityRecordingOff>().windows.count(window.id()) == 0;
}

void set_records_accessibility(const Window& window, App& app, bool on) {
    auto& off = app.default_global<AccessibilityRecordingOff>().windows;
    if (on) off.erase(window.id());
    else off.insert(window.id());
}

}  // namespace platform

PLATFORM_DEFINE_ACTION(platform::SetAccessibilityValue);
