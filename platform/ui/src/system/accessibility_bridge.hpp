#pragma once
// The bridge to the desktop's assistive technology (screen readers, voice
// control): each window's accessible tree, built from the records its frames
// leave (roles, labels, values, states), handed to AT-SPI2 through ATK and
// the AT-SPI bridge library. The only file that meets those libraries.
//
// Optional at run time: without a session bus, or while the session's
// accessibility bus says no assistive technology is enabled, the bridge
// builds nothing and costs a flag check per frame; it starts when assistive
// technology is enabled later. UI thread only, but for the wake callback,
// which a watch thread calls.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace platform {

class App;
class Window;

class AccessibilityBridge {
public:
    // Null when the session has no bus to ask (nothing to do then).
    // `wake` ends the event loop's wait; it may be called from any thread.
    static std::unique_ptr<AccessibilityBridge> start(App& app, std::function<void()> wake);
    ~AccessibilityBridge();
    AccessibilityBridge(const AccessibilityBridge&) = delete;
    AccessibilityBridge& operator=(const AccessibilityBridge&) = delete;

    void add_window(Window& window);
    void remove_window(Window& window);
    // Whether assistive technology is there: frames are then recorded whole
    // and `frame_drawn` keeps the tree current.
    bool active() const;
    void frame_drawn(Window& window);
    void window_activated(Window& window, bool active);

    // The event loop's share of GLib's main context, where the bus traffic
    // is handled: before the loop waits, the longest it may wait (none: as
    // long as it likes); after it, what came in is handled.
    std::optional<std::chrono::milliseconds> before_wait();
    void after_wait();

    struct Impl;

private:
    explicit AccessibilityBridge(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
