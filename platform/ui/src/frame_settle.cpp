#include "platform/frame_settle.hpp"

#include <unordered_set>

#include "platform/app.hpp"
#include "platform/window.hpp"

namespace platform {

namespace {

// The windows whose frame in progress (or just drawn) asked for another pass.
struct RedrawRequests {
    std::unordered_set<WindowId> windows;
};

}  // namespace

void redraw_before_showing(Window& window) {
    window.app().default_global<RedrawRequests>().windows.insert(window.id());
    window.refresh();
}

bool redraw_requested(const Window& window) {
    auto& app = const_cast<Window&>(window).app();
    if (!app.has_global<RedrawRequests>()) return false;
    return app.global<RedrawRequests>().windows.count(window.id()) > 0;
}

void clear_redraw_request(Window& window) {
    auto& app = window.app();
    if (app.has_global<RedrawRequests>()) app.default_global<RedrawRequests>().windows.erase(window.id());
}

int draw_for_showing(Window& window, int max_passes) {
    int drawn = 0;
    if (!window.is_dirty()) return 0;
    do {
        window.draw();
        ++drawn;
    } while (drawn < max_passes && window.is_dirty() && redraw_requested(window));
    // A frame still asking after the last pass is shown as it is.
    clear_redraw_request(window);
    return drawn;
}

}  // namespace platform
