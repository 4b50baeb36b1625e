/*
 * Shows a text as slides, one at a time, with chevrons and arrow keys to step through them. Two
 * previews take turns: a step swaps them, loads the new slide into the one now current and fades
 * it in while the other fades out. The counters transition_ and nav_transition_ are part of the
 * animation ids, so a change starts a new fade. Chevron clicks and arrow keys both go through
 * step(), which checks the range, to go_to_slide(), which does the swap.
 */
#include "presentation/preview_popout_view.hpp"

#include <utility>

#include "component/button.hpp"
#include "component/icon.hpp"
#include "component/theme/theme.hpp"
#include "motion/one_shot_animation.hpp"
#include "platform/app.hpp"
#include "platform/canvas.hpp"
#include "platform/div.hpp"
#include "platform/window.hpp"
#include "presentation/slides.hpp"
#include "globals/app_globals.hpp"

namespace quorvel {

namespace {

using platform::AnyElement;
using platform::px;

void set_opacity(platform::Div& d, float o) { d.style().opacity = o; }

// The pointer over the slides: it left the navigation zone.
platform::Div::Listener<platform::MouseMoveEvent> clear_nav_hovered(platform::WeakEntity<PreviewPopoutView> weak) {
    // With the view gone there is nothing to clear, so the result of the update is dropped.
    return [weak](const platform::MouseMoveEvent&, platform::Window&, platform::App& a) {
        (void)weak.update(a, [](PreviewPopoutView& v, PreviewPopoutView::Cx& vcx) { v.set_nav_hovered(false, vcx); });
    };
}

// Over the bottom edge of a slide that goes on below what is in view: the
// text fades into the background and three dots in the chevrons' colour say
// there is more (the wheel scrolls to it). Asked at paint time, after the
// slide was laid out in this frame, so the sign never lags a scroll.
AnyElement more_sign(std::shared_ptr<PreviewPort> preview, platform::Hsla background, platform::Hsla mark) {
    // The painter runs after this function has returned, so it shares ownership of the preview
    // instead of holding a reference.
    auto paint = [preview = std::move(preview), background, mark](platform::Bounds b, platform::Window& w,
                                                                 platform::App& app) {
        if (!preview->continues_below(app)) return;
        // The gradient starts from the background colour at zero alpha, so only the opacity
        // changes along it; it is full background from 75% of its length.
        platform::Hsla clear = background;
        clear.a = 0;
        w.paint_quad({b, platform::linear_gradient(180, {clear, 0}, {background, 0.75f}), {}, {}, {}});
        constexpr float dot = 6, gap = 8;
        // The row of dots is 3 * 6 + 2 * 8 = 34 wide, so in a strip 720 wide it starts at (720 -
        // 34) / 2 = 343. In a strip 64 high the dots start at 64 - 6 - 10 = 48, which leaves 10
        // below them.
        const float x = b.origin.x + (b.size.width - (3 * dot + 2 * gap)) / 2;
        const float y = b.origin.y + b.size.height - dot - 10;
        for (int i = 0; i < 3; ++i)
            w.paint_quad({{{x + static_cast<float>(i) * (dot + gap), y}, {dot, dot}}, mark, {}, {},
                          platform::Corners<float>::all(dot / 2)});
    };
    // A canvas has no content to give it a size, so it is stretched over the strip; the painter
    // places the dots by these bounds.
    auto full = [](platform::StyleRefinement& s) {
        s.width = platform::percent(100);
        s.height = platform::percent(100);
    };
    // Placed absolutely, the strip takes no room from the text and does not change the layout it
    // reports on.
    return AnyElement(platform::div()
                          .id("slide-more")
                          .absolute()
                          .inset(platform::auto_length(), px(0), px(0), px(0))
                          .h(px(64))
                          .child(AnyElement(platform::canvas(nullptr, std::move(paint)).style(full))));
}

}  // namespace

PreviewPopoutView PreviewPopoutView::make(std::string_view text, std::optional<Path> file_path, float font_size,
                                          const PreviewFactory& make_preview, platform::Window& window, Cx& cx) {
    window.set_title("Preview");
    PreviewPopoutView view;
    // At least one slide is needed: front() below and the lookup by slide_index_ later both read
    // without a check.
    view.slides_ = split_into_slides(text);
    view.file_path_ = std::move(file_path);
    view.font_size_ = font_size;
    platform::Hsla accent = accent_color();
    view.current_preview_ = make_preview(cx.app());
    view.current_preview_->update_content(view.slides_.front(), view.file_path_, font_size, accent, cx.app());
    // The second preview waits with the first slide until the first step swaps it in and loads the
    // slide stepped to.
    view.previous_preview_ = make_preview(cx.app());
    view.previous_preview_->update_content(view.slides_.front(), view.file_path_, font_size, accent, cx.app());
    // Focus is taken at once, so the keys work without a click first: handle_key() turns keys away
    // while the focus is outside the view.
    view.focus_handle_ = window.focus_handle();
    window.focus(view.focus_handle_);
    // The window's keys reach the view through an interceptor: it sees the
    // key names whatever the modifiers, before any binding.
    platform::WindowId window_id = window.id();
    auto weak = cx.weak_entity();
    // The interceptor is registered with the application, so keys of another window are turned
    // away by id. It returns true only when the view still exists and handle_key() used the key.
    view.keys_ = cx.app().intercept_keystrokes([weak, window_id](const platform::Keystroke& k, platform::Window& w) {
        if (w.id() != window_id) return false;
        auto handled = weak.update(w.app(), [&](PreviewPopoutView& v, Cx& vcx) { return v.handle_key(k, w, vcx); });
        return handled.ok() && *handled;
    });
    return view;
}

void PreviewPopoutView::show_in_current(Cx& cx) {
    // The accent colour is asked for again at each step, so a change of the system's colour shows
    // from the next slide on.
    current_preview_->update_content(slides_[slide_index_], file_path_, font_size_, accent_color(), cx.app());
    // The preview last showed another slide, maybe scrolled down: this one opens at its top.
    current_preview_->scroll(PreviewPort::Scroll::Top, cx.app());
}

// Expects an index within slides_, as step() ensures. The swap comes before the update: the
// preview that was current must keep its old text while it fades out, and the other one receives
// the new slide.
void PreviewPopoutView::go_to_slide(std::size_t index, Cx& cx) {
    std::swap(current_preview_, previous_preview_);
    slide_index_ = index;
    // The new count gives both layers new animation ids in slide_layer(), so the fades start over
    // even if the last pair is still running.
    ++transition_;
    previous_fading_ = true;
    show_in_current(cx);
    cx.app()
        .spawn_after(slide_out_duration,
                     [weak = cx.weak_entity(), change = transition_](platform::App& app) {
                         (void)weak.update(app, [&](PreviewPopoutView& v, Cx& vcx) {
                             // Quick steps leave several timers pending. If the first captured 1
                             // and a second step has since made the count 2, the first stops here
                             // and cannot cut the second fade-out short.
                             if (v.transition_ != change) return;
                             v.previous_fading_ = false;
                             vcx.notify();
                         });
                     })
        .detach();
    cx.notify();
}

// True means the key is used up. Left and right return true at the first and last slide as well,
// where step() does nothing, and Escape does so even when no close callback is set, so none of
// them goes on to a binding.
bool PreviewPopoutView::handle_key(const platform::Keystroke& keystroke, platform::Window& window, Cx& cx) {
    if (!focus_handle_.contains_focused(window)) return false;
    if (keystroke.key == "left" || keystroke.key == "right") {
        step(keystroke.key == "left" ? -1 : 1, cx);
        return true;
    }
    if (keystroke.key == "escape") {
        // Full screen is left first; a window again closes.
        if (window.is_fullscreen()) window.toggle_fullscreen();
        else if (on_close_) on_close_(cx.app());
        return true;
    }
    return false;
}

// Only the sign of `by` counts, and a step past either end is ignored rather than wrapped. With 3
// slides and index 2, a step forward tests 2 + 1 < 3, which is false, and the slide stays.
void PreviewPopoutView::step(int by, Cx& cx) {
    if (by < 0 && slide_index_ > 0) go_to_slide(slide_index_ - 1, cx);
    if (by > 0 && slide_index_ + 1 < slides_.size()) go_to_slide(slide_index_ + 1, cx);
}

void PreviewPopoutView::set_nav_hovered(bool hovered, Cx& cx) {
    // Mouse moves come in a stream. Without this return each one would raise nav_transition_ and
    // start the fade again.
    if (hovered == nav_hovered_) return;
    nav_hovered_ = hovered;
    ++nav_transition_;
    cx.notify();
}

AnyElement PreviewPopoutView::slide_layer(const std::shared_ptr<PreviewPort>& preview, bool current,
                                         platform::Window& window, Cx& cx) {
    platform::App& app = cx.app();
    auto weak = cx.weak_entity();
    // The zero minimum height lets the slide become shorter than its text, so that a long text
    // does not stretch the column.
    auto slide = platform::div().flex_col().flex_grow(1).min_h(px(0));
    // Faded out, the slide that left is not drawn: its text would still take
    // part in the window's selection, and a drag past the end of the slide
    // shown would reach it and copy text nobody sees.
    if (current || previous_fading_) slide = std::move(slide).child(preview->render(window, app));
    if (current) {
        const component::Theme& theme = component::Theme::global(app);
        slide = std::move(slide).child(more_sign(preview, theme.colors.background, theme.colors.muted_foreground));
    }
    // The column is at most 720 wide and is centred by the layer around it. An empty block that
    // may not shrink holds the top quarter of the height, and the slide grows into the rest.
    auto column = platform::div()
                      .flex_col()
                      .size_full()
                      .max_w(px(720))
                      .child(AnyElement(platform::div().w(platform::percent(100)).h(platform::percent(25)).flex_shrink(0)))
                      .child(AnyElement(std::move(slide)));
    auto layer = platform::div()
                     .id(current ? "slide-current" : "slide-previous")
                     .absolute()
                     .inset(px(0), px(0), px(0), px(0))
                     .flex_row()
                     .justify(platform::Justify::center)
                     .child(AnyElement(std::move(column)));
    OneShotCurve always{linear_ease, true};
    if (current) {
        // The slide shown takes the pointer: the faded-out one under it keeps
        // its text in place and would otherwise take every press and drag,
        // selecting text nobody sees. Covering the whole area, the layer also
        // answers for it that the pointer left the navigation zone.
        layer = std::move(layer).block_mouse().on_mouse_move(clear_nav_hovered(weak));
        return animate_once(platform::ElementId("slide-in", transition_), slide_in_duration, std::move(layer),
                            [](platform::Div& d, float p) { set_opacity(d, p); }, always);
    }
    // The mirror of the fade above: at p = 0.25 the incoming slide has opacity 0.25, and at the
    // same point of its own duration the outgoing one has 1 - 0.25 = 0.75.
    return animate_once(platform::ElementId("slide-out", transition_), slide_out_duration, std::move(layer),
                        [](platform::Div& d, float p) { set_opacity(d, 1 - p); }, always);
}

AnyElement PreviewPopoutView::navigation(platform::Window&, Cx& cx) {
    const component::Theme& theme = component::Theme::global(cx.app());
    auto weak = cx.weak_entity();
    // The click handlers hold the view weakly, so a click that comes after it is gone does
    // nothing.
    auto step_by = [weak](int by) {
        return [weak, by](const platform::ClickEvent&, platform::Window&, platform::App& app) {
            (void)weak.update(app, [&](PreviewPopoutView& v, Cx& vcx) { v.step(by, vcx); });
        };
    };
    auto chevron = [&](const char* id, const char* icon, bool disabled, int by) {
        return component::Button(id)
            .icon(component::Icon().source(component::IconSource::Path(icon)).color(theme.colors.muted_foreground))
            .variant(component::ButtonVariant::Ghost())
            .disabled(disabled)
            .on_click(step_by(by))
            .into_element();
    };
    // The chevrons are disabled by the same limits that step() keeps. With 3 slides and index 2, 2
    // + 1 >= 3 disables the next one.
    auto row = platform::div()
                   .id("nav-row")
                   .flex_row()
                   .items(platform::Align::center)
                   .justify(platform::Justify::center)
                   .gap(px(8))
                   .child(chevron("prev-page", "icons/chevron-left.svg", slide_index_ == 0, -1))
                   .child(chevron("next-page", "icons/chevron-right.svg", slide_index_ + 1 >= slides_.size(), 1));
    // One animation serves both directions: `in` is fixed when the row is built, and leaving plays
    // 1 - p. With animations off the opacity jumps between 1 and 0. Either way the row stays in
    // the layout while invisible, so the zone keeps its height.
    AnyElement faded;
    if (in_memory_settings(cx.app()).animations) {
        bool in = nav_hovered_;
        faded = animate_once(platform::ElementId("nav-fade", nav_transition_), nav_fade_duration, std::move(row),
                             [in](platform::Div& d, float p) { set_opacity(d, in ? p : 1 - p); },
                             OneShotCurve{standard_ease, false});
    } else {
        faded = AnyElement(std::move(row).opacity(nav_hovered_ ? 1 : 0));
    }
    // The zone spans the full width, and its padding of 40 above and below enlarges the area that
    // brings the chevrons up. It only ever sets the hover; clearing it is left to the handlers on
    // the slides.
    auto zone = platform::div()
                    .id("nav-zone")
                    .w(platform::percent(100))
                    .flex_shrink(0)
                    .flex_row()
                    .justify(platform::Justify::center)
                    .on_mouse_move([weak](const platform::MouseMoveEvent&, platform::Window&, platform::App& app) {
                        (void)weak.update(app, [](PreviewPopoutView& v, Cx& vcx) { v.set_nav_hovered(true, vcx); });
                    })
                    .child(std::move(faded));
    zone.style().padding_top = px(40);
    zone.style().padding_bottom = px(40);
    return AnyElement(std::move(zone));
}

AnyElement PreviewPopoutView::render(platform::Window& window, Cx& cx) {
    platform::App& app = cx.app();
    auto weak = cx.weak_entity();
    // The previous layer is added first, so the current one lies over it and fades in on top.
    auto area = platform::div()
                    .id("slide-area")
                    .flex_grow(1)
                    .min_h(px(0))
                    .w(platform::percent(100))
                    .on_mouse_move(clear_nav_hovered(weak))
                    .child(slide_layer(previous_preview_, false, window, cx))
                    .child(slide_layer(current_preview_, true, window, cx));
    // track_focus ties this tree to the handle that handle_key() asks about. The navigation zone
    // does not shrink, so the slide area takes whatever height is left above it.
    return AnyElement(platform::div()
                          .id("preview-popout")
                          .flex_col()
                          .size_full()
                          .track_focus(focus_handle_)
                          .bg(component::Theme::global(app).colors.background)
                          .child(AnyElement(std::move(area)))
                          .child(navigation(window, cx)));
}

}  // namespace quorvel
