#pragma once
// How the main view's panes come and go while animations are on: a side
// pane slides open from zero width and fades in, and slides shut while its
// closing flag is set; the preview cross-fades with the editor; the unsaved
// dot grows in and shrinks away. Progress runs linearly from the first frame
// a phase is drawn; `phase` (the closing flag's token) names each opening
// and closing, so a pane shown again while it closes plays its motion anew.
#include <chrono>
#include <cstdint>

#include "platform/div.hpp"
#include "platform/element.hpp"

namespace quorvel {

inline constexpr std::chrono::milliseconds side_pane_motion{150};
inline constexpr std::chrono::milliseconds sidebar_motion{120};
inline constexpr std::chrono::milliseconds dirty_dot_motion{150};

// The length of a pane's current opening or closing: none for a pane open
// since start-up (its flag never started a closing nor was cleared, so
// `phase` is still 0), which is simply there on the first frame.
std::chrono::milliseconds pane_motion(std::uint64_t phase, bool closing, std::chrono::milliseconds duration);

// How far open a pane is at progress p: p while opening, 1 − p while closing.
float openness(bool closing, float progress);

// `wrapper` with its width `full_width` × t and its opacity t, t the
// openness; the wrapper should hide its overflow.
platform::AnyElement sliding(platform::Div wrapper, const char* name, std::uint64_t phase, bool closing,
                             std::chrono::milliseconds duration, float full_width);

// `element` with its opacity going from 0 to 1 (`fade_in`) or from 1 to 0.
platform::AnyElement fading(platform::Div element, const char* name, std::uint64_t phase, bool fade_in,
                            std::chrono::milliseconds duration);

}  // namespace quorvel
