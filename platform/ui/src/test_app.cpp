/*
 * Drives an app in tests by alternating queued tasks with window draws until neither has work
 * left, and gives access to its fake services.
 */
#include "platform/test_app.hpp"

namespace platform {

TestApp::TestApp(std::uint64_t seed) : dispatcher(std::make_shared<TestDispatcher>(seed)), app(dispatcher) {}

void TestApp::run_until_parked() {
    // Tasks can dirty windows and draws can queue tasks, hence the loop; the cap ends it when they
    // keep feeding each other.
    for (int round = 0; round < 64; ++round) {
        bool ran = dispatcher->run_until_parked() > 0;
        // Animating windows whose frames have stopped changing wait for the
        // clock to move.
        bool waiting = round > 0;
        for (Window* w : app.windows()) waiting = waiting && (!w->is_dirty() || w->waits_for_clock());
        if (!ran && waiting) return;
        bool drew = false;
        // The call stands left of the ||, so every window settles even after an earlier one drew.
        for (Window* w : app.windows()) drew = w->run_until_settled() > 0 || drew;
        if (!ran && !drew) return;
    }
}

void TestApp::advance_clock(Duration by) {
    dispatcher->advance_clock(by);
    run_until_parked();
}

std::unique_ptr<Window> TestApp::open_window(Window::RootFn root, WindowOptions options) {
    auto w = std::make_unique<Window>(app, std::move(options), std::move(root));
    w->draw();
    return w;
}

// The cast is unchecked: the app's service must really be the fake.
FakeSystemNotifications& TestApp::notifications() {
    return static_cast<FakeSystemNotifications&>(*app.services().notifications);
}
FakeClipboard& TestApp::clipboard() { return static_cast<FakeClipboard&>(*app.services().clipboard); }
FakeUrlOpener& TestApp::url_opener() { return static_cast<FakeUrlOpener&>(*app.services().url_opener); }

}  // namespace platform
