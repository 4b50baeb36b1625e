/*
 * Draws a sidebar with a fixed header and footer around a scrolling list of items, and animates
 * its width when it collapses or expands. The content is built at its final width and placed in a
 * clipping wrapper, and only the wrapper's width moves. SidebarWidthState, kept in the window
 * between frames, holds the two ends of the slide and whether the content is still mounted. When
 * an off-canvas sidebar hides, a timer unmounts the content once the slide is over. Sidebars that
 * never collapse, or whose width isn't in pixels, return before any of this.
 */
#include "component/sidebar/sidebar.hpp"

#include "component/scroll/scrollable.hpp"
#include "component/theme/theme.hpp"
#include "base/motion.hpp"
#include "base/motion_element.hpp"
#include "base/styled.hpp"
#include "base/text/list_state.hpp"
#include "platform/app.hpp"
#include "platform/context.hpp"
#include "platform/window.hpp"

#include <chrono>

#include <fmt/format.h>

namespace component {

using platform::AnyElement;
using platform::rems;

namespace {

// Used both for the layout when the style gives no width and as the expanded end of the animation;
// the two have to agree.
constexpr float default_width = 255;
constexpr float icon_only_width = 48;
// Serves as the length of the slide and as the delay before hidden content is dropped. If the
// delay were shorter, the content would vanish in mid-slide.
constexpr auto animation = std::chrono::milliseconds(200);

// Finds the window by id because the timer may fire after it has closed; in that case nothing
// matches and nothing happens.
void refresh_window(platform::App& app, platform::WindowId id) {
    for (platform::Window* w : app.windows())
        if (w->id() == id) w->refresh();
}

}  // namespace

// Clips its child instead of squeezing it, as the child does not shrink. With end_edge the child's
// right edge stays in view and the overflow is cut off on the left.
platform::Div sidebar_wrapper(const std::string& id, bool end_edge) {
    platform::Div d = platform::div()
                          .id(platform::ElementId(id))
                          .flex()
                          .h(platform::percent(100))
                          .flex_shrink(0)
                          .overflow_hidden();
    if (end_edge) d = std::move(d).justify(platform::Justify::end);
    return d;
}

AnyElement Sidebar::render(platform::Window& window, platform::App& app) && {
    const Theme& theme = Theme::global(app);
    // Drops padding from the caller's style before it is refined into the outer box. Header, list
    // and footer set their own, and padding here would add to theirs.
    style_.padding_top.reset();
    style_.padding_right.reset();
    style_.padding_bottom.reset();
    style_.padding_left.reset();

    const std::size_t count = items_.size();
    base::ListState list = window.element_state<base::ListState>(platform::ElementId(id_ + "-list-state"),
                                                                 [&] { return base::ListState(count); });
    // The row renderer indexes items by the list's count, so the two must match after items were
    // added or removed.
    if (list.item_count() != count) list.reset(count);

    // Only a width in pixels (or none) can be animated.
    std::optional<float> given;
    bool animatable = true;
    if (style_.width) {
        if (style_.width->unit == platform::Length::Unit::px)
            given = style_.width->value;
        else
            animatable = false;
    }
    const float expanded = given.value_or(default_width);
    const bool icon_collapsed = collapsed_ && collapsible_ == SidebarCollapsible::IconOnly;
    const bool hidden = collapsed_ && collapsible_ == SidebarCollapsible::Offcanvas;
    // With no width given this is 255 when expanded, 48 when collapsed to icons and 0 when hidden
    // off-canvas; a style width of 300px replaces only the 255.
    const float target = icon_collapsed ? icon_only_width : hidden ? 0.0f : expanded;
    // A left sidebar slides out to the left: its content stays against the end edge.
    const bool end_edge =
        collapsible_ == SidebarCollapsible::Offcanvas ? side_ == SidebarSide::Left : side_ == SidebarSide::Right;

    platform::Div outer = styled::v_flex()
                              .id(platform::ElementId(id_))
                              .flex_shrink(0)
                              .h(platform::percent(100))
                              .overflow_hidden()
                              .bg(theme.tokens.sidebar_background.background)
                              .text_color(theme.colors.sidebar_foreground)
                              .border_color(theme.colors.sidebar_border);
    if (side_ == SidebarSide::Left)
        outer.style().border_right = 1.0f;
    else
        outer.style().border_left = 1.0f;
    if (!style_.width) outer = std::move(outer).w(platform::px(default_width));
    outer.style().refine(style_);
    // Follows the refine, so the icon width also beats a width given in the style.
    if (icon_collapsed) outer = std::move(outer).w(platform::px(icon_only_width)).gap(rems(0.5f));

    if (header_) {
        platform::Div header = styled::h_flex().id("header").gap(rems(0.5f));
        const float pad = icon_collapsed ? 0.5f : 0.75f;
        header.style().padding_top = rems(pad);
        header.style().padding_right = rems(pad);
        header.style().padding_left = rems(pad);
        outer = std::move(outer).child(std::move(header).child(std::move(*header_)));
    }

    // The list calls its renderer after this function has returned, so the items move into shared
    // ownership. count was read earlier because items_ can't be relied on from here.
    auto items = std::make_shared<const std::vector<std::shared_ptr<const SidebarItem>>>(std::move(items_));
    base::ListItemRenderer render_item = [items, icon_collapsed](std::size_t ix, platform::Window& w,
                                                                  platform::App& a) -> AnyElement {
        platform::Div box = platform::div().id(platform::ElementId(ix)).w(platform::percent(100));
        // The end padding belongs to the first and last rows, so it scrolls with them; a lone item
        // gets both.
        if (ix == 0) box.style().padding_top = rems(0.75f);
        if (ix + 1 == items->size()) box.style().padding_bottom = rems(0.75f);
        return AnyElement(std::move(box).child((*items)[ix]->render(platform::ElementId(ix), icon_collapsed, w, a)));
    };
    platform::Div inner = styled::v_flex().id("inner").size_full();
    if (icon_collapsed) {
        inner = std::move(inner).p(rems(0.5f));
    } else {
        inner.style().padding_left = rems(0.75f);
        inner.style().padding_right = rems(0.75f);
    }
    inner.style().gap_y = rems(0.75f);
    inner = std::move(inner)
                .child(AnyElement(base::MeasuredList(platform::ElementId(id_ + "-list"), list, std::move(render_item))))
                .child(ScrollbarLayer(platform::ElementId(id_ + "-scrollbar"), std::make_shared<base::ListState>(list),
                                      ScrollAxis::Vertical)
                           .into_element());
    // The content takes the height that header and footer leave; a zero minimum height lets it
    // become smaller than its rows, so the list scrolls.
    platform::Div content = styled::v_flex()
                                .id("content")
                                .flex_grow(1)
                                .flex_shrink(1)
                                .flex_basis(platform::px(0))
                                .min_h(platform::px(0))
                                .child(AnyElement(std::move(inner)));
    outer = std::move(outer).child(AnyElement(std::move(content)));

    if (footer_) {
        platform::Div footer = styled::h_flex().id("footer").gap(rems(0.5f));
        if (icon_collapsed) {
            footer.style().padding_top = rems(0.5f);
            footer.style().padding_right = rems(0.5f);
            footer.style().padding_left = rems(0.5f);
        } else {
            footer.style().padding_right = rems(0.75f);
            footer.style().padding_left = rems(0.75f);
        }
        footer.style().padding_bottom = rems(0.75f);
        outer = std::move(outer).child(std::move(footer).child(std::move(*footer_)));
    }

    if (collapsible_ == SidebarCollapsible::Never) return AnyElement(std::move(outer));

    if (!animatable) {
        // Without a pixel width there is no slide: the sidebar is either shown as it is or
        // replaced at once by an empty box of zero width.
        if (!hidden) return AnyElement(std::move(outer));
        return AnyElement(sidebar_wrapper(id_ + "-anim", end_edge).w(platform::px(0)));
    }

    auto& state = window.element_state<std::shared_ptr<SidebarWidthState>>(
        platform::ElementId(id_ + "-anim-w"), [&] {
            auto s = std::make_shared<SidebarWidthState>();
            // Both ends start at the target, so the first frame shows the sidebar at its resting
            // width without a slide.
            s->from = s->to = target;
            return s;
        });
    SidebarWidthState& st = *state;
    if (target != st.to) {
        // The previous target becomes the start: hiding a 255px sidebar gives 255 to 0, and
        // showing it again gives 0 to 255.
        st.from = st.to;
        st.to = target;
    }
    if (hidden) {
        // Content that is mounted has to stay until the slide ends. The hiding flag makes sure
        // that the frames drawn meanwhile don't each start another timer.
        if (st.started && !st.hiding) {
            st.hiding = true;
            ++st.generation;
            // A weak reference, so a waiting timer doesn't keep the state alive once the window
            // has dropped it.
            std::weak_ptr<SidebarWidthState> weak = state;
            const std::uint64_t generation = st.generation;
            const platform::WindowId window_id = window.id();
            app.spawn_after(animation, [weak, generation, window_id](platform::App& a) {
                   auto s = weak.lock();
                   // Ignores a timer that has been overtaken. If hiding sets the generation to 6,
                   // reopening makes it 7 and hiding again 8, so the first timer, holding 6, can't
                   // cut the second slide short.
                   if (!s || !s->hiding || s->generation != generation || s->to != 0) return;
                   // The next frame leaves the content out. Clearing hiding as well lets a later
                   // hide start a new timer, and the refresh is needed because nothing else asks
                   // for that frame.
                   s->started = false;
                   s->hiding = false;
                   refresh_window(a, window_id);
               }).detach();
        }
    } else {
        // Showing mounts the content in this same frame, so it is there while the wrapper widens.
        // Reopening in mid-slide also raises the generation, which voids the waiting timer.
        st.started = true;
        if (st.hiding) {
            st.hiding = false;
            ++st.generation;
        }
    }

    platform::Div wrapper = sidebar_wrapper(id_ + "-anim", end_edge);
    // Once a hide has finished, only the empty wrapper is left, and the items are no longer laid
    // out.
    if (st.started) wrapper = std::move(wrapper).child(AnyElement(std::move(outer)));
    // Until the first change there is nothing to animate, and an effect would
    // still ask for frames over its whole duration.
    if (st.from == st.to) return AnyElement(std::move(wrapper).w(platform::px(st.to)));
    auto effect = motion::EffectTransition::make(animation).width(st.from, st.to).ease(animation::ease_in_out_cubic);
    // A new pair of ends is a new animation.
    return motion::apply_effect(effect, std::move(wrapper),
                                platform::ElementId(fmt::format("{}-anim-{}-{}", id_, st.from, st.to)));
}

}  // namespace component
