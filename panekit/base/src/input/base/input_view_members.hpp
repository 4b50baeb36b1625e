#pragma once
// The input view: the root element of every text input with its key context,
// action and pointer listeners, and the pointer handling of the state. Each
// mode is built in its own input_view_<mode>.cpp: one mode's listeners are a
// lot of code, and three in one unit made the slowest compile of the kit.
#include <cmath>
#include <type_traits>

#include "base/actions.hpp"
#include "base/global_state.hpp"
#include "base/input/actions.hpp"
#include "base/input/editor/editor_commands.hpp"
#include "base/input/editor_scrollbar.hpp"
#include "base/input/state.hpp"
#include "base/input/text_element.hpp"
#include "base/theme.hpp"
#include "platform/div.hpp"

namespace input {

namespace {

using platform::App;
using platform::Div;
using platform::Window;

template <class M>
using State = InputBaseState<M>;
template <class M>
using StateCx = typename State<M>::Cx;

// Listens for `A` and runs `f(state, action, window, cx)` inside an update of the
// entity; a dropped input does nothing.
template <class A, class M, class F>
Div listen(Div root, const platform::WeakEntity<State<M>>& weak, F f) {
    return std::move(root).template on_action<A>([weak, f](const A& action, Window& window, App& app) {
        (void)weak.update(app, [&](State<M>& s, StateCx<M>& cx) { f(s, action, window, cx); });
    });
}

// Runs a core command inside an update of the entity; `false` from it lets the
// action go on along the focus path. One function per mode serves every command.
template <class M>
void run_command(const platform::WeakEntity<State<M>>& weak, App& app, bool (*op)(InputCore&)) {
    (void)weak.update(app, [&](State<M>& s, StateCx<M>& cx) {
        bool handled = s.edit(cx, [&](InputCore& c) { return op(c); });
        if (!handled) cx.app().propagate();
        cx.notify();
    });
}

// A core command bound to the action `A`; `Op` is a lambda without captures.
template <class A, class M, class Op>
Div command(Div root, const platform::WeakEntity<State<M>>& weak, Op) {
    static_assert(std::is_empty_v<Op>, "a command captures nothing");
    bool (*op)(InputCore&) = [](InputCore& c) -> bool {
        if constexpr (std::is_void_v<decltype(Op{}(c))>) {
            Op{}(c);
            return true;
        } else {
            return static_cast<bool>(Op{}(c));
        }
    };
    return std::move(root).template on_action<A>(
        [weak, op](const A&, Window&, App& app) { run_command<M>(weak, app, op); });
}

template <class M>
void enter(State<M>& s, const Enter& action, Window& window, StateCx<M>& cx) {
    if constexpr (M::kind == FieldKind::SingleLine) {
        s.enter_single_line(action.secondary, action.shift, cx);
    } else {
        (void)window;
        s.enter(action.secondary, action.shift, cx, &action);
    }
}

template <class M>
void indent(State<M>& s, bool outdent, bool whole_lines, Window&, StateCx<M>& cx) {
    if constexpr (M::kind == FieldKind::Editor) {
        // Tab takes a shown inline completion first.
        if (!outdent && !whole_lines) s.indent_inline(cx);
        else s.apply_indent(outdent, whole_lines, cx);
    } else {
        const TabSize* tab = s.view.mode.tab_size();
        bool done = s.edit(cx, [&](InputCore& c) {
            return apply_indent(c, s, tab ? *tab : TabSize{}, tab != nullptr, outdent, whole_lines);
        });
        if (!done) cx.app().propagate();
    }
}

template <class M>
void search(State<M>& s, bool replace, StateCx<M>& cx) {
    if (s.searchable) s.open_search(replace, cx);
    else cx.app().propagate();
}

// Rows of one page at the last layout; none before the first paint.
template <class M>
std::optional<long> page_rows(const State<M>& s) {
    const auto& v = s.view;
    if (!v.last_layout || !v.last_bounds || v.last_layout->line_height <= 0) return std::nullopt;
    return static_cast<long>(std::trunc(v.last_bounds->size.height / v.last_layout->line_height));
}

template <class M>
Div attach_actions(Div root, const platform::WeakEntity<State<M>>& weak, bool editable) {
    constexpr bool multi_line = M::kind != FieldKind::SingleLine;
    using C = InputCore;
    if (editable) {
        root = command<Backspace, M>(std::move(root), weak, [](C& c) { return c.backspace(); });
        root = command<Delete, M>(std::move(root), weak, [](C& c) { c.delete_forward(); });
        root = command<DeleteToBeginningOfLine, M>(std::move(root), weak, [](C& c) { c.delete_to_beginning_of_line(); });
        root = command<DeleteToEndOfLine, M>(std::move(root), weak, [](C& c) { c.delete_to_end_of_line(); });
        root = command<DeleteToPreviousWordStart, M>(std::move(root), weak, [](C& c) { c.delete_previous_word(); });
        root = command<DeleteToNextWordEnd, M>(std::move(root), weak, [](C& c) { c.delete_next_word(); });
        root = listen<Enter, M>(std::move(root), weak, [](State<M>& s, const Enter& a, Window& w, StateCx<M>& cx) {
            enter(s, a, w, cx);
        });
        root = listen<Escape, M>(std::move(root), weak,
                                 [](State<M>& s, const Escape& a, Window&, StateCx<M>& cx) {
                                     s.escape(cx, &a);
                                     cx.notify();
                                 });
        root = command<Paste, M>(std::move(root), weak, [](C& c) { c.paste(); });
        root = command<Cut, M>(std::move(root), weak, [](C& c) { c.cut(); });
        root = command<Undo, M>(std::move(root), weak, [](C& c) { c.undo(); });
        root = command<Redo, M>(std::move(root), weak, [](C& c) { c.redo(); });
        if constexpr (multi_line) {
            auto indent_with = [](bool outdent, bool whole_lines) {
                return [outdent, whole_lines](State<M>& s, const auto&, Window& w, StateCx<M>& cx) {
                    indent(s, outdent, whole_lines, w, cx);
                };
            };
            root = listen<IndentInline, M>(std::move(root), weak, indent_with(false, false));
            root = listen<OutdentInline, M>(std::move(root), weak, indent_with(true, false));
            root = listen<Indent, M>(std::move(root), weak, indent_with(false, true));
            root = listen<Outdent, M>(std::move(root), weak, indent_with(true, true));
        }
    }
    root = command<MoveLeft, M>(std::move(root), weak, [](C& c) { return c.left(); });
    root = command<MoveRight, M>(std::move(root), weak, [](C& c) { return c.right(); });
    root = command<ui::SelectLeft, M>(std::move(root), weak, [](C& c) { c.select_left(); });
    root = command<ui::SelectRight, M>(std::move(root), weak, [](C& c) { c.select_right(); });
    if constexpr (M::kind == FieldKind::Editor) {
        // An open completion or code-action menu takes Up and Down first.
        auto vertical = [](long rows) {
            return [rows](State<M>& s, const auto& action, Window&, StateCx<M>& cx) {
                if (handle_action_for_context_menu(s, cx, action, false)) return;
                s.edit(cx, [&](InputCore& c) { c.move_vertical(rows, true); });
                cx.notify();
            };
        };
        root = listen<MoveUp, M>(std::move(root), weak, vertical(-1));
        root = listen<MoveDown, M>(std::move(root), weak, vertical(1));
    } else if constexpr (multi_line) {
        root = command<MoveUp, M>(std::move(root), weak, [](C& c) { c.move_vertical(-1, true); });
        root = command<MoveDown, M>(std::move(root), weak, [](C& c) { c.move_vertical(1, true); });
    }
    if constexpr (multi_line) {
        root = command<ui::SelectUp, M>(std::move(root), weak, [](C& c) { c.select_up(); });
        root = command<ui::SelectDown, M>(std::move(root), weak, [](C& c) { c.select_down(); });
        auto page = [](long sign) {
            return [sign](State<M>& s, const auto&, Window&, StateCx<M>& cx) {
                auto rows = page_rows(s);
                if (!rows) return;
                s.edit(cx, [&](InputCore& c) { c.move_vertical(sign * *rows, true); });
                cx.notify();
            };
        };
        root = listen<MovePageUp, M>(std::move(root), weak, page(-1));
        root = listen<MovePageDown, M>(std::move(root), weak, page(1));
        root = command<AddCursorAbove, M>(std::move(root), weak, [](C& c) { c.add_cursor_vertical(-1); });
        root = command<AddCursorBelow, M>(std::move(root), weak, [](C& c) { c.add_cursor_vertical(1); });
    }
    root = command<SelectAll, M>(std::move(root), weak, [](C& c) { c.select_all(); });
    root = command<SelectToStartOfLine, M>(std::move(root), weak, [](C& c) { c.select_to_start_of_line(); });
    root = command<SelectToEndOfLine, M>(std::move(root), weak, [](C& c) { c.select_to_end_of_line(); });
    root = command<SelectToPreviousWordStart, M>(std::move(root), weak, [](C& c) { c.select_to_previous_word(); });
    root = command<SelectToNextWordEnd, M>(std::move(root), weak, [](C& c) { c.select_to_next_word(); });
    root = command<MoveHome, M>(std::move(root), weak, [](C& c) { c.home(); });
    root = command<MoveEnd, M>(std::move(root), weak, [](C& c) { c.end(); });
    root = command<MoveToStart, M>(std::move(root), weak, [](C& c) { c.move_to_with_affinity(0, false); });
    root = command<MoveToEnd, M>(std::move(root), weak, [](C& c) { c.move_to_with_affinity(c.text.len(), false); });
    root = command<MoveToPreviousWord, M>(std::move(root), weak, [](C& c) { c.move_to_previous_word(); });
    root = command<MoveToNextWord, M>(std::move(root), weak, [](C& c) { c.move_to_next_word(); });
    root = command<SelectToStart, M>(std::move(root), weak, [](C& c) { c.select_to_start(); });
    root = command<SelectToEnd, M>(std::move(root), weak, [](C& c) { c.select_to_end(); });
    // This desktop has no system character palette: the action is taken and does nothing.
    root = listen<ShowCharacterPalette, M>(std::move(root), weak,
                                           [](State<M>&, const ShowCharacterPalette&, Window&, StateCx<M>&) {});
    root = command<Copy, M>(std::move(root), weak, [](C& c) { c.copy(); });
    root = listen<Search, M>(std::move(root), weak,
                             [](State<M>& s, const Search&, Window&, StateCx<M>& cx) { search(s, false, cx); });
    if constexpr (M::kind == FieldKind::Editor) {
        root = listen<GoToDefinition, M>(std::move(root), weak,
                                         [](State<M>& s, const GoToDefinition&, Window&, StateCx<M>& cx) {
                                             go_to_definition_action(s, cx);
                                         });
        root = listen<ToggleCodeActions, M>(std::move(root), weak,
                                            [](State<M>& s, const ToggleCodeActions&, Window&, StateCx<M>& cx) {
                                                toggle_code_actions(s, cx);
                                            });
    }
    root = listen<Replace, M>(std::move(root), weak,
                              [](State<M>& s, const Replace&, Window&, StateCx<M>& cx) { search(s, true, cx); });
    return root;
}

// The painted lines of the last frame as the hit test reads them.
struct Painted {
    PaintedLines lines;
    explicit Painted(const LastLayout& l) {
        lines.lines = *l.lines;
        lines.line_starts = l.line_starts;
        lines.row_heights = l.row_heights;
        lines.visible_top = l.visible_top;
        lines.gutter_width = l.gutter_width;
        lines.metrics = l.metrics();
    }
};

// The scroll viewport: the scroll handle's bounds once laid out, else the text element's.
platform::Bounds viewport_of(const TextViewState& view) {
    platform::Bounds b = view.scroll_handle.bounds();
    if (b.size.width <= 0 && b.size.height <= 0) return view.last_bounds.value_or(view.last_element_bounds);
    return b;
}

}  // namespace

template <class M>
platform::AnyElement InputBaseState<M>::render(Window& window, Cx& cx) {
    constexpr bool multi_line = M::kind != FieldKind::SingleLine;
    view.resolved_style = view.editor_style.resolved(base::Theme::global(cx.app()));
    render_step(cx);
    sync_view();
    auto weak = cx.weak_entity();
    const InputCore& c = core_;
    bool editable = !c.disabled && !c.read_only;

    Div root = platform::div().id("input-state").key_context("Input").track_focus(focus_handle);
    root = attach_actions<M>(std::move(root), weak, editable);

    auto mouse = [weak](auto handler) {
        return [weak, handler](const auto& e, Window& w, App& app) {
            (void)weak.update(app, [&](InputBaseState& s, Cx& scx) { (s.*handler)(e, w, scx); });
        };
    };
    using platform::MouseButton;
    root = std::move(root)
               .on_mouse_down(MouseButton::left, mouse(&InputBaseState::on_mouse_down))
               .on_mouse_down(MouseButton::right, mouse(&InputBaseState::on_mouse_down))
               .on_mouse_up(MouseButton::left, mouse(&InputBaseState::on_mouse_up))
               .on_mouse_up(MouseButton::right, mouse(&InputBaseState::on_mouse_up))
               .on_mouse_move(mouse(&InputBaseState::on_mouse_move))
               .on_scroll_wheel(mouse(&InputBaseState::on_scroll_wheel));

    if (!c.disabled) {
        bool columnar = multi_line && window.modifiers().alt;
        root = std::move(root).cursor(columnar ? platform::CursorStyle::crosshair : platform::CursorStyle::ibeam);
    }
    root = std::move(root).flex_grow(1).flex_shrink(1).flex_basis(platform::percent(0)).style(
        [](platform::StyleRefinement& st) { st.overflow_x = platform::Overflow::hidden; });
    if constexpr (multi_line) {
        const TextPadding& p = view.padding;
        root = std::move(root).h(platform::percent(100)).style([p](platform::StyleRefinement& st) {
            st.padding_top = platform::px(p.top);
            st.padding_right = platform::px(p.right);
            st.padding_bottom = platform::px(p.bottom);
            st.padding_left = platform::px(p.left);
        });
    }
    root = std::move(root).child(text_element(cx.entity(), placeholder));
    if constexpr (multi_line) root = std::move(root).child(editor_scrollbar(cx.entity()));
    return platform::AnyElement(std::move(root));
}

template <class M>
HitResult InputBaseState<M>::resolve_mouse_position(platform::Point point) const {
    if (!view.last_layout) return input::resolve_mouse_position(core_.text, core_.masked, false, nullptr, view.last_bounds, point);
    Painted painted(*view.last_layout);
    return input::resolve_mouse_position(core_.text, core_.masked, M::kind == FieldKind::SingleLine, &painted.lines,
                                         view.last_bounds, point);
}

template <class M>
void InputBaseState<M>::on_mouse_down(const platform::MouseDownEvent& event, Window& window, Cx& cx) {
    if (!core_.disabled && !focus_handle.is_focused(window)) window.focus(focus_handle);
    if (cx.app().template has_global<base::GlobalState>()) base::GlobalState::suppress_text_selection(cx.app());
    if constexpr (M::kind == FieldKind::Editor) clear_inline_completion(*this, cx);
    HitResult hit = resolve_mouse_position(event.position);
    if constexpr (M::kind == FieldKind::Editor) {
        // A command-click on the shown definition link follows it and selects nothing.
        if (event.button == platform::MouseButton::left &&
            handle_click_hover_definition(*this, cx, hit.offset, event.modifiers)) {
            cx.notify();
            return;
        }
    }
    edit(cx, [&](InputCore& c) {
        mouse_down_selection(c, pointer, event, hit, M::kind != FieldKind::SingleLine, right_click_menu);
    });
    cx.notify();
}

template <class M>
void InputBaseState<M>::on_mouse_up(const platform::MouseUpEvent& event, Window&, Cx& cx) {
    App& app = cx.app();
    bool deferred = app.template has_global<base::GlobalState>() && base::GlobalState::is_in_deferred_context(app);
    std::optional<PendingRightClick> menu;
    edit(cx, [&](InputCore& c) { menu = mouse_up_selection(c, pointer, event, !c.disabled && !deferred); });
    auto_scroll.stop();
    if constexpr (M::kind == FieldKind::Editor) {
        if (menu) handle_hover_definition(*this, cx, menu->offset);
    }
    if (menu && right_click_handler) {
        RightClickMenuRequest request;
        request.x = menu->position.x;
        request.y = menu->position.y;
        request.disabled = core_.disabled;
        request.read_only = core_.read_only;
        request.code_editor = M::kind == FieldKind::Editor;
        request.has_selection = !core_.selections.active().is_empty();
        request.masked = core_.masked;
        if constexpr (M::kind == FieldKind::Editor) {
            request.can_go_to_definition = extras.lsp.definition_provider != nullptr;
            request.has_code_actions = !extras.lsp.code_action_providers.empty();
        }
        // Shown after the current event has been dispatched.
        app.defer([handler = right_click_handler, request](App& a) {
            if (Window* w = a.active_window()) (*handler)(request, *w, a);
        });
    }
    cx.notify();
}

template <class M>
void InputBaseState<M>::on_mouse_move(const platform::MouseMoveEvent& event, Window&, Cx& cx) {
    if constexpr (M::kind == FieldKind::Editor) {
        bool inside = view.last_bounds && view.last_bounds->contains(event.position);
        if (!inside) {
            clear_hover_state(*this, cx);
            return;
        }
        HitResult hit = resolve_mouse_position(event.position);
        handle_mouse_move(*this, cx, hit.offset, event.modifiers);
        const DiagnosticEntry* d =
            view.mode.is_code_editor() && view.diagnostics ? view.diagnostics->for_offset(hit.offset) : nullptr;
        if (d) {
            hovered_diagnostic = std::make_shared<const DiagnosticEntry>(*d);
            cx.notify();
        } else {
            hovered_diagnostic.reset();
        }
    } else {
        (void)event, (void)cx;
    }
}

template <class M>
bool InputBaseState<M>::update_scroll_offset(std::optional<platform::Point> offset, Cx& cx) {
    platform::Point current = view.pending_scroll ? platform::Point{view.pending_scroll->x, view.pending_scroll->y}
                                                  : view.scroll_handle.offset();
    platform::Point wanted = offset.value_or(current);
    TextAlign align = view.text_align == 1 ? TextAlign::Center : view.text_align == 2 ? TextAlign::Right : TextAlign::Left;
    platform::Point next = clamp_scroll_offset(wanted, viewport_of(view).size, view.last_scroll_size, align,
                                               M::kind == FieldKind::SingleLine);
    if (next == current) return false;
    view.scroll_handle.set_offset(next);
    // A caret scroll waiting for the next frame would undo the wheel.
    view.pending_scroll.reset();
    cx.notify();
    return true;
}

template <class M>
void InputBaseState<M>::on_scroll_wheel(const platform::ScrollWheelEvent& event, Window& window, Cx& cx) {
    float lh = view.last_layout ? view.last_layout->line_height : window.text_style().line_height_px();
    platform::Point current = view.pending_scroll ? platform::Point{view.pending_scroll->x, view.pending_scroll->y}
                                                  : view.scroll_handle.offset();
    // An input at its limit lets the wheel go on to the scroll areas around it.
    if (update_scroll_offset(current + event.delta.pixels(lh), cx)) window.stop_propagation();
    if (hovered_diagnostic) {
        hovered_diagnostic.reset();
        cx.notify();
    }
}

template <class M>
void InputBaseState<M>::on_window_drag(const platform::MouseMoveEvent& event, Window& window, Cx& cx) {
    if (core_.text.len() == 0 || !view.last_layout || !focus_handle.is_focused(window) || !pointer.selecting) return;
    pointer.last_drag_position = event.position;
    HitResult hit = resolve_mouse_position(event.position);
    edit(cx, [&](InputCore& c) { drag_selection(c, pointer, &view.map(), hit, M::kind == FieldKind::SingleLine); });
    if constexpr (M::kind != FieldKind::SingleLine) {
        std::optional<float> step = AutoScroll::compute_delta(viewport_of(view), event.position.y);
        // Near the bottom the view moves towards the end: the offset decreases.
        auto_scroll.set(step.has_value(), step ? -*step : 0.0f, cx, [](InputBaseState& st, float s, Cx& scx) {
            platform::Point at = st.view.pending_scroll
                                     ? platform::Point{st.view.pending_scroll->x, st.view.pending_scroll->y}
                                     : st.view.scroll_handle.offset();
            st.update_scroll_offset(platform::Point{at.x, at.y + s}, scx);
            if (st.pointer.last_drag_position) {
                HitResult h = st.resolve_mouse_position(*st.pointer.last_drag_position);
                st.edit(scx, [&](InputCore& c) { drag_selection(c, st.pointer, &st.view.map(), h, false); });
            }
            scx.notify();
            return true;
        });
    }
    cx.notify();
}

template <class M>
void InputBaseState<M>::on_window_mouse_up(const platform::MouseUpEvent&, Window&, Cx& cx) {
    if (!pointer.selecting && !auto_scroll.is_active() && !pointer.word_selection_origin && !pointer.columnar_anchor)
        return;
    // A release anywhere ends the gesture as a release on the input does; a
    // pending right click is left to the input's own release.
    platform::MouseUpEvent left;
    edit(cx, [&](InputCore& c) { (void)mouse_up_selection(c, pointer, left, false); });
    auto_scroll.stop();
    cx.notify();
}

#define QUORVEL_INPUT_VIEW(M)                                                                                     \
    template platform::AnyElement InputBaseState<M>::render(Window&, Cx&);                                        \
    template void InputBaseState<M>::on_mouse_down(const platform::MouseDownEvent&, Window&, Cx&);               \
    template void InputBaseState<M>::on_mouse_up(const platform::MouseUpEvent&, Window&, Cx&);                   \
    template void InputBaseState<M>::on_mouse_move(const platform::MouseMoveEvent&, Window&, Cx&);               \
    template void InputBaseState<M>::on_scroll_wheel(const platform::ScrollWheelEvent&, Window&, Cx&);           \
    template void InputBaseState<M>::on_window_drag(const platform::MouseMoveEvent&, Window&, Cx&);              \
    template void InputBaseState<M>::on_window_mouse_up(const platform::MouseUpEvent&, Window&, Cx&);            \
    template HitResult InputBaseState<M>::resolve_mouse_position(platform::Point) const;                          \
    template bool InputBaseState<M>::update_scroll_offset(std::optional<platform::Point>, Cx&)

}  // namespace input
