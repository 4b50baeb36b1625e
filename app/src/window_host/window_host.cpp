#include "window_host/window_host.hpp"

#include "platform/app.hpp"

namespace quorvel {

platform::Window* find_window(platform::App& app, platform::WindowId id) {
    for (platform::Window* w : app.windows())
        if (w->id() == id) return w;
    return nullptr;
}

void close_window_later(platform::App& app, WindowHost& host, platform::WindowId id) {
    app.spawn([&host, id](platform::App& a) {
           platform::Window* w = find_window(a, id);
           if (!w) return;
           host.close_window(*w);
           // The others draw again: what they show (a test report, say) may name the closed one.
           for (platform::Window* other : a.windows()) other->refresh();
       })
        .detach();
}

}  // namespace quorvel
