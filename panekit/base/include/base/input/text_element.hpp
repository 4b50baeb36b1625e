#pragma once
// The element that lays out and paints one text input: a single-line field, a
// text area or a code editor. Prepaint turns the input state and its display
// map into shaped visible lines, gutter content, cursors and highlight paths
// (`PrepaintState`); paint draws them and stores the frame (`LastLayout`,
// bounds, scroll values) back into the state.
//
// The layout and paint bodies are plain functions over the editing core and
// the view state (`prepaint_text`, `paint_text`), so they run the same under
// the headless window; `TextElement<M>` binds them to an input entity.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/input/input_core.hpp"
#include "base/input/last_layout.hpp"
#include "base/input/text_view.hpp"
#include "platform/element.hpp"
#include "platform/events.hpp"
#include "platform/scene.hpp"
#include "platform/window.hpp"

namespace input {

struct CursorLayout {
    platform::Bounds bounds;
    bool is_active = false;
};

struct FoldIconLayout {
    std::size_t line = 0;
    bool folded = false;
    platform::AnyElement element;
};

struct GutterMarkerLayout {
    std::size_t line = 0;
    platform::AnyElement element;
};

struct SearchMatchPath {
    platform::PathPrimitive path;
    bool is_current = false;
};

struct ColorSwatchPath {
    platform::PathPrimitive path;
    platform::Hsla color;
};

struct PrepaintState {
    std::optional<std::size_t> current_row;
    LastLayout last_layout;
    std::vector<CursorLayout> cursors;
    std::vector<platform::PathPrimitive> selection_paths;
    std::vector<SearchMatchPath> search_match_paths;
    std::vector<ColorSwatchPath> color_swatch_paths;
    std::vector<FoldIconLayout> fold_icons;
    platform::HitboxId gutter_hitbox = 0;
    std::vector<GutterMarkerLayout> gutter_markers;
    std::vector<platform::AnyElement> inline_widgets;
    std::vector<platform::ShapedLine> ghost_lines;
    // One entry per visible line: the number, then an empty line per continuation row.
    std::optional<std::vector<std::vector<platform::ShapedLine>>> line_numbers;
    std::optional<platform::PathPrimitive> hover_symbol_path;
    std::optional<platform::PathPrimitive> indent_guides;
    std::optional<platform::HitboxId> hover_definition_hitbox;
    std::optional<platform::ShapedLine> ghost_first_line;
    platform::Size scroll_size;
    platform::Point scroll_offset;
    // The vertical offset the visible lines were chosen by; the cursor's
    // follow may move `scroll_offset` past them.
    std::optional<float> lines_scroll_y;
    platform::Bounds text_origin_bounds;
    float ghost_height = 0;

    // The cursors with the vertical scroll offset added.
    std::vector<CursorLayout> cursor_infos_with_scroll() const;
};

// Where a frame's cursors go and how they look: all a later frame needs to
// paint them again on their own.
struct CursorPaint {
    std::vector<CursorLayout> cursors;  // with the scroll offset
    platform::Hsla color;
    bool shown = false;  // focused, enabled, in the active window
};

// The cursors' quads while `blink_visible`, the active one a step further on
// its glide to its place (`view.smoothed_cursor`); true while the glide goes on.
bool paint_cursor_quads(TextViewState& view, const CursorPaint& paint, bool blink_visible,
                        std::vector<platform::Primitive>& out);

// What the element knows of its input beyond the core and the view state.
struct TextFrameInputs {
    FieldKind kind = FieldKind::SingleLine;
    std::string placeholder;
    bool focused = false;         // the input's focus handle is the window's focused one
    bool blink_visible = true;    // visible or paused
    // Hands this frame's cursor quads to the window as a live part, so that a
    // blink or a step of the glide repaints only them. Unset, the quads are
    // part of the frame and a glide asks for whole frames.
    std::function<void(const CursorPaint&, std::vector<platform::Primitive> quads, bool gliding, platform::Window&)>
        hand_over_cursors;
    // A chevron click: toggle the fold of a buffer line (then notify).
    std::function<void(std::size_t line, platform::Window&, platform::App&)> toggle_fold;
};

PrepaintState prepaint_text(InputCore& core, TextViewState& view, const TextFrameInputs& in, platform::Bounds bounds,
                            platform::Window& window, platform::App& app);

struct PaintOutcome {
    bool notify = false;         // the frame changed: dependents re-render
    bool request_frame = false;  // an animation runs
};

// Draws the frame and stores it into the view state.
PaintOutcome paint_text(InputCore& core, TextViewState& view, const TextFrameInputs& in, platform::Bounds bounds,
                        PrepaintState& prepaint, platform::Window& window, platform::App& app);

// Request layout by mode: one line high for a single-line field, else the
// whole parent with a minimum of the auto-grow rows.
platform::Style text_element_style(FieldKind kind, const LayoutMode& mode, float line_height);

// Binds the layout and paint to an input entity. `State` is an
// `InputBaseState<M>`: it gives `core_mut()`, `view`, `focus_handle`,
// `blink_cursor` and `placeholder`; a state that has `on_window_mouse_up` or
// `on_window_drag` receives the window-level mouse events of the frame.
template <class State>
class TextElement final : public platform::Element {
public:
    TextElement(platform::Entity<State> state, std::string placeholder)
        : state_(std::move(state)), placeholder_(std::move(placeholder)) {}

    platform::LayoutId request_layout(platform::Window& window, platform::App& app) override {
        const State& s = state_.read(app);
        window.record_view(state_.id());  // a notify of the input redraws it
        return window.request_layout(
            text_element_style(State::mode_kind, s.view.mode, window.text_style().line_height_px()), {});
    }

    void prepaint(platform::Bounds bounds, platform::Window& window, platform::App& app) override {
        state_.update(app, [&](State& s, typename State::Cx&) {
            inputs_ = frame_inputs(s, window, app);
            prepaint_ = prepaint_text(s.core_mut(), s.view, inputs_, bounds, window, app);
        });
    }

    void paint(platform::Bounds bounds, platform::Window& window, platform::App& app) override {
        if (!prepaint_) return;
        auto handler = make_handler(app);
        const auto& focus = state_.read(app).focus_handle;
        window.handle_input(focus, std::move(handler));
        PaintOutcome out = state_.update(app, [&](State& s, typename State::Cx& cx) {
            PaintOutcome o = paint_text(s.core_mut(), s.view, inputs_, bounds, *prepaint_, window, app);
            if (o.notify) cx.notify();
            return o;
        });
        if (out.request_frame) window.request_animation_frame();
        install_mouse_listeners(window);
        prepaint_.reset();
    }

private:
    TextFrameInputs frame_inputs(const State& s, platform::Window& window, platform::App& app) {
        TextFrameInputs in;
        in.kind = State::mode_kind;
        in.placeholder = placeholder_;
        in.focused = s.focus_handle.is_focused(window);
        const auto& blink = s.blink_cursor.read(app);
        in.blink_visible = blink.visible() || blink.paused();
        auto weak = state_.downgrade();
        // Blink and glide frames paint only the cursors, reading the blink
        // and the glide's place from the state as they are then.
        in.hand_over_cursors = [weak, blink_id = s.blink_cursor.id()](const CursorPaint& paint,
                                                                       std::vector<platform::Primitive> quads,
                                                                       bool gliding, platform::Window& w) {
            auto repaint = [weak, paint](platform::Window&, platform::App& a, std::vector<platform::Primitive>& out) {
                bool more = false;
                (void)weak.update(a, [&](State& st, typename State::Cx&) {
                    const auto& b = st.blink_cursor.read(a);
                    more = paint_cursor_quads(st.view, paint, b.visible() || b.paused(), out);
                });
                return more;
            };
            w.paint_live(std::move(quads), std::move(repaint), {blink_id}, gliding);
        };
        in.toggle_fold = [weak](std::size_t line, platform::Window&, platform::App& a) {
            (void)weak.update(a, [&](State& st, typename State::Cx& cx) {
                st.view.map().toggle_fold(line);
                cx.notify();
            });
        };
        return in;
    }
    std::shared_ptr<platform::InputHandler> make_handler(platform::App& app) {
        return std::make_shared<typename State::Handler>(app, state_);
    }
    void install_mouse_listeners(platform::Window& window) {
        auto weak = state_.downgrade();
        window.on_mouse_event<platform::MouseUpEvent>(
            [weak](const platform::MouseUpEvent& e, platform::DispatchPhase phase, platform::Window& w,
                   platform::App& a) {
                if (phase != platform::DispatchPhase::bubble) return;
                (void)weak.update(a, [&](State& st, typename State::Cx& cx) {
                    if constexpr (requires { st.on_window_mouse_up(e, w, cx); }) st.on_window_mouse_up(e, w, cx);
                });
            });
        window.on_mouse_event<platform::MouseMoveEvent>(
            [weak](const platform::MouseMoveEvent& e, platform::DispatchPhase phase, platform::Window& w,
                   platform::App& a) {
                if (phase != platform::DispatchPhase::bubble || e.pressed_button != platform::MouseButton::left)
                    return;
                (void)weak.update(a, [&](State& st, typename State::Cx& cx) {
                    if constexpr (requires { st.on_window_drag(e, w, cx); }) st.on_window_drag(e, w, cx);
                });
            });
    }

    platform::Entity<State> state_;
    std::string placeholder_;
    TextFrameInputs inputs_;
    std::optional<PrepaintState> prepaint_;
};

template <class State>
TextElement<State> text_element(platform::Entity<State> state, std::string placeholder) {
    return TextElement<State>(std::move(state), std::move(placeholder));
}

}  // namespace input
