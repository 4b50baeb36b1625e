#pragma once
// The root view of every window. It wraps the window's own view and gives the
// window the kit's frame of services: the rem size, font, background and text
// colour of the active theme; tab and shift-tab focus cycling that stays
// inside the active focus trap; copying the window-wide text selection; the
// window's single tooltip overlay, its fallback menu overlay and its
// notification list; the text selection layer and the window border.
//
// Windows have no root-view slot, so a root records itself for its window in
// an application global (weakly: the record goes with the root), which is how
// `try_update` and `tooltip_overlay` find it. The root lives as long as the
// window's root function holds it; `Root::window_root` makes such a function.
// UI thread only.

#include "component/input/any_input_state.hpp"
#include "component/native_menu/fallback.hpp"
#include "component/notification.hpp"
#include "base/tooltip.hpp"
#include "platform/action.hpp"
#include "platform/context.hpp"
#include "platform/element.hpp"
#include "platform/window.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace root {

struct Tab : platform::UnitAction<Tab> {
    static constexpr auto action_name = "root::Tab";
};
struct TabPrev : platform::UnitAction<TabPrev> {
    static constexpr auto action_name = "root::TabPrev";
};
PLATFORM_REGISTER_ACTION(Tab);
PLATFORM_REGISTER_ACTION(TabPrev);

}  // namespace root

namespace component {

class Root {
public:
    using Context = platform::Context<Root>;
    template <class F>
    using UpdateResult = std::conditional_t<std::is_void_v<std::invoke_result_t<F&, Root&, platform::Window&, Context&>>,
                                            std::monostate, std::invoke_result_t<F&, Root&, platform::Window&, Context&>>;

    // Sizes of the window border every root draws.
    static constexpr float kBorderInset = 0.0f;
    static constexpr float kResizeZone = 4.0f;

    // The root of `window` around `view`; build it inside `App::new_entity`
    // with that entity's context, which the root records for the window.
    template <class V>
    static Root make(const platform::Entity<V>& view, platform::Window& window, Context& cx) {
        return Root(platform::AnyEntity(view.cell()), &render_view<V>, window, cx);
    }
    // `make` as an entity.
    template <class V>
    static platform::Entity<Root> create(const platform::Entity<V>& view, platform::Window& window, platform::App& app) {
        return app.new_entity<Root>([&](Context& cx) { return make(view, window, cx); });
    }
    // A window's root function that wraps `view` in a root made on the first frame.
    template <class V>
    static platform::Window::RootFn window_root(platform::Entity<V> view) {
        return [view, root = std::optional<platform::Entity<Root>>()](platform::Window& window,
                                                                      platform::App& app) mutable {
            if (!root) root = create(view, window, app);
            return platform::view(*root);
        };
    }

    Root(Root&&) noexcept = default;
    Root& operator=(Root&&) noexcept = default;

    // The window's root when it has one.
    static std::optional<platform::Entity<Root>> of_window(const platform::Window& window, const platform::App& app);

    // Runs `f(Root&, Window&, Context&)` as an update of the window's root;
    // nothing (and `f` not called) when the window has no root or the root is
    // being updated already.
    // A `f` that returns nothing gives `std::monostate` when it ran.
    template <class F>
    static auto try_update(platform::Window& window, platform::App& app, F&& f) -> std::optional<UpdateResult<F>>;

    // The window's tooltip overlay; nothing for a window without a root.
    static std::optional<platform::Entity<tooltip::TooltipOverlay>> tooltip_overlay(const platform::Window& window,
                                                                                  const platform::App& app);

    // The focus record kept for framed inputs: set on focus; cleared on blur
    // only when it is the same input. The root is notified only when the
    // record changes.
    void input_focused(AnyInputState input, Context& cx);
    void input_blurred(const AnyInputState& input, Context& cx);
    const std::optional<AnyInputState>& focused_input() const { return focused_input_; }

    const platform::Entity<NotificationList>& notification_list() const { return notification_list_; }
    const platform::Entity<tooltip::TooltipOverlay>& tooltip_overlay_entity() const { return tooltip_overlay_; }
    const platform::Entity<FallbackMenuOverlay>& fallback_menu_overlay() const { return fallback_menu_overlay_; }

    // Tab and shift-tab: the next (previous) focusable element, kept inside
    // the active focus trap when there is one.
    static void on_action_tab(platform::Window& window, platform::App& app);
    static void on_action_tab_prev(platform::Window& window, platform::App& app);
    // Copies the window-wide selection, trimmed; with nothing to copy the
    // action goes on to outer handlers.
    static void on_action_copy(platform::Window& window, platform::App& app);
    // What copying `selected` puts on the clipboard: the text without white
    // space at either end, or nothing when that leaves it empty.
    static std::optional<std::string> clipboard_text(std::string_view selected);

    platform::AnyElement render(platform::Window& window, Context& cx);

private:
    using RenderView = platform::AnyElement (*)(const platform::AnyEntity&);
    template <class V>
    static platform::AnyElement render_view(const platform::AnyEntity& e) {
        return platform::view(platform::Entity<V>(e.cell()));
    }
    Root(platform::AnyEntity view, RenderView render, platform::Window& window, Context& cx);

    platform::AnyEntity view_;
    RenderView render_view_ = nullptr;
    std::optional<AnyInputState> focused_input_;
    platform::Entity<NotificationList> notification_list_;
    platform::Entity<tooltip::TooltipOverlay> tooltip_overlay_;
    platform::Entity<FallbackMenuOverlay> fallback_menu_overlay_;
    bool draw_window_border_ = true;
    float border_inset_ = kBorderInset;
};

template <class F>
auto Root::try_update(platform::Window& window, platform::App& app, F&& f) -> std::optional<UpdateResult<F>> {
    using R = std::invoke_result_t<F&, Root&, platform::Window&, Context&>;
    auto root = of_window(window, app);
    if (!root) return std::nullopt;
    auto result = root->downgrade().update(app, [&](Root& r, Context& cx) {
        if constexpr (std::is_void_v<R>) {
            f(r, window, cx);
            return std::monostate{};
        } else {
            return f(r, window, cx);
        }
    });
    if (!result) return std::nullopt;
    return std::move(result).value();
}

}  // namespace component
