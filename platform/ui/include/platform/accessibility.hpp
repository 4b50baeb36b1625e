#pragma once
// What an element offers assistive technology beyond its per-frame record
// (window.hpp's AccessibilityInfo): the set-value action, and the switch that
// says whether a window builds what an accessibility tree needs at all.
//
// The set-value action is an ordinary action: an element that takes it
// listens for `SetAccessibilityValue` along the focus path, and the bridge to
// the desktop's assistive technology (or a test) dispatches it to the
// element. The desktop backend's windows record only while assistive
// technology is there; headless windows (tests) always do. UI thread only.

#include <string>
#include <variant>

#include "platform/action.hpp"

namespace platform {

class App;
class Window;

// What assistive technology asks to set an element's value to.
using AccessibilityValue = std::variant<std::monostate, bool, double, std::string>;

struct SetAccessibilityValue : DataAction<SetAccessibilityValue> {
    static constexpr auto action_name = "accessibility::SetValue";
    AccessibilityValue value;
    SetAccessibilityValue() = default;
    explicit SetAccessibilityValue(AccessibilityValue v) : value(std::move(v)) {}
    bool operator==(const SetAccessibilityValue& o) const { return value == o.value; }
};
PLATFORM_REGISTER_ACTION(SetAccessibilityValue);

// Whether frames of `window` build accessibility values (such as a text
// input's whole text); on unless switched off.
bool records_accessibility(const Window& window, const App& app);
void set_records_accessibility(Window& window, App& app, bool on);

}  // namespace platform
