#pragma once
// The window-wide text selection as the window root and the views reach it
// from outside: copy, scope activation, ending the gesture, clearing. Every
// operation looks the window's selection state up and does nothing (or
// returns the empty text) when the window has none. UI thread only; call it
// outside the updates of participants' owners, whose callbacks it may run.

#include <cstdint>
#include <string>

#include "base/text/selection/selectable_text_state.hpp"
#include "platform/window.hpp"

namespace selection {

// One participant's piece of the copied text.
struct CopyItem {
    std::string text;
    std::uint64_t order = 0;
    CopyHandler copy_handler;
};

class TextSelection {
public:
    // The pieces of every participant that holds a snapshot or a selection of
    // its own, in paint order, joined with "\n"; pieces of only white space are
    // left out.
    static std::string selected_text(platform::Window& window);
    // The root calls this on every render with the id of the topmost dialog,
    // else of the open sheet, else 0 (the whole window). Another scope clears
    // the selection; the same scope changes nothing. Before the window's state
    // exists the scope is kept for it.
    static void activate_scope(std::uint64_t scope, platform::Window& window);
    // Ends the current drag as a release does (a clicked link, for instance).
    static void end(platform::Window& window);
    static void clear(platform::Window& window);
};

}  // namespace selection
