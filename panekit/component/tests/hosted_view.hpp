#pragma once
// A headless window, after the kit's start-up, showing whatever a test's
// body function builds on every frame.

#include "component/init.hpp"
#include "platform/test_app.hpp"

#include <functional>
#include <memory>

namespace component_test {

struct Host {
    std::function<platform::AnyElement()> body;
    platform::AnyElement render(platform::Window&, platform::Context<Host>&) { return body(); }
};

struct HostedView {
    platform::TestApp t;
    platform::Entity<Host> host;
    std::unique_ptr<platform::Window> window;

    explicit HostedView(std::function<platform::AnyElement()> body, platform::Size size = {800, 600}) {
        component::init(t.app);
        host = t.app.new_entity<Host>([&](platform::Context<Host>&) { return Host{std::move(body)}; });
        platform::WindowOptions options;
        options.size = size;
        window = t.open_window(host, options);
        t.run_until_parked();
    }
    platform::Bounds at(const char* id) const { return window->bounds_of(id).value(); }
};

}  // namespace component_test
