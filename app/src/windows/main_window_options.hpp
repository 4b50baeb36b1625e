#pragma once
// Where the main window opens: the saved bounds on the saved display when
// that display is still attached, else a window of the saved size (900 × 700
// on a first start) centred on the main display. A saved position without a
// display id is not used. Minimum size 380 × 300, no title.
#include <vector>

#include "org_core/state.hpp"
#include "platform/sdl_platform.hpp"

namespace quorvel {

platform::NativeWindowOptions main_window_options(const settings::AppState& state,
                                                  const std::vector<platform::DisplayInfo>& displays);

}  // namespace quorvel
