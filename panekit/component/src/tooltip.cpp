/*
 * Attaches tooltips to elements, draws their panel and animates it. managed_tooltip_with_placement
 * lays an empty canvas over an element; each paint records the element's bounds and registers
 * mouse listeners, which ask the window's overlay to show or hide. All anchors of a window share
 * one HoverOwner, which the listeners, the anchors' paint and the watcher inside the tooltip use
 * to agree on whose tooltip is up. That agreement depends on paint order, since the watcher
 * compares frame numbers the anchors must already have stamped.
 */
#include "component/tooltip.hpp"

#include "component/kbd.hpp"
#include "component/root.hpp"
#include "component/styled.hpp"
#include "component/theme/theme.hpp"
#include "base/motion.hpp"
#include "base/motion_element.hpp"
#include "platform/canvas.hpp"
#include "platform/text.hpp"
#include "platform/window.hpp"

#include <cmath>
#include <cstdint>
#include <memory>

namespace component {

namespace {

// Two anchors whose tops differ by less than this count as one row: tops at 100 and 106 do, tops
// at 100 and 110 do not.
constexpr float kSameRow = 10.0f;

// Where the element was laid out, and whether the pointer is over it; kept
// under the element's path from frame to frame.
struct TooltipAnchor {
    // Rewritten at each paint. The listeners share this object, so they test the pointer against
    // the latest box and not the one they were registered with.
    platform::Bounds bounds;
    bool hovered = false;
};

// Which anchor the pointer last entered in a window. Leaving an anchor hides
// the tooltip only while that anchor still owns it, so moving straight from
// one anchor to the next never hides the new tooltip, whatever order the two
// listeners run in.
struct HoverOwner {
    // Serves as an identity to compare with and is not dereferenced; it does not keep the anchor
    // alive.
    const TooltipAnchor* anchor = nullptr;
    std::uint64_t anchor_painted = 0;  // the last frame that drew the owning anchor
};

void with_overlay(platform::Window& window, platform::App& app,
                  const std::function<void(tooltip::TooltipOverlay&, tooltip::TooltipOverlay::Context&)>& f) {
    auto overlay = Root::tooltip_overlay(window, app);
    // Without an overlay in the window, showing and hiding quietly do nothing.
    if (!overlay) return;
    (void)overlay->downgrade().update(app, f);
}

// The tooltip's content, with a watcher painted after every anchor of the
// frame (the tooltip is drawn over the window): a frame that no longer drew
// the anchor that owns the tooltip (its row was removed) takes the tooltip away.
TooltipBuilder watched_builder(std::shared_ptr<const TooltipBuilder> content, std::shared_ptr<HoverOwner> owner,
                               const TooltipAnchor* anchor) {
    return [content = std::move(content), owner = std::move(owner), anchor](platform::Window& window, platform::App& app) {
        auto watcher = platform::canvas(nullptr, [owner, anchor](platform::Bounds, platform::Window& w, platform::App& a) {
                           // Suppose the owner was last stamped in frame 41 and its row is gone in
                           // frame 42: 41 differs from 42, so the tooltip goes. If another anchor
                           // has taken over, this watcher belongs to an old tooltip and leaves the
                           // new one alone.
                           if (owner->anchor != anchor || owner->anchor_painted == w.frame_count()) return;
                           // Cleared along with the hide, so the watcher does not ask again on the
                           // next paint.
                           owner->anchor = nullptr;
                           with_overlay(w, a, [](tooltip::TooltipOverlay& o, tooltip::TooltipOverlay::Context& cx) { o.hide(cx); });
                       }).style([](platform::StyleRefinement& s) {
            // Out of the flow and without size, so the watcher does not alter the box the overlay
            // measures.
            s.position = platform::Position::absolute;
            s.top = s.left = platform::px(0);
            s.width = s.height = platform::px(0);
        });
        return platform::AnyElement(
            platform::div().child((*content)(window, app)).child(platform::AnyElement(std::move(watcher))));
    };
}

}  // namespace

// Wraps the tooltip in an entity so that it can be drawn as a view. The lambda moves the tooltip
// out and can therefore fill only one entity.
platform::AnyElement Tooltip::build(Tooltip tooltip, platform::Window&, platform::App& app) {
    auto entity = app.new_entity<Tooltip>([&](Context&) { return std::move(tooltip); });
    return platform::view(entity);
}

TooltipBuilder Tooltip::text_builder(Text text, std::shared_ptr<const platform::Action> action,
                                     std::optional<std::string> context) {
    // The closure keeps the text, action and context and copies them on each call, because one
    // builder serves every showing of the tooltip.
    return [text = std::move(text), action = std::move(action), context = std::move(context)](platform::Window& w,
                                                                                               platform::App& a) {
        Tooltip t(text);
        if (action) t = std::move(t).action(*action, context);
        return build(std::move(t), w, a);
    };
}

platform::AnyElement Tooltip::render(platform::Window& window, Context& cx) {
    const Theme& theme = Theme::global(cx.app());
    const float rem = window.rem_size();
    std::optional<Kbd> hint;
    // The hint stays empty without an action, or when the lookup finds no key for it, and the
    // panel then holds the text alone.
    if (action_) hint = Kbd::binding_for_action(*action_, context_, window);
    platform::AccessibilityInfo info;
    info.role = "tooltip";
    // The accessible label is the text only; the key hint is not part of it.
    info.label = text_.get_text(cx.app());
    platform::Div panel = platform::div()
                              .id("tooltip-popup")
                              .accessibility(std::move(info))
                              .flex_row()
                              .items(platform::Align::center)
                              .justify(platform::Justify::space_between)
                              .font_family(theme.font_family)
                              .m(platform::rems(0.75f))
                              .bg(theme.tokens.popover_background.background)
                              .text_color(theme.colors.popover_foreground)
                              .border(1)
                              .border_color(theme.colors.border)
                              .shadow(styled::medium_shadow())
                              .rounded(theme.radius)
                              .gap(platform::rems(0.75f))
                              .text_size(0.875f * rem)
                              .style([](platform::StyleRefinement& s) {
                                  s.padding_top = s.padding_bottom = platform::rems(0.125f);
                                  s.padding_left = s.padding_right = platform::rems(0.5f);
                              });
    // After the defaults, so that the caller's style can override any of them, the margin and
    // padding included.
    panel.style().refine(style_);
    panel = std::move(panel).child(platform::div().child(text_.render()));
    // flex_shrink(0) keeps the hint at its full width, so in a narrow panel it is the text that
    // gives way.
    if (hint)
        panel = std::move(panel).child(platform::div()
                                           .text_size(0.75f * rem)
                                           .flex_shrink(0)
                                           .text_color(theme.colors.muted_foreground)
                                           .child(std::move(*hint).styled(false).into_element()));
    return platform::AnyElement(platform::div().child(base::Tooltip(std::move(panel)).into_element()));
}

platform::Div managed_tooltip_with_placement(platform::Div element, std::optional<popup::Side> placement,
                                             TooltipBuilder builder) {
    // Held by shared pointer because each paint registers new listeners and each tooltip shown
    // needs the builder too; they all refer to one object.
    auto shared = std::make_shared<const TooltipBuilder>(std::move(builder));
    const popup::Side side = placement.value_or(popup::Side::Auto);
    auto watcher = platform::canvas(
        nullptr,
        [shared, side](platform::Bounds bounds, platform::Window& window, platform::App& app) {
            // Stored under the element's path, so the next paint finds the same object. That lets
            // hovered survive redraws and lets the object's address stand for the anchor.
            auto& anchor = window.element_state_at<std::shared_ptr<TooltipAnchor>>(
                window.element_path() + "/tooltip-anchor", [] { return std::make_shared<TooltipAnchor>(); });
            anchor->bounds = bounds;
            std::shared_ptr<TooltipAnchor> a = anchor;
            // This key has no element path in it, which is what makes the owner common to all
            // anchors of the window.
            std::shared_ptr<HoverOwner> owner = window.element_state_at<std::shared_ptr<HoverOwner>>(
                "/tooltip-hover-owner", [] { return std::make_shared<HoverOwner>(); });
            // Tells the watcher that the owning anchor is still drawn. Without the stamp the
            // tooltip would be taken away in the next frame that paints it.
            if (owner->anchor == a.get()) owner->anchor_painted = window.frame_count();
            // The element moved away from a pointer that stood still (a list
            // scrolled by the wheel under it): the pointer has left it.
            if (a->hovered && !bounds.contains(window.mouse_position())) {
                a->hovered = false;
                // If the pointer has already entered another anchor, the tooltip is that one's and
                // must stay.
                if (owner->anchor == a.get()) {
                    owner->anchor = nullptr;
                    with_overlay(window, app,
                                 [](tooltip::TooltipOverlay& o, tooltip::TooltipOverlay::Context& cx) { o.request_hide(cx); });
                }
            }
            window.on_mouse_event<platform::MouseMoveEvent>(
                [a, owner, shared, side](const platform::MouseMoveEvent& e, platform::DispatchPhase phase,
                                         platform::Window& w, platform::App& app) {
                    // Acting in one phase only keeps a single move from being handled twice.
                    if (phase != platform::DispatchPhase::bubble) return;
                    const bool over = a->bounds.contains(e.position);
                    // Only crossing the edge counts, so moves that stay inside or outside do not
                    // repeat a request.
                    if (over == a->hovered) return;
                    a->hovered = over;
                    // Going from A to B, B's listener may run first: it makes B the owner and
                    // requests its tooltip, and A then stops here. If A runs first, it clears the
                    // owner and requests a hide, and B's request to show follows.
                    if (!over && owner->anchor != a.get()) return;
                    owner->anchor = over ? a.get() : nullptr;
                    // Replaces the stamp left by the previous owner, so the new one is not judged
                    // by another anchor's last frame.
                    owner->anchor_painted = w.frame_count();
                    with_overlay(w, app, [&](tooltip::TooltipOverlay& o, tooltip::TooltipOverlay::Context& cx) {
                        if (over)
                            o.request_show({watched_builder(shared, owner, a.get()), a->bounds, side}, cx);
                        else
                            o.request_hide(cx);
                    });
                });
            window.on_mouse_event<platform::MouseDownEvent>(
                [a](const platform::MouseDownEvent& e, platform::DispatchPhase phase, platform::Window& w,
                    platform::App& app) {
                    // Any press: a right one opens the element's context menu,
                    // which the tooltip must not cover.
                    if (phase != platform::DispatchPhase::bubble) return;
                    if (!a->bounds.contains(e.position)) return;
                    // hovered stays true, so the tooltip does not come back while the pointer
                    // rests here; it has to leave the anchor and enter again.
                    with_overlay(w, app, [](tooltip::TooltipOverlay& o, tooltip::TooltipOverlay::Context& cx) { o.hide(cx); });
                });
        })
                       .style([](platform::StyleRefinement& s) {
                           // Fills the element without taking up space in its layout, so the
                           // bounds the canvas reports are those of the element.
                           s.position = platform::Position::absolute;
                           s.top = s.left = platform::px(0);
                           s.width = s.height = platform::percent(100);
                       });
    return std::move(element).child(platform::AnyElement(std::move(watcher)));
}

// A custom builder wins over plain text, and action and context count only with the text. With
// neither set, the element is returned as it came, without a canvas or listeners.
platform::Div ComponentTooltip::apply(platform::Div element) const {
    if (builder) return managed_tooltip_with_placement(std::move(element), std::nullopt, builder);
    if (text) return managed_tooltip_with_placement(std::move(element), std::nullopt, Tooltip::text_builder(*text, action, context));
    return element;
}

namespace {
// The overlay places the tooltip by the box it measures; the moving part sits
// inside an unmoved one so that its offset shows instead of being placed away.
platform::AnyElement still(platform::AnyElement moving) { return platform::AnyElement(platform::div().child(std::move(moving))); }
}  // namespace

platform::AnyElement render_tooltip(platform::AnyElement view, const tooltip::TooltipTransition& frame, platform::Window&,
                                    platform::App&) {
    platform::Div wrapped = platform::div().child(std::move(view));
    // The version becomes part of the element id below, so a new version gets an effect of its own
    // instead of carrying on a finished one.
    const std::size_t counter = static_cast<std::size_t>(frame.version);
    // The tooltip was not handed over from another anchor, so it comes in fresh: it rises by 4
    // while fading in.
    if (!frame.switched) {
        auto enter = motion::EffectTransition::make(std::chrono::milliseconds(150))
                         .ease(animation::ease_out_cubic)
                         .slide_y(4, 0)
                         .fade(0, 1);
        return still(motion::apply_effect(enter, std::move(wrapped), platform::ElementId("tooltip-enter", counter)));
    }
    const auto& [previous, current] = *frame.switched;
    // On the same row the panel slides across from the old anchor. With centres at 100 before and
    // 160 now, it starts at an offset of -60 and ends at 0, its real place.
    if (std::fabs(previous.top() - current.top()) < kSameRow) {
        auto slide = motion::EffectTransition::make(std::chrono::milliseconds(200))
                         .ease(animation::ease_in_out_cubic)
                         .slide_x(previous.center().x - current.center().x, 0);
        return still(motion::apply_effect(slide, std::move(wrapped), platform::ElementId("tooltip-slide", counter)));
    }
    // On a different row the panel is drawn at its new place at once. Nothing moves, so the still
    // wrapper is not needed.
    return platform::AnyElement(std::move(wrapped));
}

}  // namespace component
