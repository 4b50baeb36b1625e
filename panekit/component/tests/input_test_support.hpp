#pragma once
// A headless window root after the kit's start-up, showing what a test's body
// builds on every frame, with helpers to make input states in that window and
// to look at what the last frame painted.

#include <functional>
#include <memory>

#include "component/init.hpp"
#include "component/root.hpp"
#include "platform/div.hpp"
#include "platform/test_app.hpp"

namespace component_test {

struct Panel {
    std::function<platform::AnyElement(platform::Window&, platform::App&)> body;
    platform::AnyElement render(platform::Window& window, platform::Context<Panel>& cx) {
        if (!body) return platform::AnyElement(platform::div());
        return body(window, cx.app());
    }
};

struct RootedWindow {
    platform::TestApp t;
    platform::Entity<Panel> panel;
    std::unique_ptr<platform::Window> window;

    RootedWindow() {
        component::init(t.app);
        panel = t.app.new_entity<Panel>([](platform::Context<Panel>&) { return Panel{}; });
        window = t.open_window(component::Root::window_root(panel));
        t.run_until_parked();
    }
    template <class S>
    platform::Entity<S> make_state() {
        return t.app.new_entity<S>([&](typename S::Cx& cx) { return S::make(*window, cx); });
    }
    void show(std::function<platform::AnyElement(platform::Window&, platform::App&)> body) {
        panel.update(t.app, [&](Panel& p, platform::Context<Panel>& cx) {
            p.body = std::move(body);
            cx.notify();
        });
        t.run_until_parked();
    }
    platform::Bounds at(const platform::ElementId& id) const { return window->bounds_of(id).value(); }
    bool has(const platform::ElementId& id) const { return window->bounds_of(id).has_value(); }

    // Whether the last frame painted a quad bordered in `color`.
    bool painted_border(platform::Hsla color) const {
        for (const auto& item : window->scene().items()) {
            const auto* q = std::get_if<platform::Quad>(&item.primitive);
            if (q && q->border_color == color && q->border_widths.top > 0) return true;
        }
        return false;
    }
    // The asset paths of the icons the last frame painted inside `where`.
    std::vector<std::string> icons_in(platform::Bounds where) const {
        std::vector<std::string> out;
        for (const auto& item : window->scene().items()) {
            const auto* s = std::get_if<platform::SvgPrimitive>(&item.primitive);
            if (s && where.contains(s->bounds.center())) out.push_back(s->path);
        }
        return out;
    }
};

}  // namespace component_test
