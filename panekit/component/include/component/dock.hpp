#pragma once
// The dock's commands. They are registered so key maps may name them; no key
// is bound to them and nothing listens for them yet.

#include "platform/action.hpp"

namespace dock {

struct ClosePanel : platform::UnitAction<ClosePanel> {
    static constexpr auto action_name = "dock::ClosePanel";
};
struct ToggleZoom : platform::UnitAction<ToggleZoom> {
    static constexpr auto action_name = "dock::ToggleZoom";
};
PLATFORM_REGISTER_ACTION(ClosePanel);
PLATFORM_REGISTER_ACTION(ToggleZoom);

}  // namespace dock
