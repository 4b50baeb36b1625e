#pragma once
// A pane divider is a 1 px line, too thin to hit. `with_grab_zone` gives it a
// zone of `grab_zone_width` px centred on the line, drawn above the panes on
// either side (deferred, so their own hitboxes do not cover it), where a
// press starts the drag and the pointer shows the resize cursor. UI thread.
#include "platform/div.hpp"

namespace quorvel {

inline constexpr float grab_zone_width = 7;

platform::Div with_grab_zone(platform::Div line, platform::Div::Listener<platform::MouseDownEvent> on_down);

}  // namespace quorvel
