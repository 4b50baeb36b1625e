/*
 * Copies the saved size into the options, then sets origin and display id together, only when the
 * saved display is in the given list.
 */
#include "windows/main_window_options.hpp"

#include "platform/log.hpp"

namespace quorvel {

platform::NativeWindowOptions main_window_options(const settings::AppState& state,
                                                  const std::vector<platform::DisplayInfo>& displays) {
    platform::NativeWindowOptions options;
    options.window.size = {state.window_width, state.window_height};
    options.window.min_size = platform::Size{380, 300};
    // All three values must be saved: a position with one coordinate missing leaves the origin
    // unset.
    if (state.window_display_id && state.window_x && state.window_y) {
        bool found = false;
        // Displays without an id are skipped, so an empty saved id matches none of them and counts
        // as not found.
        for (const platform::DisplayInfo& d : displays)
            if (!d.id.empty() && d.id == *state.window_display_id) {
                found = true;
                break;
            }
        if (found) {
            options.origin = platform::Point{*state.window_x, *state.window_y};
            options.display_id = *state.window_display_id;
        } else {
            platform::log::info("quorvel::windows", "Saved display {} not found, centering window",
                                *state.window_display_id);
        }
    }
    return options;
}

}  // namespace quorvel
