/*
 * Draws the framed text field around a TextInputState and keeps that state in step with the
 * options set on the Input. A render first reports focus to the Root, then pushes the options into
 * the state, builds the overlays and copies out what the frame has to show. From that copy it
 * assembles the frame: prefix, text, suffix area and popovers. The push has to come before the
 * reading, or the frame would show the options of the render before. Accessibility and suffix
 * button callbacks later change the same state through handles they hold.
 */
#include "component/input/input.hpp"

#include <fmt/format.h>

#include "base/button_elements.hpp"
#include "base/input/actions.hpp"
#include "base/input/native_content_type.hpp"
#include "component/button.hpp"
#include "component/highlighter/app_scheduler.hpp"
#include "component/highlighter/highlight_theme.hpp"
#include "component/highlighter/input_adapter.hpp"
#include "component/icon.hpp"
#include "component/input/editor_style.hpp"
#include "component/input/input_menu.hpp"
#include "component/input/overlay.hpp"
#include "component/progress.hpp"
#include "component/root.hpp"
#include "component/styled.hpp"
#include "component/theme/color.hpp"
#include "component/theme/theme.hpp"

namespace component {

using platform::App;
using platform::Hsla;
using platform::Window;

// Returns background and text colour, in that order. Disabled is tested before dark mode, so a
// disabled field looks up the same mix in both modes.
std::pair<Hsla, Hsla> input_style(bool disabled, const App& app) {
    const Theme& theme = Theme::global(app);
    const auto& c = theme.colors;
    Hsla background;
    if (disabled) background = theme::mix_oklab(c.input_border, theme.transparent, 0.8f);
    else if (theme.mode == ThemeMode::dark) background = theme::mix_oklab(c.input_border, theme.transparent, 0.3f);
    else background = c.background;
    return {background, disabled ? c.muted_foreground : c.foreground};
}

// Runs on each render, so an unfocused field reports input_blurred every time and not just when
// focus leaves. The result of the Root update is dropped, and the focus answer is returned either
// way.
bool sync_focused_input_registry(const TextInputState& state, Window& window, App& app) {
    AnyInputState any = state.any();
    bool focused = state.focus_handle(app).is_focused(window);
    (void)Root::try_update(window, app, [&](Root& root, Window&, Root::Context& cx) {
        if (focused) root.input_focused(any, cx);
        else root.input_blurred(any, cx);
    });
    return focused;
}

void sync_native_content_type(Window& window, ContentType content_type, bool enabled) {
    if (!enabled) return;
    // A type without a token, such as Plain, still makes this call and passes an empty optional.
    input::set_text_content_type(window, content_type_token(content_type));
}

namespace {

// Paddings and gap are in pixels, while the height is in rems.
struct SizeMetrics {
    float padding_x, padding_y;
    float height_rem;
    float gap;
};

// Medium means 10 px at the sides, 8 px above and below, a height of 2 rems (32 px at a rem of 16)
// and a gap of 6 px. Custom has fixed metrics as well; its pixel value affects only the text size.
SizeMetrics metrics_of(ComponentSize size) {
    switch (size.kind) {
        case ComponentSize::Kind::Custom: return {8, 2, 1.5f, 6};
        case ComponentSize::Kind::XSmall: return {4, 0, 1.25f, 6};
        case ComponentSize::Kind::Small: return {8, 2, 1.5f, 4};
        case ComponentSize::Kind::Medium: return {10, 8, 2.0f, 6};
        case ComponentSize::Kind::Large: return {12, 10, 2.75f, 8};
    }
    // Same values as Medium, for a kind outside the cases.
    return {10, 8, 2.0f, 6};
}

// A Custom size of 20 gives text of 17.5 px. Small and Medium share the default of 0.875 rem,
// which is 14 px at a rem of 16.
float text_size_of(ComponentSize size, float rem) {
    switch (size.kind) {
        case ComponentSize::Kind::Custom: return size.pixels * 0.875f;
        case ComponentSize::Kind::XSmall: return 0.75f * rem;
        case ComponentSize::Kind::Large: return rem;
        default: return 0.875f * rem;
    }
}

// The presentation pushes of one render; answers whether anything the state
// shows changed (the state was notified then).
template <class S>
void push_presentation(S& s, typename S::Cx& cx, const Input& input, bool disabled, bool read_only,
                       std::uint8_t align, ComponentSize size, std::shared_ptr<input::RightClickHandler> hook) {
    (void)input;
    App& app = cx.app();
    if constexpr (S::is_editor_mode) {
        auto* ce = s.view.mode.code_editor();
        // Only an editor without a factory gets the app's, so one chosen by the program stays in
        // place.
        if (ce && !ce->highlighter_factory) s.ensure_highlighter_factory(app_input_highlighter_factory(app));
        if (ce && ce->highlighter->has_value()) {
            // The fold node types are handed over on every render, so a change to them reaches a
            // highlighter that already exists. The pointer may still be null inside the callback.
            ce->highlighter->with([&](input::InputHighlighter* h) {
                if (h) h->set_fold_node_types(s.fold_node_types);
            });
        }
    }
    // The old style goes in as the previous one, so that its fold builder and resolver can be
    // reused.
    s.view.editor_style = themed_editor_style(s.view.editor_style, app);
    // A multi-line field has its padding inside the text view, whereas a single-line field gets it
    // from the frame in Input::render. Setting both would indent the text twice.
    if constexpr (S::mode_kind != input::FieldKind::SingleLine) {
        SizeMetrics m = metrics_of(size);
        s.view.padding = input::TextPadding{m.padding_y, m.padding_x, m.padding_y, m.padding_x};
    } else {
        s.view.padding = input::TextPadding{};
    }
    input::InputCore& core = s.configure();
    // Set only when a value really differs. This runs within a render, and notifying each time
    // would mark the state as changed on every frame.
    bool changed = false;
    if (core.disabled != disabled) {
        core.disabled = disabled;
        changed = true;
    }
    if (core.read_only != read_only) {
        core.read_only = read_only;
        // Replacing makes no sense in read-only text. Leaving read-only later does not switch
        // replace mode back on.
        if (read_only) s.search.replace_mode = false;
        changed = true;
    }
    if (s.view.text_align != align) {
        s.view.text_align = align;
        changed = true;
    }
    // The hook is a new object on each render, so swapping it is not counted as a change.
    s.right_click_handler = std::move(hook);
    if (changed) cx.notify();
}

// Encodes the alignment as 0 for left or unset, 1 for centre and 2 for right, the form in which
// the state's view stores it.
std::uint8_t align_of(const platform::StyleRefinement& style) {
    if (!style.text.text_align) return 0;
    switch (*style.text.text_align) {
        case platform::TextAlign::center: return 1;
        case platform::TextAlign::right: return 2;
        default: return 0;
    }
}

// "toggle-mask" and "clean": extra-small text buttons, out of the tab order.
platform::AnyElement suffix_button(const char* id, IconName icon, std::function<void(Window&, App&)> on_click) {
    return Button(id)
        .icon(Icon::build(icon))
        .variant(ButtonVariant::Text())
        .size(ComponentSize::XSmall())
        .tab_stop(false)
        .on_click([f = std::move(on_click)](const platform::ClickEvent&, Window& w, App& a) { f(w, a); })
        .into_element();
}

}  // namespace

// Replaces the whole text with a value sent by assistive technology, and ignores values that are
// not strings. Input::render attaches it only while the field is neither disabled nor read-only.
void Input::handle_accessibility_set_value(const TextInputState& state, const platform::AccessibilityValue& value,
                                           Window&, App& app) {
    const auto* text = std::get_if<std::string>(&value);
    if (!text) return;
    state.visit([&](const auto& entity) {
        entity.update(app, [&](auto& s, auto& cx) {
            s.edit(cx, [&](input::InputCore& c) {
                c.replace_text(*text);
                // Reduces the selections to the active one, then turns that into a cursor at the
                // end, keeping its id. The length is read after the replacement, so setting
                // "hello" puts the cursor at 5.
                c.selections.keep_active();
                c.selections.active_mut() = input::Selection::cursor(c.selections.active().id, c.text.len());
            });
            // The old offset may lie past the end of a shorter text. The pending scroll is
            // overwritten too, so that an earlier request cannot move the view away again.
            s.view.scroll_handle.set_offset({0, 0});
            s.view.pending_scroll = input::ScrollOffset{0, 0};
            cx.notify();
        });
    });
}

// Consumes the Input: prefix_ and suffix_ are moved into the element tree, so one value can be
// rendered once.
platform::AnyElement Input::render(Window& window, App& app) && {
    const Theme& theme = Theme::global(app);
    const float rem = window.rem_size();
    const bool multi_line = state_.is_multi_line();
    const bool code_editor = state_.is_code_editor();

    bool focused = sync_focused_input_registry(state_, window, app);

    // Captures the menu builder itself and not this Input, because the state keeps the hook after
    // the Input is gone. The pointer passed on is null when no menu was set.
    auto menu_hook = std::make_shared<input::RightClickHandler>(
        [builder = context_menu_](const input::RightClickMenuRequest& request, Window& w, App& a) {
            show_input_menu(request, builder.get(), w, a);
        });
    std::uint8_t align = align_of(style_);
    state_.visit([&](const auto& entity) {
        entity.update(app, [&](auto& s, auto& cx) {
            push_presentation(s, cx, *this, disabled_, read_only_, align, size_, menu_hook);
        });
    });

    InputOverlays overlays = render_overlays(state_, window, app);

    // What the frame shows of the state.
    struct Shown {
        std::string placeholder;
        std::optional<std::string> mask_placeholder;
        bool loading = false, masked = false, empty = true;
        std::optional<std::string> value;
    } shown;
    // The whole text is copied only when accessibility is being recorded, which spares that work
    // on other frames.
    const bool recording = platform::records_accessibility(window, app);
    state_.visit([&](const auto& entity) {
        const auto& s = entity.read(app);
        shown.placeholder = s.placeholder;
        shown.mask_placeholder = s.core().mask_pattern.placeholder();
        shown.loading = s.loading;
        shown.masked = s.core().masked;
        shown.empty = s.core().text.empty();
        // Masked text and password types never reach the snapshot, so no accessibility value is
        // set for them.
        if (recording && !shown.masked && !is_secret(content_type_)) shown.value = s.core().text.to_string();
    });

    std::string role;
    // An explicit role wins, then multi-line, then the content type. For NoRole the text worked
    // out here goes unused, as the next step replaces it with none.
    if (role_.kind == input::RoleOverride::Kind::Role) role = role_.role;
    else if (multi_line) role = "multi-line-text-input";
    else role = content_type_role(content_type_);
    input::RoleOverride frame_role =
        role_.kind == input::RoleOverride::Kind::NoRole ? input::RoleOverride::none() : input::RoleOverride::set(role);

    // A read-only field passes false, which makes the call return without touching the window's
    // content type.
    if (focused && !disabled_) sync_native_content_type(window, content_type_, !read_only_);

    const std::string id_text = std::to_string(state_.entity_id().value);
    // The frame's handle is stored in the window under the entity's id, so later renders get the
    // same one. It is not a tab stop, which leaves tabbing to the text and the other controls
    // inside.
    platform::FocusHandle& frame_focus = window.element_state_at<platform::FocusHandle>(
        "input-frame-focus/" + id_text, [&] {
            platform::FocusHandle h = window.focus_handle();
            h.tab_stop(false);
            return h;
        });
    // Focus on something inside the frame, such as a control in the suffix, also counts as focus
    // on the field.
    const bool frame_focused = !disabled_ && (focused || frame_focus.contains_focused(window));

    Hsla background = input_style(disabled_, app).first;
    // A code editor takes the background that push_presentation has just stored, since the
    // highlight theme may supply it.
    if (code_editor) {
        state_.visit([&](const auto& entity) { background = entity.read(app).view.editor_style.background; });
    }
    if (disabled_) background = background.opacity(0.5f);

    // The button is offered only when there is text that the user may clear, and it gives way to
    // the spinner while loading.
    const bool show_clean = cleanable_ && !disabled_ && !read_only_ && !shown.loading && !shown.empty && !multi_line;

    // A placeholder serves as the label unless it merely repeats the mask's own. "Phone" beside a
    // mask placeholder of "(___)" becomes the label; if both are "(___)", there is none.
    std::optional<std::string> label;
    if (accessibility_label_) label = *accessibility_label_;
    else if (!shown.placeholder.empty() && (!shown.mask_placeholder || *shown.mask_placeholder != shown.placeholder))
        label = shown.placeholder;

    // The entity id makes the default element id stable between renders and different for each
    // state.
    platform::ElementId frame_id =
        id_ ? *id_ : platform::ElementId("input", static_cast<std::size_t>(state_.entity_id().value));

    input::InputBase base(frame_id);
    base = std::move(base)
               .focused(frame_focused)
               .disabled(disabled_)
               .track_focus(frame_focus)
               .styles(appearance_, bordered_, focus_bordered_, app)
               .role(frame_role);
    if (label) base = std::move(base).accessibility_label(*label);
    if (!shown.placeholder.empty()) base = std::move(base).accessibility_placeholder(shown.placeholder);
    if (shown.value) base = std::move(base).accessibility_value(*shown.value);
    // Without this handler, assistive technology has no way through the frame to change a field
    // that is disabled or read-only.
    if (!disabled_ && !read_only_) {
        base = std::move(base).on_accessibility_set_value(
            [state = state_](const platform::AccessibilityValue& v, Window& w, App& a) {
                Input::handle_accessibility_set_value(state, v, w, a);
            });
    }

    const SizeMetrics m = metrics_of(size_);
    const bool has_suffix = suffix_.has_value() || shown.loading || mask_toggle_ || show_clean;
    platform::StyleRefinement frame;
    frame.display = platform::Display::flex;
    frame.flex_direction = platform::FlexDirection::row;
    frame.align_items = platform::Align::center;
    frame.text.font_size = text_size_of(size_, rem);
    frame.text.line_height = platform::LineHeight{1.25f * rem, false};
    frame.width = platform::percent(100);
    // Only a multi-line field uses height_; a single-line field has the fixed height of its size.
    frame.height = multi_line ? height_ : platform::rems(m.height_rem);
    frame.gap_x = frame.gap_y = platform::px(m.gap);
    if (!multi_line) {
        frame.padding_top = frame.padding_bottom = platform::px(m.padding_y);
        frame.padding_left = frame.padding_right = platform::px(m.padding_x);
    }
    // Matters for multi-line fields, whose frame has no padding otherwise. For a single line it
    // repeats the value already set.
    if (has_suffix) frame.padding_right = platform::px(m.padding_x);
    if (appearance_) {
        frame.background = platform::Background(background);
        frame.corner_radii = platform::Corners<float>::all(theme.radius);
        if (bordered_) {
            frame.border_top = frame.border_right = frame.border_bottom = frame.border_left = 1.0f;
            frame.border_color = theme.colors.input_border;
        }
    }
    // Merged after the defaults, so the caller's style can override size, padding, border and
    // background.
    frame.refine(style_);
    base = std::move(base).style([&](platform::StyleRefinement& s) { s.refine(frame); });

    if (prefix_) {
        platform::Div holder = platform::div().child(std::move(*prefix_));
        if (disabled_) holder = std::move(holder).opacity(0.5f);
        base = std::move(base).child(platform::AnyElement(std::move(holder)));
    }
    if (!multi_line) {
        base = std::move(base).child(state_.into_any_element());
    } else {
        // The search panel, if there is one, sits above the text. With a basis of 0 and a grow
        // factor of 1, the text takes the height that is left, whatever the length of its content.
        platform::Div column = platform::div().flex_col().size_full();
        if (overlays.search_panel) column = std::move(column).child(std::move(*overlays.search_panel));
        column = std::move(column).child(platform::div()
                                             .flex_grow(1)
                                             .flex_shrink(1)
                                             .flex_basis(platform::px(0))
                                             .w(platform::percent(100))
                                             .child(state_.into_any_element()));
        base = std::move(base).child(platform::AnyElement(std::move(column)));
    }
    // The order within the area is spinner, mask toggle, clear button and then the caller's own
    // suffix.
    if (has_suffix) {
        platform::Div area = platform::div()
                                 .id("suffix")
                                 .flex_row()
                                 .items(platform::Align::center)
                                 .gap(platform::px(m.gap))
                                 .cursor(platform::CursorStyle::arrow);
        if (disabled_) area = std::move(area).opacity(0.5f);
        if (shown.loading) {
            area = std::move(area).child(
                Spinner().icon(Icon::build(IconName::Loader).color(theme.colors.muted_foreground))
                    .speed(std::chrono::milliseconds(800))
                    .into_element());
        }
        if (mask_toggle_) {
            // The callback runs after this Input is gone, so it holds its own copy of the state
            // handle.
            TextInputState state = state_;
            // The icon shows what a click will do: an open eye while the text is masked.
            area = std::move(area).child(suffix_button(
                "toggle-mask", shown.masked ? IconName::Eye : IconName::EyeOff,
                [state](Window&, App& a) {
                    state.visit([&](const auto& entity) {
                        entity.update(a, [](auto& s, auto& cx) {
                            // Flips the value found at the time of the click, not the one copied
                            // for this frame, which may be out of date.
                            s.configure().masked = !s.core().masked;
                            cx.notify();
                        });
                    });
                }));
        }
        if (show_clean) {
            TextInputState state = state_;
            area = std::move(area).child(suffix_button(
                "clean", IconName::Close,
                [state](Window& w, App& a) {
                    state.visit([&](const auto& entity) {
                        entity.update(a, [&](auto& s, auto& cx) {
                            s.edit(cx, [](input::InputCore& c) { c.clean(); });
                            cx.notify();
                        });
                    });
                    // Clicking the button should not end typing, so focus goes to the text once
                    // the update is done.
                    w.focus(state.focus_handle(a));
                }));
        }
        if (suffix_) area = std::move(area).child(std::move(*suffix_));
        base = std::move(base).child(platform::AnyElement(std::move(area)));
    }
    // Added last, so popovers come after the text and the suffix area in child order.
    for (auto& o : overlays.popovers) base = std::move(base).child(std::move(o));

    platform::Div div = std::move(base).into_div();
    // The ring needs a visible, bordered frame that has focus and has not opted out, as Editor
    // does with focus_bordered(false).
    if (appearance_ && frame_focused && bordered_ && focus_bordered_)
        div = ThemeStyled::focus_ring_style(std::move(div), window, app);
    return platform::AnyElement(std::move(div));
}

}  // namespace component
