/*
 * Keeps at most one window per slot. A request activates the slot's live window, is dropped while
 * an opening is under way, or spawns a task that opens the window and stores its id. The `opening`
 * flag covers the gap between the request and the end of that task.
 */
#include "windows/window_slot.hpp"

#include "platform/app.hpp"
#include "platform/log.hpp"
#include "windows/window_host.hpp"

namespace quorvel {

namespace {

WindowSlot& slot_of(platform::App& app, WindowSlot AuxiliaryWindows::*slot) {
    return app.default_global<AuxiliaryWindows>().*slot;
}

}  // namespace

platform::Window* slot_window(platform::App& app, WindowSlot AuxiliaryWindows::*slot) {
    WindowSlot& s = slot_of(app, slot);
    // The stored id can outlive its window, so it is resolved again on each call.
    return s.window ? find_window(app, *s.window) : nullptr;
}

void open_window_once(platform::App& app, WindowHost& host, WindowSlot AuxiliaryWindows::*slot, WindowOpener open) {
    if (platform::Window* open_window = slot_window(app, slot)) {
        host.activate_window(*open_window);
        return;
    }
    WindowSlot& s = slot_of(app, slot);
    s.window.reset();  // its window has closed
    if (s.opening) return;
    s.opening = true;
    app.spawn([slot, open = std::move(open)](platform::App& a) {
           auto opened = open(a);
           WindowSlot& done = slot_of(a, slot);
           // Cleared on failure too, so that a later request can try again.
           done.opening = false;
           if (opened) done.window = (*opened)->id();
           else platform::log::error("quorvel::windows", "Failed to open window: {}", opened.error().message());
       })
        .detach();
}

}  // namespace quorvel
