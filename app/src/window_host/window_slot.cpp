/*
 * Opens a window at most once per slot, using the stored id and the `opening` mark. The mark is
 * set before the task is queued, so a second request made in between returns early.
 */
#include "window_host/window_slot.hpp"

#include "platform/app.hpp"
#include "platform/log.hpp"
#include "window_host/window_host.hpp"

namespace quorvel {

platform::Window* slot_window(platform::App& app, SlotAccess slot) {
    WindowSlot& s = slot(app);
    return s.window ? find_window(app, *s.window) : nullptr;
}

void open_window_once(platform::App& app, WindowHost& host, SlotAccess slot, WindowOpener open) {
    if (platform::Window* open_window = slot_window(app, slot)) {
        host.activate_window(*open_window);
        return;
    }
    WindowSlot& s = slot(app);
    s.window.reset();  // its window has closed
    if (s.opening) return;
    s.opening = true;
    app.spawn([slot, open = std::move(open)](platform::App& a) {
           auto opened = open(a);
           // The slot is looked up again here, because a reference taken before the task was
           // queued might no longer hold.
           WindowSlot& done = slot(a);
           done.opening = false;
           if (opened) done.window = (*opened)->id();
           else platform::log::error("quorvel::windows", "Failed to open window: {}", opened.error().message());
       })
        .detach();
}

}  // namespace quorvel
