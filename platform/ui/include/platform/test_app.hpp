#pragma once

// A headless App on the deterministic executor, for tests.
//
//   platform::TestApp t;
//   auto counter = t.app.new_entity<Counter>(Counter{});
//   auto window = t.open_window(counter);
//   window->simulate_keystrokes("ctrl-c ctrl-x");
//   t.advance_clock(std::chrono::milliseconds(500));

#include <memory>

#include "platform/app.hpp"
#include "platform/dispatcher.hpp"
#include "platform/services.hpp"
#include "platform/text_system.hpp"
#include "platform/window.hpp"

namespace platform {

class TestApp {
public:
    explicit TestApp(std::uint64_t seed = 0);

    // Runs the executor until parked and draws the dirty windows, until both settle.
    void run_until_parked();
    // Moves the fake clock, firing due timers, then settles as above.
    void advance_clock(Duration by);

    std::unique_ptr<Window> open_window(Window::RootFn root, WindowOptions options = {});
    template <class T>
    std::unique_ptr<Window> open_window(const Entity<T>& root, WindowOptions options = {}) {
        return open_window([root](Window&, App&) { return view(root); }, std::move(options));
    }

    FakeClipboard& clipboard();
    FakeUrlOpener& url_opener();
    FakeSystemNotifications& notifications();

    std::shared_ptr<TestDispatcher> dispatcher;
    App app;
};

}  // namespace platform
