#pragma once
// The scrollbar timing, flags and display mode of the base theme, written both
// when the base theme is built and when start-up learns the system's setting.

#include "base/theme.hpp"

namespace theme {

void write_scrollbar_timing(base::Theme& base, base::ScrollbarShow show);

}  // namespace theme
