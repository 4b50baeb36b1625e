/*
 * Builds the root element of a text input and turns actions and pointer events into changes of its
 * state. Each render resolves the style, brings the view up to date and attaches listeners that
 * hold a weak handle to the entity. Actions pass through `listen` when they need the whole state
 * and through `command` when the core is enough. Pointer handlers find a text position from the
 * lines of the last paint and change the selection inside `edit`; a press starts a gesture, window
 * drags extend it and a release ends it. The macro at the end instantiates the members for one
 * mode.
 */
#pragma once
// The input view: the root element of every text input with its key context,
// action and pointer listeners, and the pointer handling of the state. Each
// mode is built in its own input_view_<mode>.cpp: one mode's listeners are a
// lot of code, and three in one unit made the slowest compile of the kit.
#include <cmath>
#include <type_traits>
#include <typeindex>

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

// What an action does to its input, with the action as its base type: each
// listener below casts it back to its own type. One listener type per mode
// then serves every action, so the entity update and the std::function around
// it are built once per mode rather than once per action.
template <class M>
using ActionStep = void (*)(State<M>&, const platform::Action&, Window&, StateCx<M>&);

// `type` has to be the type that `step` casts the action to, since the cast itself is not checked.
// `listen` keeps the two together by taking both from `A`.
template <class M>
void listen_step(Div& root, std::type_index type, const platform::WeakEntity<State<M>>& weak, ActionStep<M> step) {
    // The builder returns `root` itself: nothing to assign.
    (void)std::move(root).on_action_of_type(type, [weak, step](const platform::Action& action, Window& window, App& app) {
        (void)weak.update(app, [&](State<M>& s, StateCx<M>& cx) { step(s, action, window, cx); });
    });
}

// Listens for `A` and runs `F{}(state, action, window, cx)` inside an update of
// the entity; a dropped input does nothing. `F` is a lambda without captures.
template <class A, class M, class F>
void listen(Div& root, const platform::WeakEntity<State<M>>& weak, F) {
    // The body below makes a new `F{}` instead of using the object passed in, so captured values
    // would be lost.
    static_assert(std::is_empty_v<F>, "a listener captures nothing");
    // A lambda without captures converts to the plain function pointer that `ActionStep` is. `A`
    // is known only in its body, and the static cast holds because the listener is registered
    // under `typeid(A)`.
    listen_step<M>(root, typeid(A), weak, [](State<M>& s, const platform::Action& action, Window& window, StateCx<M>& cx) {
        F{}(s, static_cast<const A&>(action), window, cx);
    });
}

// Runs a core command inside an update of the entity; `false` from it lets the
// action go on along the focus path. One function per mode serves every command.
template <class M>
void run_command(const platform::WeakEntity<State<M>>& weak, App& app, bool (*op)(InputCore&)) {
    (void)weak.update(app, [&](State<M>& s, StateCx<M>& cx) {
        // `edit` hands back the result of the command, so a core method decides by its return
        // value whether the action ends here.
        bool handled = s.edit(cx, [&](InputCore& c) { return op(c); });
        if (!handled) cx.app().propagate();
        cx.notify();
    });
}

template <class M>
void command_step(Div& root, std::type_index type, const platform::WeakEntity<State<M>>& weak, bool (*op)(InputCore&)) {
    (void)std::move(root).on_action_of_type(
        type, [weak, op](const platform::Action&, Window&, App& app) { run_command<M>(weak, app, op); });
}

// A core command bound to the action `A`; `Op` is a lambda without captures.
template <class A, class M, class Op>
void command(Div& root, const platform::WeakEntity<State<M>>& weak, Op) {
    static_assert(std::is_empty_v<Op>, "a command captures nothing");
    command_step<M>(root, typeid(A), weak, [](InputCore& c) -> bool {
        // A command that returns nothing counts as handled. left() returns false at the start of
        // the text and lets the action go on, while home() returns nothing and so takes its action
        // each time.
        if constexpr (std::is_void_v<decltype(Op{}(c))>) {
            Op{}(c);
            return true;
        } else {
            return static_cast<bool>(Op{}(c));
        }
    });
}

template <class M>
void enter(State<M>& s, const Enter& action, Window& window, StateCx<M>& cx) {
    // The branch not chosen is discarded at compile time, so a mode needs to have only the members
    // that its own branch uses. The other mode checks in this header work the same way.
    if constexpr (M::kind == FieldKind::SingleLine) {
        s.enter_single_line(action.secondary, action.shift, cx);
    } else {
        (void)window;
        s.enter(action.secondary, action.shift, cx, &action);
    }
}

// Four actions arrive here as two flags (outdent, whole_lines): IndentInline is false, false;
// OutdentInline is true, false; Indent is false, true; Outdent is true, true.
template <class M>
void indent(State<M>& s, bool outdent, bool whole_lines, Window&, StateCx<M>& cx) {
    if constexpr (M::kind == FieldKind::Editor) {
        // Tab takes a shown inline completion first.
        if (!outdent && !whole_lines) s.indent_inline(cx);
        else s.apply_indent(outdent, whole_lines, cx);
    } else {
        // A mode without a tab size gives null. The call then gets a default `TabSize` together
        // with a false flag that tells it apart from a real setting.
        const TabSize* tab = s.view.mode.tab_size();
        bool done = s.edit(cx, [&](InputCore& c) {
            return apply_indent(c, s, tab ? *tab : TabSize{}, tab != nullptr, outdent, whole_lines);
        });
        // An indent that did nothing lets the action go on along the focus path.
        if (!done) cx.app().propagate();
    }
}

template <class M>
void search(State<M>& s, bool replace, StateCx<M>& cx) {
    // An input without search of its own leaves the action to the elements around it.
    if (s.searchable) s.open_search(replace, cx);
    else cx.app().propagate();
}

// Rows of one page at the last layout; none before the first paint.
template <class M>
std::optional<long> page_rows(const State<M>& s) {
    const auto& v = s.view;
    // A layout without a positive line height counts as not painted, which also keeps the division
    // below from dividing by zero.
    if (!v.last_layout || !v.last_bounds || v.last_layout->line_height <= 0) return std::nullopt;
    // Cuts off the fraction, so a partly visible row is not counted: a height of 310 with rows of
    // 20 gives 15. A view lower than one row gives 0.
    return static_cast<long>(std::trunc(v.last_bounds->size.height / v.last_layout->line_height));
}

// Moves the cursors a page up (-1) or down (1); nothing before the first paint.
template <class M>
void move_page(State<M>& s, long sign, StateCx<M>& cx) {
    auto rows = page_rows(s);
    if (!rows) return;
    // With 15 rows on a page, a page up becomes move_vertical(-15, true), so a selection collapses
    // to its upper edge first.
    s.edit(cx, [&](InputCore& c) { c.move_vertical(sign * *rows, true); });
    cx.notify();
}

// In a code editor an open completion or code-action menu takes the row move;
// otherwise the cursor moves `rows` rows.
template <class M>
void move_vertical_unless_menu(State<M>& s, const platform::Action& action, long rows, StateCx<M>& cx) {
    // Once the menu has taken the action the cursor must stay where it is, so nothing more happens
    // here.
    if (handle_action_for_context_menu(s, cx, action, false)) return;
    s.edit(cx, [&](InputCore& c) { c.move_vertical(rows, true); });
    cx.notify();
}

// Registers the listeners that fit the mode. A disabled or read-only input gets none of the
// editing ones, so those actions are not taken here, while moving, selecting and copying remain.
// The choice is fixed when the element is built, so a change of `editable` counts from the next
// render.
template <class M>
void attach_actions(Div& root, const platform::WeakEntity<State<M>>& weak, bool editable) {
    constexpr bool multi_line = M::kind != FieldKind::SingleLine;
    using C = InputCore;
    if (editable) {
        command<Backspace, M>(root, weak, [](C& c) { return c.backspace(); });
        command<Delete, M>(root, weak, [](C& c) { c.delete_forward(); });
        command<DeleteToBeginningOfLine, M>(root, weak, [](C& c) { c.delete_to_beginning_of_line(); });
        command<DeleteToEndOfLine, M>(root, weak, [](C& c) { c.delete_to_end_of_line(); });
        command<DeleteToPreviousWordStart, M>(root, weak, [](C& c) { c.delete_previous_word(); });
        command<DeleteToNextWordEnd, M>(root, weak, [](C& c) { c.delete_next_word(); });
        listen<Enter, M>(root, weak, [](State<M>& s, const Enter& a, Window& w, StateCx<M>& cx) {
            enter(s, a, w, cx);
        });
        listen<Escape, M>(root, weak,
                                 [](State<M>& s, const Escape& a, Window&, StateCx<M>& cx) {
                                     s.escape(cx, &a);
                                     cx.notify();
                                 });
        command<Paste, M>(root, weak, [](C& c) { c.paste(); });
        command<Cut, M>(root, weak, [](C& c) { c.cut(); });
        command<Undo, M>(root, weak, [](C& c) { c.undo(); });
        command<Redo, M>(root, weak, [](C& c) { c.redo(); });
        if constexpr (multi_line) {
            listen<IndentInline, M>(root, weak, [](State<M>& s, const auto&, Window& w, StateCx<M>& cx) {
                indent(s, false, false, w, cx);
            });
            listen<OutdentInline, M>(root, weak, [](State<M>& s, const auto&, Window& w, StateCx<M>& cx) {
                indent(s, true, false, w, cx);
            });
            listen<Indent, M>(root, weak, [](State<M>& s, const auto&, Window& w, StateCx<M>& cx) {
                indent(s, false, true, w, cx);
            });
            listen<Outdent, M>(root, weak, [](State<M>& s, const auto&, Window& w, StateCx<M>& cx) {
                indent(s, true, true, w, cx);
            });
        }
    }
    // Both return false at their end of the text when nothing is selected, which lets the action
    // reach the elements around the input.
    command<MoveLeft, M>(root, weak, [](C& c) { return c.left(); });
    command<MoveRight, M>(root, weak, [](C& c) { return c.right(); });
    command<ui::SelectLeft, M>(root, weak, [](C& c) { c.select_left(); });
    command<ui::SelectRight, M>(root, weak, [](C& c) { c.select_right(); });
    // The menu lies outside the core, so the editor needs listeners that get the whole state.
    // Other multi-line modes manage with plain core commands.
    if constexpr (M::kind == FieldKind::Editor) {
        // An open completion or code-action menu takes Up and Down first.
        listen<MoveUp, M>(root, weak, [](State<M>& s, const MoveUp& action, Window&, StateCx<M>& cx) {
            move_vertical_unless_menu(s, action, -1, cx);
        });
        listen<MoveDown, M>(root, weak, [](State<M>& s, const MoveDown& action, Window&, StateCx<M>& cx) {
            move_vertical_unless_menu(s, action, 1, cx);
        });
    } else if constexpr (multi_line) {
        command<MoveUp, M>(root, weak, [](C& c) { c.move_vertical(-1, true); });
        command<MoveDown, M>(root, weak, [](C& c) { c.move_vertical(1, true); });
    }
    // A single-line input registers none of these, and no MoveUp or MoveDown either, so
    // surrounding elements can use the keys.
    if constexpr (multi_line) {
        command<ui::SelectUp, M>(root, weak, [](C& c) { c.select_up(); });
        command<ui::SelectDown, M>(root, weak, [](C& c) { c.select_down(); });
        listen<MovePageUp, M>(root, weak, [](State<M>& s, const auto&, Window&, StateCx<M>& cx) {
            move_page(s, -1, cx);
        });
        listen<MovePageDown, M>(root, weak, [](State<M>& s, const auto&, Window&, StateCx<M>& cx) {
            move_page(s, 1, cx);
        });
        command<AddCursorAbove, M>(root, weak, [](C& c) { c.add_cursor_vertical(-1); });
        command<AddCursorBelow, M>(root, weak, [](C& c) { c.add_cursor_vertical(1); });
    }
    command<SelectAll, M>(root, weak, [](C& c) { c.select_all(); });
    command<SelectToStartOfLine, M>(root, weak, [](C& c) { c.select_to_start_of_line(); });
    command<SelectToEndOfLine, M>(root, weak, [](C& c) { c.select_to_end_of_line(); });
    command<SelectToPreviousWordStart, M>(root, weak, [](C& c) { c.select_to_previous_word(); });
    command<SelectToNextWordEnd, M>(root, weak, [](C& c) { c.select_to_next_word(); });
    command<MoveHome, M>(root, weak, [](C& c) { c.home(); });
    command<MoveEnd, M>(root, weak, [](C& c) { c.end(); });
    command<MoveToStart, M>(root, weak, [](C& c) { c.move_to_with_affinity(0, false); });
    command<MoveToEnd, M>(root, weak, [](C& c) { c.move_to_with_affinity(c.text.len(), false); });
    command<MoveToPreviousWord, M>(root, weak, [](C& c) { c.move_to_previous_word(); });
    command<MoveToNextWord, M>(root, weak, [](C& c) { c.move_to_next_word(); });
    command<SelectToStart, M>(root, weak, [](C& c) { c.select_to_start(); });
    command<SelectToEnd, M>(root, weak, [](C& c) { c.select_to_end(); });
    // This desktop has no system character palette: the action is taken and does nothing.
    listen<ShowCharacterPalette, M>(root, weak,
                                           [](State<M>&, const ShowCharacterPalette&, Window&, StateCx<M>&) {});
    command<Copy, M>(root, weak, [](C& c) { c.copy(); });
    listen<Search, M>(root, weak,
                             [](State<M>& s, const Search&, Window&, StateCx<M>& cx) { search(s, false, cx); });
    if constexpr (M::kind == FieldKind::Editor) {
        listen<GoToDefinition, M>(root, weak,
                                         [](State<M>& s, const GoToDefinition&, Window&, StateCx<M>& cx) {
                                             go_to_definition_action(s, cx);
                                         });
        listen<ToggleCodeActions, M>(root, weak,
                                            [](State<M>& s, const ToggleCodeActions&, Window&, StateCx<M>& cx) {
                                                toggle_code_actions(s, cx);
                                            });
    }
    // Registered outside the `editable` block, so a read-only input takes the action too when it
    // is searchable.
    listen<Replace, M>(root, weak,
                              [](State<M>& s, const Replace&, Window&, StateCx<M>& cx) { search(s, true, cx); });
}

// The painted lines of the last frame as the hit test reads them.
struct Painted {
    PaintedLines lines;
    // Needs a layout whose `lines` pointer is set, as it is dereferenced without a test.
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
    // Only bounds empty in both directions count as not laid out; a viewport with no width but
    // some height is used as it is.
    if (b.size.width <= 0 && b.size.height <= 0) return view.last_bounds.value_or(view.last_element_bounds);
    return b;
}

}  // namespace

template <class M>
platform::AnyElement InputBaseState<M>::render(Window& window, Cx& cx) {
    constexpr bool multi_line = M::kind != FieldKind::SingleLine;
    // Resolved against the global theme on each render, so a changed theme shows the next time the
    // input is drawn.
    view.resolved_style = view.editor_style.resolved(base::Theme::global(cx.app()));
    render_step(cx);
    // The view is brought up to date before the element is built, since the padding and the
    // children below depend on it.
    sync_view();
    // The listeners are kept by the element tree. A weak handle stops them from keeping a closed
    // input alive.
    auto weak = cx.weak_entity();
    const InputCore& c = core_;
    bool editable = !c.disabled && !c.read_only;

    Div root = platform::div().id("input-state").key_context("Input").track_focus(focus_handle);
    attach_actions<M>(root, weak, editable);

    // Wraps a member function as a listener. The inner lambda takes any event type, so one helper
    // serves press, release, move and wheel.
    auto mouse = [weak](auto handler) {
        return [weak, handler](const auto& e, Window& w, App& app) {
            (void)weak.update(app, [&](InputBaseState& s, Cx& scx) { (s.*handler)(e, w, scx); });
        };
    };
    using platform::MouseButton;
    // Each builder returns `root` itself: the calls below need no assignment.
    std::move(root)
        .on_mouse_down(MouseButton::left, mouse(&InputBaseState::on_mouse_down))
        .on_mouse_down(MouseButton::right, mouse(&InputBaseState::on_mouse_down))
        .on_mouse_down(MouseButton::middle, mouse(&InputBaseState::on_mouse_down))
        .on_mouse_up(MouseButton::left, mouse(&InputBaseState::on_mouse_up))
        .on_mouse_up(MouseButton::right, mouse(&InputBaseState::on_mouse_up))
        .on_mouse_move(mouse(&InputBaseState::on_mouse_move))
        .on_scroll_wheel(mouse(&InputBaseState::on_scroll_wheel));

    if (!c.disabled) {
        // Alt is read while rendering, so the crosshair appears or goes with the next render and
        // not at the key press itself. A disabled input sets no cursor shape at all.
        bool columnar = multi_line && window.modifiers().alt;
        std::move(root).cursor(columnar ? platform::CursorStyle::crosshair : platform::CursorStyle::ibeam);
    }
    // With a basis of 0 the width comes from the free space and not from the length of the text.
    // Hidden overflow cuts off a line that is longer.
    std::move(root).flex_grow(1).flex_shrink(1).flex_basis(platform::percent(0)).style(
        [](platform::StyleRefinement& st) { st.overflow_x = platform::Overflow::hidden; });
    if constexpr (multi_line) {
        const TextPadding& p = view.padding;
        // The padding is captured by value, so the callback does not depend on the local reference
        // `p`.
        std::move(root).h(platform::percent(100)).style([p](platform::StyleRefinement& st) {
            st.padding_top = platform::px(p.top);
            st.padding_right = platform::px(p.right);
            st.padding_bottom = platform::px(p.bottom);
            st.padding_left = platform::px(p.left);
        });
    }
    std::move(root).child(text_element(cx.entity(), placeholder));
    if constexpr (multi_line) std::move(root).child(editor_scrollbar(cx.entity()));
    return platform::AnyElement(std::move(root));
}

template <class M>
HitResult InputBaseState<M>::resolve_mouse_position(platform::Point point) const {
    // Before the first paint there are no lines to test against, so the hit test gets null and has
    // only the text and the last bounds to go by.
    if (!view.last_layout) return input::resolve_mouse_position(core_.text, core_.masked, false, nullptr, view.last_bounds, point);
    // `painted` lives until this call returns; the pointer to its lines is valid only that long.
    Painted painted(*view.last_layout);
    return input::resolve_mouse_position(core_.text, core_.masked, M::kind == FieldKind::SingleLine, &painted.lines,
                                         view.last_bounds, point);
}

template <class M>
void InputBaseState<M>::on_mouse_down(const platform::MouseDownEvent& event, Window& window, Cx& cx) {
    if (!core_.disabled && !focus_handle.is_focused(window)) window.focus(focus_handle);
    // The global state need not exist in each application, so its presence is checked before it is
    // used. Suppressing keeps this press from also starting a text selection outside the input.
    if (cx.app().template has_global<base::GlobalState>()) base::GlobalState::suppress_text_selection(cx.app());
    if constexpr (M::kind == FieldKind::Editor) clear_inline_completion(*this, cx);
    // The position is resolved before `edit` changes the selection, and the same hit serves both
    // the definition link and the selection.
    HitResult hit = resolve_mouse_position(event.position);
    if constexpr (M::kind == FieldKind::Editor) {
        // A command-click on the shown definition link follows it and selects nothing.
        if (event.button == platform::MouseButton::left &&
            handle_click_hover_definition(*this, cx, hit.offset, event.modifiers)) {
            cx.notify();
            return;
        }
    }
    // `pointer` records what this press began. on_window_drag() carries on from it, and a release
    // ends it.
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
    // The last argument says whether a pending right click may be handed out as a menu. A disabled
    // input and one in a deferred context get no menu, yet the gesture still ends.
    edit(cx, [&](InputCore& c) { menu = mouse_up_selection(c, pointer, event, !c.disabled && !deferred); });
    // The timed scroll runs without pointer events, so the release has to stop it.
    auto_scroll.stop();
    if constexpr (M::kind == FieldKind::Editor) {
        if (menu) handle_hover_definition(*this, cx, menu->offset);
    }
    if (menu && right_click_handler) {
        // The request holds plain values taken now, because the handler runs later, when the input
        // may have changed.
        RightClickMenuRequest request;
        request.x = menu->position.x;
        request.y = menu->position.y;
        request.disabled = core_.disabled;
        request.read_only = core_.read_only;
        request.code_editor = M::kind == FieldKind::Editor;
        request.has_selection = !core_.selections.active().is_empty();
        request.masked = core_.masked;
        if constexpr (M::kind == FieldKind::Editor) {
            // Tells only that a provider is registered, not that there is a definition at the
            // clicked place.
            request.can_go_to_definition = extras.lsp.definition_provider != nullptr;
            request.has_code_actions = !extras.lsp.code_action_providers.empty();
        }
        // Shown after the current event has been dispatched.
        app.defer([handler = right_click_handler, request](App& a) {
            // The window is looked up when the deferred call runs. If no window is active by then,
            // no menu is shown.
            if (Window* w = a.active_window()) (*handler)(request, *w, a);
        });
    }
    cx.notify();
}

template <class M>
void InputBaseState<M>::on_mouse_move(const platform::MouseMoveEvent& event, Window&, Cx& cx) {
    if constexpr (M::kind == FieldKind::Editor) {
        bool inside = view.last_bounds && view.last_bounds->contains(event.position);
        // Also true before the first paint, when there are no bounds yet.
        if (!inside) {
            clear_hover_state(*this, cx);
            return;
        }
        HitResult hit = resolve_mouse_position(event.position);
        handle_mouse_move(*this, cx, hit.offset, event.modifiers);
        const DiagnosticEntry* d =
            view.mode.is_code_editor() && view.diagnostics ? view.diagnostics->for_offset(hit.offset) : nullptr;
        if (d) {
            // The hover holds its own copy of the entry, so it stays valid when the list of
            // diagnostics is replaced.
            hovered_diagnostic = std::make_shared<const DiagnosticEntry>(*d);
            cx.notify();
        } else {
            hovered_diagnostic.reset();
        }
    } else {
        (void)event, (void)cx;
    }
}

// Sets the offset, or clamps the present one again when none is given, and returns whether it
// changed.
template <class M>
bool InputBaseState<M>::update_scroll_offset(std::optional<platform::Point> offset, Cx& cx) {
    // A pending scroll is where the next frame will be, so it counts as the current position.
    // Starting from the handle would lose that movement.
    platform::Point current = view.pending_scroll ? platform::Point{view.pending_scroll->x, view.pending_scroll->y}
                                                  : view.scroll_handle.offset();
    platform::Point wanted = offset.value_or(current);
    // The alignment is stored as a number: 1 is centre, 2 is right and any other value is left.
    TextAlign align = view.text_align == 1 ? TextAlign::Center : view.text_align == 2 ? TextAlign::Right : TextAlign::Left;
    platform::Point next = clamp_scroll_offset(wanted, viewport_of(view).size, view.last_scroll_size, align,
                                               M::kind == FieldKind::SingleLine);
    // At its limit the wanted offset is clamped back to the current one. on_scroll_wheel() relies
    // on this false to leave the wheel to outer scroll areas.
    if (next == current) return false;
    view.scroll_handle.set_offset(next);
    // A caret scroll waiting for the next frame would undo the wheel.
    view.pending_scroll.reset();
    cx.notify();
    return true;
}

template <class M>
void InputBaseState<M>::on_scroll_wheel(const platform::ScrollWheelEvent& event, Window& window, Cx& cx) {
    // Turns a wheel step given in lines into pixels: 3 lines at a height of 20 make 60. Before the
    // first paint the height comes from the text style of the window.
    float lh = view.last_layout ? view.last_layout->line_height : window.text_style().line_height_px();
    platform::Point current = view.pending_scroll ? platform::Point{view.pending_scroll->x, view.pending_scroll->y}
                                                  : view.scroll_handle.offset();
    // An input at its limit lets the wheel go on to the scroll areas around it.
    if (update_scroll_offset(current + event.delta.pixels(lh), cx)) window.stop_propagation();
    // The text moves under a resting pointer, so the diagnostic shown may no longer belong to what
    // lies below it.
    if (hovered_diagnostic) {
        hovered_diagnostic.reset();
        cx.notify();
    }
}

template <class M>
void InputBaseState<M>::on_window_drag(const platform::MouseMoveEvent& event, Window& window, Cx& cx) {
    // A drag counts only if it began as a selection in this input, which still has the focus.
    // Without text or a painted layout there is nothing to extend over.
    if (core_.text.len() == 0 || !view.last_layout || !focus_handle.is_focused(window) || !pointer.selecting) return;
    // Kept for the scroll callback below, which has no event of its own while the pointer rests
    // near an edge.
    pointer.last_drag_position = event.position;
    HitResult hit = resolve_mouse_position(event.position);
    edit(cx, [&](InputCore& c) { drag_selection(c, pointer, &view.map(), hit, M::kind == FieldKind::SingleLine); });
    if constexpr (M::kind != FieldKind::SingleLine) {
        // Without a step the scroll is switched off, as when the pointer comes back from the edge.
        // A step of 4 at the bottom becomes -4, so an offset of -100 goes to -104 and later rows
        // come into view.
        std::optional<float> step = AutoScroll::compute_delta(viewport_of(view), event.position.y);
        // Near the bottom the view moves towards the end: the offset decreases.
        auto_scroll.set(step.has_value(), step ? -*step : 0.0f, cx, [](InputBaseState& st, float s, Cx& scx) {
            platform::Point at = st.view.pending_scroll
                                     ? platform::Point{st.view.pending_scroll->x, st.view.pending_scroll->y}
                                     : st.view.scroll_handle.offset();
            st.update_scroll_offset(platform::Point{at.x, at.y + s}, scx);
            if (st.pointer.last_drag_position) {
                // The same pointer position means another place in the text after a scroll, so the
                // hit is looked up again and the selection grows with it.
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
    // Any one of these four marks means a gesture is under way. Without them the release belongs
    // to something else, and returning early spares a redraw of this input for each click in the
    // window.
    if (!pointer.selecting && !auto_scroll.is_active() && !pointer.word_selection_origin && !pointer.columnar_anchor)
        return;
    // A release anywhere ends the gesture as a release on the input does; a
    // pending right click is left to the input's own release.
    platform::MouseUpEvent left;
    // A default event stands in for the real one, whose button is not looked at. The false
    // argument keeps this call from handing out a menu, so its result can be dropped.
    edit(cx, [&](InputCore& c) { (void)mouse_up_selection(c, pointer, left, false); });
    auto_scroll.stop();
    cx.notify();
}

// Expand this once per mode, inside `namespace input`, in a unit that includes this header;
// without it the linker finds no bodies for that mode. A member template body added above needs a
// line here too. The last line has no semicolon, because the place of use writes it.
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
