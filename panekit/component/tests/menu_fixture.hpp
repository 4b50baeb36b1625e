/*
 * Hosts a popup menu next to a focusable target, so tests can drive the menu with keys and see
 * which actions reach the target. The render callback and the fixture share one heap-allocated
 * state: the fixture changes it, and a refresh makes the callback draw it. The constructor draws
 * once without a focus handle and again with it; `open` then has to run before `menu()` may be
 * used.
 */
#pragma once
// A headless window for menu tests: a focusable target (key context
// "Target", counting the input::Paste and input::Copy actions it receives)
// and, when one is shown, a menu view placed at a point of the window.

#include "hosted_view.hpp"
#include "component/menu/popup_menu.hpp"
#include "base/input/actions.hpp"
#include "base/popover_element.hpp"
#include "platform/div.hpp"

#include <memory>
#include <optional>

namespace component_test {

struct MenuFixture {
    // Kept behind a shared pointer because the render callback holds it too. `menu` is empty until
    // `open` is called, and `at` is the menu's top left corner.
    struct Shared {
        std::optional<platform::Entity<component::PopupMenu>> menu;
        platform::Point at;
        platform::FocusHandle target;
        int pastes = 0;
        int copies = 0;
    };
    // Must stay declared before `view`, whose initializer copies this pointer into the callback.
    std::shared_ptr<Shared> s = std::make_shared<Shared>();
    HostedView view;
    int dismissed = 0;
    platform::Subscription dismiss_watch;

    explicit MenuFixture(platform::Size size = {800, 600})
        : view(
              [s = s]() -> platform::AnyElement {
                  platform::Div target = platform::div().id("target").w(platform::px(100)).h(platform::px(20));
                  // Still empty during the view's first frames, as the handle needs the app that
                  // the view owns.
                  if (s->target)
                      target = std::move(target)
                                   .track_focus(s->target)
                                   .key_context("Target")
                                   .on_action<input::Paste>([s](const input::Paste&, platform::Window&, platform::App&) {
                                       ++s->pastes;
                                   })
                                   .on_action<input::Copy>([s](const input::Copy&, platform::Window&, platform::App&) {
                                       ++s->copies;
                                   });
                  platform::Div root = platform::div().size_full().child(platform::AnyElement(std::move(target)));
                  if (s->menu)
                      root = std::move(root).child(platform::AnyElement(
                          platform::div()
                              .absolute()
                              .inset(platform::px(s->at.y), platform::Length{}, platform::Length{}, platform::px(s->at.x))
                              .child(platform::view(*s->menu))));
                  return platform::AnyElement(std::move(root));
              },
              size) {
        s->target = platform::FocusHandle(view.t.app);
        view.window->refresh();
        view.t.run_until_parked();
    }

    platform::App& app() { return view.t.app; }
    platform::Window& window() { return *view.window; }

    // Builds the menu, shows it at `at`, focuses it and counts its dismiss events.
    platform::Entity<component::PopupMenu> open(component::PopupMenu::Builder builder, platform::Point at = {200, 100}) {
        auto menu = component::PopupMenu::build(window(), app(), std::move(builder));
        s->menu = menu;
        s->at = at;
        // Watched before the first frame, so a dismissal during the opening is counted too.
        dismiss_watch = app().subscribe<base::DismissEvent>(menu.id(), [this](const base::DismissEvent&, platform::App&) {
            ++dismissed;
            return true;
        });
        window().refresh();
        view.t.run_until_parked();
        window().focus(menu.read(app()).focus_handle);
        window().refresh();
        view.t.run_until_parked();
        return menu;
    }
    const component::PopupMenu& menu() { return s->menu->read(app()); }
    // Sends the keys without drawing a frame itself; call `settle()` before looking at what is
    // painted.
    void keys(const char* k) { window().simulate_keystrokes(k); }
    void settle() {
        window().refresh();
        view.t.run_until_parked();
    }
};

}  // namespace component_test
