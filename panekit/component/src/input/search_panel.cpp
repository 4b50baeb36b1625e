/*
 * Drives a find and replace bar over an editor it holds weakly. The editor's state owns the
 * search: the panel sends it the query, the case flag and the step or replace commands, and after
 * a query or a step copies its search into session_, from which render draws the bar. Changes in
 * the query field arrive through a subscription made in create, keys and clicks through handlers
 * built by render. session_ is a snapshot, so a flag that must outlast the next copy has to be set
 * on the editor's search as well.
 */
#include "component/input/search_panel.hpp"

#include "base/input/actions.hpp"
#include "base/input/editor/editor_commands.hpp"
#include "component/button.hpp"
#include "component/i18n.hpp"
#include "component/icon.hpp"
#include "component/input/input.hpp"
#include "component/label.hpp"
#include "component/theme/theme.hpp"
#include "platform/div.hpp"

namespace component {

using platform::App;
using platform::Window;

// Only the query field is subscribed to, as its edits must rerun the search; the replacement text
// is read at the moment of replacing.
template <class M>
platform::Entity<SearchPanel<M>> SearchPanel<M>::create(const platform::Entity<Target>& target, Window& window,
                                                        App& app) {
    auto field = [&] {
        return app.new_entity<SingleLineState>([&](SingleLineState::Cx& cx) { return SingleLineState::make(window, cx); });
    };
    auto query = field();
    auto replace = field();
    return app.new_entity<SearchPanel>([&](Cx& cx) {
        SearchPanel p;
        p.query_input_ = query;
        p.replace_input_ = replace;
        p.target_ = target.downgrade();
        p.subscriptions_.push_back(cx.template subscribe<input::InputEvent>(
            query, [](SearchPanel& self, const input::InputEvent& e, Cx& pcx) {
                if (e.kind == input::InputEvent::Kind::Change) self.update_search_query(std::nullopt, pcx);
            }));
        return p;
    });
}

// Worked out from the editor's present state on each call rather than stored, so callers check it
// again before they act. An editor that is gone counts as not allowed.
template <class M>
bool SearchPanel<M>::replace_allowed(const App& app) const {
    auto target = target_.upgrade();
    if (!target) return false;
    const Target& t = target->read(app);
    return input::can_replace(t.core(), t.replace_enabled);
}

// Runs the query field's present text through the editor's search. cursor_offset, when given,
// moves the matcher to suit that offset; without it the position stays as the editor's search left
// it.
template <class M>
void SearchPanel<M>::update_search_query(std::optional<std::size_t> cursor_offset, Cx& cx) {
    std::string query = query_input_.read(cx.app()).core().text.to_string();
    const bool case_insensitive = session_.case_insensitive;
    auto copied = target_.update(cx.app(), [&](Target& t, typename Target::Cx& tcx) {
        t.set_search_query(query, case_insensitive, tcx);
        return t.search;
    });
    // This replaces the whole session, open and replace_mode included, by the editor's values. The
    // cursor update has to come after it, or the copy would undo it.
    if (copied) session_ = std::move(copied.value());
    if (cursor_offset) session_.matcher.update_cursor_by_offset(*cursor_offset);
    cx.notify();
}

// Common path of both replace buttons. Permission is checked again because it may have changed
// since they were drawn; when it is gone, the replace row is closed and the text left alone.
template <class M>
void SearchPanel<M>::replace_with(bool all, Cx& cx) {
    if (!replace_allowed(cx.app())) {
        session_.replace_mode = false;
        cx.notify();
        return;
    }
    // An empty field gets no special treatment: the empty text goes to the editor as the
    // replacement.
    std::string text = replace_input_.read(cx.app()).core().text.to_string();
    (void)target_.update(cx.app(), [&](Target& t, typename Target::Cx& tcx) {
        if (all) (void)t.replace_all_search_matches(text, tcx);
        else t.replace_current_search_match(text, tcx);
        tcx.notify();
    });
}

template <class M>
void SearchPanel<M>::replace_next(Window&, Cx& cx) {
    replace_with(false, cx);
}

template <class M>
void SearchPanel<M>::replace_all(Window&, Cx& cx) {
    replace_with(true, cx);
}

// Does nothing when replacing is not allowed, so the key handler in render can call it without a
// check of its own.
template <class M>
void SearchPanel<M>::toggle_replace_mode(Window& window, Cx& cx) {
    if (!replace_allowed(cx.app())) return;
    session_.replace_mode = !session_.replace_mode;
    const bool on = session_.replace_mode;
    (void)target_.update(cx.app(), [&](Target& t, typename Target::Cx& tcx) {
        // The editor's copy is set too, since the next update_search_query or select_match
        // overwrites session_ with it and would otherwise revert the toggle.
        t.search.replace_mode = on && input::can_replace(t.core(), t.replace_enabled);
        tcx.notify();
    });
    window.focus((on ? replace_input_ : query_input_).read(cx.app()).focus_handle);
    cx.notify();
}

// Serves both directions, since with two fields next and previous are the same. From the query
// field focus goes to the replacement field, from anywhere else to the query field; with the
// replace row hidden nothing moves.
template <class M>
void SearchPanel<M>::cycle_focus(Window& window, Cx& cx) {
    if (!session_.replace_mode || !replace_allowed(cx.app())) return;
    const auto& query_focus = query_input_.read(cx.app()).focus_handle;
    if (query_focus.is_focused(window)) window.focus(replace_input_.read(cx.app()).focus_handle);
    else window.focus(query_focus);
}

// The search is copied back whether or not the step succeeded, so the label shows the editor's
// current state. The editor itself is notified only when search_next returns true.
template <class M>
void SearchPanel<M>::select_match(bool backwards, Cx& cx) {
    auto copied = target_.update(cx.app(), [&](Target& t, typename Target::Cx& tcx) {
        if (t.search_next(backwards, tcx)) tcx.notify();
        return t.search;
    });
    if (copied) session_ = std::move(copied.value());
    cx.notify();
}

// The flag is flipped before the search reruns because update_search_query passes it on from
// session_.
template <class M>
void SearchPanel<M>::toggle_case_insensitive(Cx& cx) {
    session_.case_insensitive = !session_.case_insensitive;
    update_search_query(std::nullopt, cx);
}

// Focuses the query field and starts its caret blinking. A non-empty query replaces the field's
// text and is selected, so typing overwrites it; an empty one keeps what the field held, and that
// older text is searched again.
template <class M>
void SearchPanel<M>::open(std::string_view query, std::optional<std::size_t> cursor_offset, bool replace_mode,
                          Window& window, Cx& cx) {
    session_.open = true;
    session_.replace_mode = replace_mode;
    query_input_.update(cx.app(), [&](SingleLineState& q, SingleLineState::Cx& qcx) {
        window.focus(q.focus_handle);
        (void)q.blink_cursor.update(qcx.app(), [](input::BlinkCursor& b, input::BlinkCursor::Cx& bcx) { b.start(bcx); });
        if (!query.empty()) {
            q.set_value(query, qcx);
            q.edit(qcx, [](input::InputCore& c) {
                c.undo_manager.break_transaction_coalescing();
                c.select_all();
            });
        }
        qcx.notify();
    });
    // Comes last because it reads the query from the field, which may only just have been set.
    update_search_query(cursor_offset, cx);
}

// Closes both the session and the editor's search, then hands focus and the blinking caret back to
// the editor. The query text stays in its field, where open finds it if given an empty query.
template <class M>
void SearchPanel<M>::close_with_refocus(Window& window, Cx& cx) {
    session_.open = false;
    (void)target_.update(cx.app(), [&](Target& t, typename Target::Cx& tcx) {
        t.search.open = false;
        tcx.notify();
        window.focus(t.focus_handle);
        (void)t.blink_cursor.update(tcx.app(), [](input::BlinkCursor& b, input::BlinkCursor::Cx& bcx) { b.start(bcx); });
    });
    cx.notify();
}

template <class M>
void SearchPanel<M>::close(Window& window, Cx& cx) {
    close_with_refocus(window, cx);
}

namespace {

// The extra-small icon buttons of the bar.
Button icon_button(const char* id, IconName icon, platform::Hsla color) {
    // Taken out of the tab order, so tabbing doesn't stop on the bar's icons.
    return Button(id)
        .icon(Icon::build(icon).color(color))
        .variant(ButtonVariant::Text())
        .size(ComponentSize::XSmall())
        .tab_stop(false);
}

}  // namespace

// Builds the bar anew from session_, or an empty div while it is closed. Permission is read once
// at the top and decides both the replace toggle and the second row. A left press that reaches the
// root stops there, so it doesn't go on to what lies beneath.
template <class M>
platform::AnyElement SearchPanel<M>::render(Window& window, Cx& cx) {
    if (!session_.open) return platform::AnyElement(platform::div());
    App& app = cx.app();
    const Theme& theme = Theme::global(app);
    const float rem = window.rem_size();
    const bool allowed = replace_allowed(app);
    if (!allowed) session_.replace_mode = false;
    // matches() can be unset as well as empty, so it is tested before it is dereferenced; both
    // count as no matches.
    const bool has_matches = session_.matcher.matches() && !session_.matcher.matches()->empty();
    auto weak = cx.weak_entity();
    // Every handler holds the panel weakly.
    auto act = [weak](auto f) {
        // Adapts a function of panel, window and context to a click handler; the event itself is
        // dropped.
        return [weak, f](const platform::ClickEvent&, Window& w, App& a) {
            (void)weak.update(a, [&](SearchPanel& p, Cx& pcx) { f(p, w, pcx); });
        };
    };

    // Grows into the space the buttons leave. Its width is recorded at prepaint, after this
    // render, so the replacement field gets the width measured last time: a query field of 340
    // makes the next render use 340 px there. The case button shows as selected when case matters,
    // the inverse of the stored flag.
    platform::Div query_field =
        platform::div()
            .flex_row()
            .items(platform::Align::center)
            .flex_grow(1)
            .flex_shrink(1)
            .flex_basis(platform::px(0))
            .gap(platform::rems(0.25f))
            .on_prepaint([weak](platform::Bounds b, Window&, App& a) {
                (void)weak.update(a, [&](SearchPanel& p, Cx&) { p.query_width_ = b.size.width; });
            })
            .child(Input(query_input_)
                       .focus_bordered(false)
                       .style([](platform::StyleRefinement& s) { s.width = platform::percent(100); })
                       .suffix(icon_button("case-insensitive", IconName::CaseSensitive, theme.colors.foreground.opacity(0.9f))
                                   .compact()
                                   .selected(!session_.case_insensitive)
                                   .on_click(act([](SearchPanel& p, Window&, Cx& pcx) { p.toggle_case_insensitive(pcx); }))
                                   .into_element())
                       .into_element());

    platform::Div first = platform::div().flex_row().items(platform::Align::center).w(platform::percent(100)).gap(
        platform::rems(0.5f));
    first = std::move(first).child(platform::AnyElement(std::move(query_field)));
    const platform::Hsla secondary = theme.colors.secondary_foreground;
    if (allowed) {
        first = std::move(first).child(icon_button("replace-mode", IconName::Replace, secondary)
                                           .selected(session_.replace_mode)
                                           .on_click(act([](SearchPanel& p, Window& w, Cx& pcx) {
                                               p.toggle_replace_mode(w, pcx);
                                           }))
                                           .into_element());
    }
    first = std::move(first)
                .child(icon_button("prev", IconName::ChevronLeft, secondary)
                           .disabled(!has_matches)
                           .on_click(act([](SearchPanel& p, Window&, Cx& pcx) { p.select_match(true, pcx); }))
                           .into_element())
                .child(icon_button("next", IconName::ChevronRight, secondary)
                           .disabled(!has_matches)
                           .on_click(act([](SearchPanel& p, Window&, Cx& pcx) { p.select_match(false, pcx); }))
                           .into_element());
    // The minimum width keeps the neighbouring buttons in place as the label's text changes, as
    // long as it fits in 4 rems.
    platform::StyleRefinement label_style;
    label_style.min_width = platform::rems(4);
    label_style.text.text_align = platform::TextAlign::left;
    if (!has_matches) label_style.text.color = theme.colors.muted_foreground;
    first = std::move(first)
                .child(platform::AnyElement(platform::div().id("search-label").child(
                    Label(session_.matcher.label()).style(label_style).into_element())))
                .child(platform::AnyElement(platform::div().w(platform::rems(1.75f))))
                .child(icon_button("close", IconName::Close, secondary)
                           .on_click(act([](SearchPanel& p, Window& w, Cx& pcx) { p.close_with_refocus(w, pcx); }))
                           .into_element());

    // Either field, focused, has this root on its dispatch path, so its keys
    // reach the actions below. (Tracking a field's focus handle here as well
    // would make the root the focused node, above the field's own key context.)
    platform::Div root = platform::div()
                             .id("search-panel")
                             .key_context("SearchPanel")
                             .flex_col()
                             .items(platform::Align::center)
                             .w(platform::percent(100))
                             .gap(platform::rems(0.25f))
                             .font_family(theme.font_family)
                             .bg(platform::Background(theme.colors.popover_background))
                             .rounded(theme.radius / 2)
                             .style([&](platform::StyleRefinement& s) {
                                 s.padding_top = s.padding_bottom = platform::rems(0.5f);
                                 s.padding_left = s.padding_right = platform::rems(0.75f);
                                 s.border_bottom = 1;
                                 s.border_color = theme.colors.border;
                             })
                             .on_mouse_down(platform::MouseButton::left,
                                            [](const platform::MouseDownEvent&, Window& w, App&) { w.stop_propagation(); });
    // Like act, but passes the action along, since the Enter handler needs its shift flag.
    auto on = [weak](auto f) {
        return [weak, f](const auto& action, Window& w, App& a) {
            (void)weak.update(a, [&](SearchPanel& p, Cx& pcx) { f(p, action, w, pcx); });
        };
    };
    root = std::move(root).template on_action<input::Enter>(
        on([](SearchPanel& p, const input::Enter& e, Window&, Cx& pcx) {
            // Shift steps backwards. The matches are tested here as well because the key bypasses
            // the buttons and their disabled state.
            if (p.session_.matcher.matches() && !p.session_.matcher.matches()->empty()) p.select_match(e.shift, pcx);
        }));
    root = std::move(root).template on_action<input::Escape>(
        on([](SearchPanel& p, const input::Escape&, Window& w, Cx& pcx) { p.close_with_refocus(w, pcx); }));
    root = std::move(root).template on_action<input::IndentInline>(
        on([](SearchPanel& p, const input::IndentInline&, Window& w, Cx& pcx) { p.cycle_focus(w, pcx); }));
    root = std::move(root).template on_action<input::OutdentInline>(
        on([](SearchPanel& p, const input::OutdentInline&, Window& w, Cx& pcx) { p.cycle_focus(w, pcx); }));
    root = std::move(root).template on_action<input::Replace>(
        on([](SearchPanel& p, const input::Replace&, Window& w, Cx& pcx) { p.toggle_replace_mode(w, pcx); }));
    root = std::move(root).child(platform::AnyElement(std::move(first)));

    if (session_.replace_mode && allowed) {
        // Lines the replacement field up under the query field; a local copy, so the style
        // callback doesn't hold the panel.
        const float width = query_width_;
        platform::Div second = platform::div().flex_row().items(platform::Align::center).w(platform::percent(100)).gap(
            platform::rems(0.5f));
        second = std::move(second)
                     .child(Input(replace_input_)
                                .size(ComponentSize::Small())
                                .focus_bordered(false)
                                .style([width](platform::StyleRefinement& s) { s.width = platform::px(width); })
                                .into_element())
                     .child(Button("replace-one")
                                .size(ComponentSize::Small())
                                .label(i18n::translate("Input.Replace"))
                                .disabled(!has_matches)
                                .tab_stop(false)
                                .on_click(act([](SearchPanel& p, Window& w, Cx& pcx) { p.replace_next(w, pcx); }))
                                .into_element())
                     .child(Button("replace-all")
                                .size(ComponentSize::Small())
                                .label(i18n::translate("Input.Replace All"))
                                .disabled(!has_matches)
                                .tab_stop(false)
                                .on_click(act([](SearchPanel& p, Window& w, Cx& pcx) { p.replace_all(w, pcx); }))
                                .into_element());
        root = std::move(root).child(platform::AnyElement(std::move(second)));
    }
    (void)rem;
    return platform::AnyElement(std::move(root));
}

// The member bodies live in this source file, so other translation units can link only against the
// modes listed here; a new mode needs its own line.
template class SearchPanel<input::InputMode>;
template class SearchPanel<input::TextareaMode>;
template class SearchPanel<input::EditorMode>;

}  // namespace component
