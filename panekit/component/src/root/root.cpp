#include "component/root.hpp"

#include "component/theme/theme.hpp"
#include "component/tooltip.hpp"
#include "component/window_border.hpp"
#include "base/focus_trap.hpp"
#include "base/input/actions.hpp"
#include "base/styled.hpp"
#include "base/text/selection/text_selection.hpp"
#include "base/text/selection/text_selection_layer.hpp"
#include "platform/div.hpp"
#include "platform/services.hpp"
#include "platform/unicode.hpp"

#include <unordered_map>

namespace component {

namespace {

// Which root belongs to which window; weak, so a dropped root leaves no
// live record, and its release hook removes the entry.
struct RootRecords {
    std::unordered_map<platform::WindowId, platform::WeakEntity<Root>> roots;
};

constexpr int kMaxTrapMoves = 100;

void cycle_focus(platform::Window& window, platform::App& app, bool forward) {
    auto move = [&] { forward ? window.focus_next() : window.focus_prev(); };
    auto trap = focus_trap::active_focus_trap(window, app);
    if (!trap) {
        move();
        return;
    }
    const auto start = window.focused();
    move();
    // Past elements outside the trap; stop once the cycle is back where it
    // began, so a trap without focusable elements cannot loop for ever.
    for (int i = 0; i < kMaxTrapMoves && !trap->contains_focused(window); ++i) {
        move();
        if (window.focused() == start) break;
    }
}

}  // namespace

Root::Root(platform::AnyEntity view, RenderView render, platform::Window& window, Context& cx)
    : view_(std::move(view)), render_view_(render) {
    macos_accessibility::install_window_hit_test_forwarder(window);
    platform::App& app = cx.app();
    notification_list_ = app.new_entity<NotificationList>(
        [&](NotificationList::Context& lcx) { return NotificationList::make(window, lcx); });
    tooltip_overlay_ = app.new_entity<tooltip::TooltipOverlay>(
        [](tooltip::TooltipOverlay::Context&) { return tooltip::TooltipOverlay{}.render_with(render_tooltip); });
    fallback_menu_overlay_ = app.new_entity<FallbackMenuOverlay>([](FallbackMenuOverlay::Context&) { return FallbackMenuOverlay{}; });

    const platform::WindowId window_id = window.id();
    const platform::EntityId self = cx.entity_id();
    app.default_global<RootRecords>().roots[window_id] = cx.weak_entity();
    cx.on_release([window_id, self](Root&, platform::App& a) {
          auto& roots = a.default_global<RootRecords>().roots;
          auto it = roots.find(window_id);
          if (it != roots.end() && it->second.id() == self) roots.erase(it);
      })
        .detach();
}

std::optional<platform::Entity<Root>> Root::of_window(const platform::Window& window, const platform::App& app) {
    if (!app.has_global<RootRecords>()) return std::nullopt;
    const auto& roots = app.global<RootRecords>().roots;
    auto it = roots.find(window.id());
    if (it == roots.end()) return std::nullopt;
    return it->second.upgrade();
}

std::optional<platform::Entity<tooltip::TooltipOverlay>> Root::tooltip_overlay(const platform::Window& window,
                                                                             const platform::App& app) {
    auto root = of_window(window, app);
    if (!root || root->cell()->updating) return std::nullopt;
    return root->read(app).tooltip_overlay_;
}

// Every framed input reports on every frame it draws; a notify for a record
// that stayed the same would draw the window again, and so on forever.
void Root::input_focused(AnyInputState input, Context& cx) {
    if (focused_input_ && *focused_input_ == input) return;
    focused_input_ = std::move(input);
    cx.notify();
}

void Root::input_blurred(const AnyInputState& input, Context& cx) {
    if (!focused_input_ || !(*focused_input_ == input)) return;
    focused_input_.reset();
    cx.notify();
}

void Root::on_action_tab(platform::Window& window, platform::App& app) { cycle_focus(window, app, true); }

void Root::on_action_tab_prev(platform::Window& window, platform::App& app) { cycle_focus(window, app, false); }

std::optional<std::string> Root::clipboard_text(std::string_view selected) {
    std::string_view trimmed = platform::unicode::trim(selected);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

void Root::on_action_copy(platform::Window& window, platform::App& app) {
    auto text = clipboard_text(selection::TextSelection::selected_text(window));
    if (!text) {
        // Nothing selected here: the application's own copy handler gets it.
        app.propagate();
        return;
    }
    if (auto& clipboard = app.services().clipboard) clipboard->write_text(std::move(*text));
}

platform::AnyElement Root::render(platform::Window& window, Context& cx) {
    platform::App& app = cx.app();
    const Theme& theme = Theme::global(app);
    // Setting it redraws the window; setting an unchanged value every frame
    // would keep an idle window drawing for ever.
    if (window.rem_size() != theme.font_size) window.set_rem_size(theme.font_size);
    // The whole window is the scope until dialogs exist to narrow it.
    selection::TextSelection::activate_scope(0, window);

    platform::Div root = platform::div()
                             .id("root")
                             .key_context("Root")
                             .on_action<root::Tab>([](const root::Tab&, platform::Window& w, platform::App& a) { on_action_tab(w, a); })
                             .on_action<root::TabPrev>(
                                 [](const root::TabPrev&, platform::Window& w, platform::App& a) { on_action_tab_prev(w, a); })
                             .on_action<input::Copy>([](const input::Copy&, platform::Window& w, platform::App& a) { on_action_copy(w, a); })
                             .size_full()
                             .font_family(theme.font_family)
                             .bg(theme.tokens.background.background)
                             .text_color(theme.colors.foreground)
                             .child(selection::TextSelectionLayer())
                             .child(render_view_(view_))
                             .child(platform::view(tooltip_overlay_))
                             .child(platform::view(fallback_menu_overlay_));
    if (!draw_window_border_) return platform::AnyElement(std::move(root));
    return WindowBorder(border_inset_, kResizeZone).child(platform::AnyElement(std::move(root))).into_element();
}

}  // namespace component
