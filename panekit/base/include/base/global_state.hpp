#pragma once
// The kit's shared interaction state: popovers drawn deferred, the rich text
// views being laid out or painted, and the suppression of window-wide text
// selection during a widget's own mouse gesture.

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {
class App;
}

namespace base {

// A marker whose only meaning is whether it is still alive.
struct DeferredPopoverToken {};

class GlobalState {
public:
    std::vector<std::weak_ptr<DeferredPopoverToken>> deferred_popovers;
    // Rich text view states in progress, innermost last (their owner gives the type).
    std::vector<std::shared_ptr<void>> text_view_stack;
    // Paint order of the selectable texts of the frame being drawn: the window's
    // selection layer resets it to 1, each registering text takes the value and
    // increments it.
    std::uint64_t next_selection_order = 1;
    // Set by an element that handles a press itself, so the window-wide text
    // selection leaves that press alone; the selection layer clears it first.
    bool suppress_selection = false;

    // Installs the defaults when none is installed.
    static void init(platform::App& app);
    // Prunes dead entries (keeping the live ones in order) and appends a new token.
    static std::shared_ptr<DeferredPopoverToken> register_deferred_popover(platform::App& app);
    // Whether a registered token is still alive; does not prune.
    static bool is_in_deferred_context(const platform::App& app);
    static void suppress_text_selection(platform::App& app);
};

}  // namespace base
