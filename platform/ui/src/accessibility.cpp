/*
 * Passes the accessibility recording switch on to the window that holds it, the App argument going
 * unused, and defines the SetAccessibilityValue action.
 */
#include "platform/accessibility.hpp"

#include "platform/action_registration.hpp"
#include "platform/app.hpp"
#include "platform/window.hpp"

namespace platform {

bool records_accessibility(const Window& window, const App&) { return window.records_accessibility(); }

void set_records_accessibility(Window& window, App&, bool on) { window.set_records_accessibility(on); }

}  // namespace platform

PLATFORM_DEFINE_ACTION(platform::SetAccessibilityValue);
