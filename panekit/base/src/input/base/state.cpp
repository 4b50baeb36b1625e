// The input state's members, built once here for the three modes.
#include "base/input/state.hpp"

#include <algorithm>

namespace input {

template <class M>
InputBaseState<M> InputBaseState<M>::make(platform::Window& window, Cx& cx) {
    // The state is returned by value and moves to its final place later, so the callbacks below
    // capture weak handles and the focus handle, never the address of s.
    InputBaseState s(&cx.app().text_system());
    s.focus_handle = window.focus_handle();
    s.focus_handle.tab_stop(true);
    s.blink_cursor = cx.app().template new_entity<BlinkCursor>([](BlinkCursor::Cx&) { return BlinkCursor{}; });
    s.searchable = M::kind == FieldKind::Editor;
    s.window_ = &window;
    s.view.map().set_font(window.text_style().font(), window.rem_size());
    if constexpr (is_editor_mode) s.view.mode = LayoutMode::code_editor(EditorLanguage(Languages::global(cx.app())));
    auto weak = cx.weak_entity();
    auto blink = s.blink_cursor.downgrade();
    platform::FocusHandle focus = s.focus_handle;
    s.subscriptions_.push_back(
        cx.app().intercept_keystrokes([blink, focus](const platform::Keystroke&, platform::Window& w) {
            if (focus.is_focused(w))
                (void)blink.update(w.app(), [](BlinkCursor& b, BlinkCursor::Cx& bcx) { b.pause(bcx); });
            return false;
        }));
    s.subscriptions_.push_back(window.observe_activation([weak, focus](platform::Window& w, platform::App& app) {
        // Activation alone is not enough: blinking starts only if this input also holds the focus
        // in the active window.
        if (platform::detail::window_is_active(w) && focus.is_focused(w))
            (void)weak.update(app, [](InputBaseState& self, Cx& c) { self.start_blink(c); });
    }));
    s.subscriptions_.push_back(window.on_focus(s.focus_handle, [weak](platform::Window&, platform::App& app) {
        (void)weak.update(app, [](InputBaseState& self, Cx& c) {
            self.start_blink(c);
            c.emit(InputEvent::focus());
        });
    }));
    s.subscriptions_.push_back(window.on_blur(s.focus_handle, [weak](platform::Window&, platform::App& app) {
        (void)weak.update(app, [](InputBaseState& self, Cx& c) { self.on_blur(c); });
    }));
    return s;
}

// ---- builders and setters

template <class M>
InputBaseState<M>&& InputBaseState<M>::with_default_value(std::string_view value) && {
    core_.default_value(value);
    // Diagnostics refer to positions in a text, so they are reset against the new one. Fold
    // candidates are only marked stale, since no context is available here, and render_step works
    // them out later.
    if (auto* ce = view.mode.code_editor()) ce->diagnostics.reset(core_.text);
    refresh_fold_candidates = true;
    return std::move(*this);
}

template <class M>
void InputBaseState<M>::set_value(std::string_view value, Cx& cx) {
    // The change goes through edit, unlike the builder's default value. The scroll reset and the
    // stale fold flag come afterwards, so they belong to the new text.
    edit(cx, [&](InputCore& c) { c.set_value(value); });
    view.pending_scroll = ScrollOffset{0, 0};
    if constexpr (is_editor_mode) {
        refresh_fold_candidates = true;
        reset_language_features(*this);
    }
}

template <class M>
InputPresentation InputBaseState<M>::presentation() const {
    InputPresentation p;
    p.mask_placeholder = core_.mask_pattern.placeholder();
    p.focus_handle = focus_handle;
    p.placeholder = placeholder;
    p.disabled = core_.disabled;
    p.read_only = core_.read_only;
    p.loading = loading;
    p.masked = core_.masked;
    p.is_code_editor = p.editor_chrome = M::kind == FieldKind::Editor;
    p.show_frame = show_frame;
    return p;
}

template <class M>
void InputBaseState<M>::enter_single_line(bool secondary, bool shift, Cx& cx) {
    // Enter changes no text in a single-line field. It closes the current undo group, lets the key
    // travel on and reports the press to listeners.
    core_.undo_manager.break_transaction_coalescing();
    cx.app().propagate();
    cx.emit(InputEvent::press_enter(secondary, shift));
}

template <class M>
void InputBaseState<M>::on_blur(Cx& cx) {
    core_.undo_manager.break_transaction_coalescing();
    if constexpr (is_editor_mode) {
        // Hover and completion state belongs to a focused editor, so all of it is dropped,
        // including the stored hover task.
        extras.hover_definition.clear();
        extras.hover_popover.reset();
        extras.lsp.hover_task = RequestTask();
        extras.inline_completion = InlineCompletion{};
        cx.notify();
    }
    hovered_diagnostic.reset();
    (void)blink_cursor.update(cx.app(), [](BlinkCursor& b, BlinkCursor::Cx& bcx) { b.stop(bcx); });
    // A number outside its limits is corrected when the field loses focus, not while it is typed:
    // with a minimum of 10, a typed 5 becomes 10 here, while the first digit of 50 was left alone.
    // Text that does not parse stays as it is, and so does a value whose bound the input would not
    // accept.
    if (M::kind == FieldKind::SingleLine && core_.mask_pattern.is_number() && number_step &&
        (number_step->min || number_step->max)) {
        if (auto v = platform::numbers::parse_f64(unmask_value())) {
            std::optional<double> bound;
            if (number_step->min && *v < *number_step->min) bound = number_step->min;
            else if (number_step->max && *v > *number_step->max) bound = number_step->max;
            if (bound) {
                std::string text = platform::numbers::format_f64(*bound);
                if (core_.is_valid_input(text))
                    edit(cx, [&](InputCore& c) {
                        c.replace_text_in_range_silent(Utf16Range{0, c.text.utf16_len()}, text);
                    });
            }
        }
    }
    // Emitted after the correction, so a listener that reads the value sees the corrected number.
    cx.emit(InputEvent::blur());
    cx.notify();
}

// ---- Enter and indentation

template <class M>
void InputBaseState<M>::enter(bool secondary, bool shift, Cx& cx, const platform::Action* action) {
    if constexpr (M::kind == FieldKind::SingleLine) {
        (void)action;
        enter_single_line(secondary, shift, cx);
        return;
    } else {
        if constexpr (is_editor_mode) {
            // An open menu gets the key first. If it takes it, no line break is inserted and no
            // press_enter event is sent.
            if (action && handle_action_for_context_menu(*this, cx, *action, !secondary)) return;
            if (extras.inline_completion.item) clear_inline_completion(*this, cx);
        }
        // With submit_on_enter, plain Enter leaves the text alone and travels on, while
        // Shift+Enter still inserts a line break. Both cases emit the event below.
        if (submit_on_enter && !shift) {
            core_.undo_manager.break_transaction_coalescing();
            cx.app().propagate();
        } else {
            edit(cx, [&](InputCore& c) { insert_line_breaks(c); });
        }
        cx.emit(InputEvent::press_enter(secondary, shift));
    }
}

template <class M>
std::string InputBaseState<M>::indent_of_next_line_at(std::size_t offset) const {
    const Rope& text = core_.text;
    // The end-of-line flag describes the main cursor only, so any other offset, such as a second
    // cursor's, is measured without it.
    bool affinity = offset == core_.cursor() && core_.end_of_line_affinity;
    std::size_t r0 = start_of_line_at(text, offset, affinity, row_layout(), core_.soft_wrap);
    std::size_t r1 = end_of_line_at(text, offset, affinity, row_layout(), core_.soft_wrap);
    std::shared_ptr<const LanguageConfig> config = auto_indent_config(offset);
    return indent_of_next_line(text, offset, r0, r1, tab_size(), config.get());
}

template <class M>
bool InputBaseState<M>::apply_indent(bool outdent, bool block, Cx& cx) {
    // A mode without a tab size does not indent, so the key is passed on. The same happens below
    // when the edit reports that nothing was done.
    if (!view.mode.tab_size()) {
        cx.app().propagate();
        return false;
    }
    bool done = edit(cx, [&](InputCore& c) { return input::apply_indent(c, *this, tab_size(), true, outdent, block); });
    if (!done) cx.app().propagate();
    return done;
}

template <class M>
bool InputBaseState<M>::indent_inline(Cx& cx) {
    if constexpr (is_editor_mode) {
        // A shown completion takes the key before indentation does; only when none is accepted is
        // the text indented.
        if (accept_inline_completion(*this, cx)) return true;
    }
    return apply_indent(false, false, cx);
}

template <class M>
bool InputBaseState<M>::escape(Cx& cx, const platform::Action* action) {
    if constexpr (is_editor_mode) {
        // The menu comes first and can consume the key. Clearing the inline completion does not
        // count as handling it, so the core still gets its turn, and the key travels on if the
        // core has nothing to cancel.
        if (action && handle_action_for_context_menu(*this, cx, *action, true)) return true;
        clear_inline_completion(*this, cx);
    } else {
        (void)action;
    }
    bool handled = edit(cx, [](InputCore& c) { return c.escape(); });
    if (!handled) cx.app().propagate();
    return handled;
}

// ---- search

template <class M>
void InputBaseState<M>::open_search(bool replace, Cx& cx) {
    if (!searchable) return;
    ++search_requests;
    search.open = true;
    // Asking for replace mode is not enough: the input must also allow replacing, otherwise the
    // panel opens for searching only.
    search.replace_mode = replace && can_replace(core_, replace_enabled);
    ByteRange sel = core_.range_from_utf16(core_.range_to_utf16(core_.selections.active().range()));
    std::string candidate = core_.text.slice_string(sel.start, sel.end);
    // With nothing selected, the previous query is used again, which also leaves changed false and
    // the matcher's query untouched.
    if (candidate.empty()) candidate = search.query;
    bool changed = candidate != search.query;
    if (changed) {
        search.match_anchor.reset();
        // A new query is anchored at the start of the visible text, so the current match is chosen
        // from what is on screen and not from the top of the document. Before the first layout
        // there is no anchor.
        if (view.last_layout) search.match_anchor = view.last_layout->visible_start;
        search.query = std::move(candidate);
        search.matcher.update_query(search.query, search.case_insensitive);
    } else {
        search.match_anchor.reset();
    }
    search.matcher.update(core_.text);
    // Has to follow the update above, because the position is picked among the matches of the new
    // query in the current text.
    if (changed && search.match_anchor) search.matcher.update_cursor_by_offset(*search.match_anchor);
    cx.notify();
}

template <class M>
void InputBaseState<M>::set_search_query(std::string_view query, bool case_insensitive, Cx& cx) {
    search.update_query(query, case_insensitive);
    search.matcher.update(core_.text);
    cx.notify();
}

template <class M>
std::optional<ByteRange> InputBaseState<M>::search_next(bool backwards, Cx& cx) {
    (void)cx;
    // Matches are brought up to date before stepping. The view then scrolls to the far end of the
    // match in the direction of travel, its start when going back and its end otherwise. The
    // selection is not touched here.
    search.matcher.update(core_.text);
    auto m = backwards ? search.matcher.next_back() : search.matcher.next();
    if (m) scroll_to(backwards ? m->start : m->end, ScrollHint::None, is_editor_mode);
    return m;
}

template <class M>
bool InputBaseState<M>::replace_current_search_match(std::string_view replacement, Cx& cx) {
    // The match ranges must fit the present text before the edit begins, since ranges from an
    // older text would replace the wrong bytes. replace_all_search_matches does the same.
    search.matcher.update(core_.text);
    return edit(cx, [&](InputCore& c) {
        return input::replace_current_search_match(c, *this, search, replacement, replace_enabled);
    });
}

template <class M>
std::size_t InputBaseState<M>::replace_all_search_matches(std::string_view replacement, Cx& cx) {
    search.matcher.update(core_.text);
    return edit(cx, [&](InputCore& c) {
        return input::replace_all_search_matches(c, *this, search, replacement, replace_enabled);
    });
}

template <class M>
void InputBaseState<M>::replace_all(std::string_view text, Cx& cx) {
    edit(cx, [&](InputCore& c) {
        c.replace_text(text);
        // The replacement may leave several cursors behind. One is kept, with its id, and placed
        // at offset 0 to agree with the scroll reset below.
        c.selections.keep_active();
        c.selections.active_mut() = Selection::cursor(c.selections.active().id, 0);
    });
    if constexpr (is_editor_mode) {
        refresh_fold_candidates = true;
        reset_language_features(*this);
    }
    view.pending_scroll = ScrollOffset{0, 0};
    cx.notify();
}

// ---- the render's steps

template <class M>
void InputBaseState<M>::render_step(Cx& cx) {
    // Setters only raise the flag, so several changes before a frame cost one full pass here.
    if (!refresh_fold_candidates) return;
    edit(cx, [&](InputCore& c) {
        // Describes the whole text as replaced by itself: the same rope before and after, and an
        // inserted length equal to its size. The highlighter then covers everything and not just
        // an edited range.
        HighlighterUpdate request{ByteRange{0, c.text.len()}, &c.text, &c.text, c.text.len(),
                                  fold_node_types.value_or(std::vector<std::string>{}), true};
        update_highlighter(request);
    });
    if constexpr (is_editor_mode) {
        apply_all_fold_candidates();
        refresh_language_features(*this, cx);
    }
    refresh_fold_candidates = false;
    // Comes last because the steps above may have created a highlighter, and the view needs its
    // address.
    sync_view();
}

template <class M>
InputBaseState<M>&& InputBaseState<M>::language(std::string name) && {
    if (auto* ce = view.mode.code_editor()) {
        ce->language.set_name(std::move(name));
        // A highlighter built for the previous language cannot be kept. The builder has no
        // context, so folds wait for render_step.
        view.mode.reset_highlighter();
        refresh_fold_candidates = true;
    }
    return std::move(*this);
}

template <class M>
void InputBaseState<M>::set_language(std::string name, Cx& cx) {
    auto* ce = view.mode.code_editor();
    if (!ce) return;
    // Compared before set_name overwrites the old name. Two names with the same canonical form
    // keep the existing highlighter and its folds.
    bool same = ce->language.canonical_name() == ce->language.canonical_name_of(name);
    ce->language.set_name(std::move(name));
    if (!same) {
        view.mode.reset_highlighter();
        refresh_fold_candidates = true;
        // The view holds a plain pointer to the highlighter, so it has to be refreshed as soon as
        // the mode drops the old one.
        sync_view();
    }
    cx.notify();
}

template <class M>
void InputBaseState<M>::sync_view() {
    // The view is given plain addresses of this object's members. They go stale when the state is
    // moved or the highlighter is replaced, so this must run again after either.
    view.search = &search;
    auto* ce = view.mode.code_editor();
    view.diagnostics = ce ? &ce->diagnostics : nullptr;
    view.highlighter = ce ? ce->highlighter->get() : nullptr;
    if constexpr (is_editor_mode) {
        view.inline_completion.reset();
        if (extras.inline_completion.item) view.inline_completion = extras.inline_completion.item->insert_text;
        sync_editor_hooks(*this);
    } else {
        // A text area's only per-frame hook: the caret follow leaves the drag's edge auto-scroll alone.
        auto* current = dynamic_cast<AutoScrollHooks*>(view.hooks.get());
        // The hooks are rebuilt only when they do not point at this object's auto_scroll.
        // Comparing the address also catches hooks made before the state was moved.
        if (!current || current->auto_scroll != &auto_scroll)
            view.hooks = std::make_shared<AutoScrollHooks>(&auto_scroll);
    }
}

template <class M>
platform::Window* InputBaseState<M>::window(platform::App& app) const {
    // The stored pointer is compared and never followed, so a window that is no longer in the
    // app's list gives null instead of a dangling pointer.
    for (platform::Window* w : app.windows())
        if (w == window_) return w;
    return nullptr;
}

// ---- InputHost

template <class M>
void InputBaseState<M>::pause_blink() {
    if (cx_) (void)blink_cursor.update(cx_->app(), [](BlinkCursor& b, BlinkCursor::Cx& bcx) { b.pause(bcx); });
}

template <class M>
BoundaryContext InputBaseState<M>::boundary_context() const {
    // The two buffers are members that every call refills, so a later call changes their contents.
    boundary_widgets_.clear();
    for (const auto& w : view.inline_widgets) boundary_widgets_.push_back(w.range);
    boundary_folds_ = to_folded_lines(view.map().save_folds());
    return BoundaryContext{boundary_widgets_, boundary_folds_};
}

template <class M>
const RowLayout* InputBaseState<M>::row_layout() const {
    // Builds the layout anew from the current view and text, and returns the address of a member.
    // Each call replaces the object an earlier pointer refers to, so the pointer should not be
    // kept across calls.
    row_layout_.emplace(view, core_.text);
    return &*row_layout_;
}

template <class M>
std::optional<ClipboardItem> InputBaseState<M>::read_clipboard() {
    if (!cx_ || !cx_->app().services().clipboard) return std::nullopt;
    auto text = cx_->app().services().clipboard->read_text();
    if (!text) return std::nullopt;
    return ClipboardItem{std::move(text)};
}

template <class M>
std::optional<std::string> InputBaseState<M>::read_primary_selection() {
    if (!cx_ || !cx_->app().services().clipboard) return std::nullopt;
    return cx_->app().services().clipboard->read_primary();
}

template <class M>
void InputBaseState<M>::publish_primary_selection() {
    // Only a change of what is selected is written: edits and frames that keep
    // the selection leave the desktop's primary selection to whoever set it.
    const ByteRange selected = core_.selections.active().range();
    if (selected == primary_published_) return;
    // Recorded before the checks below, so ranges that are not written count as changes too.
    // Selecting 2..5, collapsing to 5..5 and selecting 2..5 again therefore writes the text twice.
    primary_published_ = selected;
    // Masked text is never written out. The length check guards the slice against a range that
    // reaches past the text.
    if (selected.start >= selected.end || selected.end > core_.text.len() || core_.masked || !cx_) return;
    if (auto& clipboard = cx_->app().services().clipboard)
        clipboard->write_primary(core_.text.slice_string(selected.start, selected.end));
}

template <class M>
void InputBaseState<M>::write_clipboard(std::string text) {
    if (cx_ && cx_->app().services().clipboard) cx_->app().services().clipboard->write_text(std::move(text));
}

template <class M>
void InputBaseState<M>::on_item_edited(const Rope& before, ByteRange range, std::string_view inserted,
                                       const Rope& after) {
    // Order matters for one edit: folds are moved using the text before it, then a prepared map
    // takes the new text, then the highlighter is updated. Only after that can the fold merge
    // below ask the highlighter for new ranges.
    view.map().adjust_folds_for_edit(before, range, inserted);
    if (view.map().is_prepared()) view.map().on_text_changed(after, range, inserted);
    HighlighterUpdate request{range, &before, &after, inserted.size(),
                              fold_node_types.value_or(std::vector<std::string>{}), true};
    update_highlighter(request);
    if constexpr (is_editor_mode) {
        // The edited stretch is given in the new text: replacing 4..9 with two bytes covers 4..6.
        merge_fold_candidates_for_edit(after, range.start, range.start + inserted.size());
        extras.decorations.adjust(range, inserted.size());
    }
    // The observer runs last, when the map, the highlighter and the decorations already match the
    // new text.
    if (edit_observer) edit_observer(before, range, inserted);
}

template <class M>
void InputBaseState<M>::on_edits_done(const Rope& text) {
    // The row count below depends on this. Auto-grow follows wrapped rows and not lines, so a long
    // line that wraps makes the input taller.
    view.map().ensure_text_prepared(text);
    if (M::kind != FieldKind::SingleLine) view.mode.update_auto_grow(view.map().wrapper().total_rows());
    // Without a query there is nothing to match; a new query takes the text then.
    if (search.matcher.has_pattern()) search.matcher.update(text);
    if constexpr (is_editor_mode) {
        if (auto* ce = view.mode.code_editor()) ce->diagnostics.reset(text);
        // Language features are refreshed once for the whole batch of edits, not for each item.
        if (cx_) refresh_language_features(*this, *cx_);
    }
}

template <class M>
void InputBaseState<M>::on_composition_edit(const Rope& before, ByteRange range, std::string_view inserted,
                                            const Rope& after) {
    // A composition step is a single edit, so it runs the per-item work and the closing work
    // together.
    on_item_edited(before, range, inserted, after);
    on_edits_done(after);
}

template <class M>
void InputBaseState<M>::on_text_typed(ByteRange target, std::string_view text) {
    if constexpr (is_editor_mode) {
        if (cx_) handle_completion_trigger(*this, *cx_, target, text);
    } else {
        (void)target;
        (void)text;
    }
}

template <class M>
void InputBaseState<M>::reset_highlighter() {
    view.mode.reset_highlighter();
    sync_view();
    if (cx_) cx_->notify();
}

template <class M>
void InputBaseState<M>::after_movement() {
    if constexpr (is_editor_mode) {
        if (cx_) {
            // The menu and the inline completion belong to the place the cursor has left, so both
            // go away with any movement.
            hide_context_menu(*this, *cx_);
            clear_inline_completion(*this, *cx_);
        }
    }
}

template <class M>
void InputBaseState<M>::apply_highlighter_fold_candidates(std::vector<FoldRange> ranges) {
    // The highlighter can deliver ranges later through its sink, so folding is checked again at
    // this point.
    if (auto* ce = view.mode.code_editor(); !ce || !ce->folding) return;
    ranges.insert(ranges.end(), view.extra_fold_ranges.begin(), view.extra_fold_ranges.end());
    // Candidates are stated in lines of the current text, so the map must be prepared for that
    // text before it takes them.
    view.map().ensure_text_prepared(core_.text);
    view.map().set_fold_candidates(std::move(ranges));
}

// ---- private

template <class M>
void InputBaseState<M>::sync_core_with_mode() {
    // Only a code editor has these settings; in other modes the core keeps the values it already
    // has.
    if (auto* ce = view.mode.code_editor()) {
        core_.auto_close = ce->auto_close;
        core_.language_config = view.mode.language_config();
    }
    sync_view();
}

template <class M>
std::shared_ptr<const LanguageConfig> InputBaseState<M>::auto_indent_config(std::size_t offset) const {
    const auto* ce = view.mode.code_editor();
    if (!ce || !ce->auto_indent) return nullptr;
    auto config = view.mode.language_config();
    // Null stands for no language rules at this offset, which includes any syntax context other
    // than code. Callers then leave out the language-based indent and the bracket handling.
    if (!config || view.mode.syntax_context_at(core_.text, offset) != SyntaxContext::Code) return nullptr;
    return config;
}

template <class M>
void InputBaseState<M>::insert_line_breaks(InputCore& c) {
    if (c.selections.size() > 1) {
        // Merged first, so that no two edits touch the same text. Each indent is then computed
        // from the unchanged text, before any line break goes in.
        c.selections.merge_overlapping();
        std::vector<EditItem> items;
        for (const Selection& sel : c.selections.all()) {
            std::string t = "\n";
            if constexpr (is_editor_mode) t += indent_of_next_line_at(sel.head());
            items.push_back({sel.range(), std::move(t)});
        }
        // Merging puts the active selection in front, so the items have to be brought back into
        // text order.
        std::stable_sort(items.begin(), items.end(),
                         [](const EditItem& a, const EditItem& b) { return a.range.start < b.range.start; });
        c.undo_manager.pending_kind = UndoKind::NoMerge;
        c.replace_text_in_ranges(std::move(items));
        pause_blink();
        return;
    }
    // NoMerge makes each Enter an undo step of its own, apart from the typing around it.
    c.undo_manager.pending_kind = UndoKind::NoMerge;
    if constexpr (is_editor_mode) {
        const Selection active = c.selections.active();
        std::size_t at = c.cursor();
        auto config = auto_indent_config(at);
        // Bracket handling needs a plain cursor and a language configuration. With selected text,
        // or outside code, Enter goes on to the ordinary line break below.
        if (active.is_empty() && config) {
            bool affinity = c.end_of_line_affinity;
            std::size_t row_start = start_of_line_at(c.text, at, affinity, row_layout(), c.soft_wrap);
            if (auto between = enter_between_brackets(c.text, at, row_start, tab_size(), *config)) {
                c.replace_text_in_range_silent(std::nullopt, between->inserted);
                // The cursor belongs at the position worked out together with the inserted text,
                // which need not be its end. The preferred column has to follow this move.
                c.selections.active_mut() = Selection::cursor(c.selections.active().id, between->cursor);
                c.update_preferred_column();
                // Recorded after the cursor is placed, so the undo manager gets the final position
                // and not the one the replacement left.
                c.undo_manager.record_selections(c.selections.all(), c.selections.all());
                pause_blink();
                return;
            }
        }
        // The indent is an argument, so it is computed from the text as it was before the
        // replacement.
        c.replace_text_in_range_silent(std::nullopt, "\n" + indent_of_next_line_at(at));
    } else {
        c.replace_text_in_range_silent(std::nullopt, "\n");
    }
    pause_blink();
}

template <class M>
void InputBaseState<M>::update_highlighter(const HighlighterUpdate& request) {
    if (!view.mode.is_code_editor() || !view.syntax_highlighting) return;
    // Without a context there is neither a window nor a weak handle, and both callbacks below
    // return without doing anything.
    platform::Window* w = cx_ ? window(cx_->app()) : nullptr;
    auto weak = cx_ ? std::optional<platform::WeakEntity<InputBaseState>>(cx_->weak_entity()) : std::nullopt;
    view.mode.update_highlighter(
        request,
        [&](HighlighterCell& cell, const InputEdit& e, const Rope& text, bool folding) {
            if (!w || !cx_) return;
            if constexpr (is_editor_mode) {
                cell.with([&](InputHighlighter* h) {
                    if (h) h->update(e, text, folding, *w, cx_->app());
                });
            } else {
                (void)cell;
                (void)e;
                (void)text;
                (void)folding;
            }
        },
        [&](InputHighlighter& fresh) {
            if (!weak || !cx_) return;
            platform::App* app = &cx_->app();
            // The highlighter keeps this callback, so it holds a weak handle: it does not keep the
            // state alive, and ranges that arrive after the state is gone are dropped.
            fresh.set_input_fold_candidates_sink([weak = *weak, app](std::vector<FoldRange> ranges) {
                (void)weak.update(*app, [&](InputBaseState& self, Cx& c) {
                    self.apply_highlighter_fold_candidates(std::move(ranges));
                    c.notify();
                });
            });
        });
}

template <class M>
void InputBaseState<M>::apply_all_fold_candidates() {
    auto* ce = view.mode.code_editor();
    if (!ce || !ce->folding) return;
    std::vector<FoldRange> ranges;
    bool present = false;
    ce->highlighter->with([&](InputHighlighter* h) {
        if (h) {
            present = true;
            ranges = h->fold_ranges(core_.text);
        }
    });
    // present separates a missing highlighter from one that found no ranges. An empty result still
    // replaces the old candidates, while a missing highlighter leaves them alone.
    if (present) apply_highlighter_fold_candidates(std::move(ranges));
}

template <class M>
void InputBaseState<M>::merge_fold_candidates_for_edit(const Rope& text, std::size_t start, std::size_t end) {
    auto* ce = view.mode.code_editor();
    // Only the edited stretch is queried, which relies on a prepared map that already holds
    // candidates for the other lines.
    if (!ce || !ce->folding || !view.map().is_prepared()) return;
    std::vector<FoldRange> fresh;
    bool present = false;
    ce->highlighter->with([&](InputHighlighter* h) {
        if (h) {
            present = true;
            fresh = h->fold_ranges_for_edit(start, std::min(end, text.len()), text);
        }
    });
    if (!present) return;
    // Offsets are capped at the text's length before they become lines. Candidates on lines first
    // to last give way to the fresh ones.
    std::size_t first = text.offset_to_line(std::min(start, text.len()));
    std::size_t last = text.offset_to_line(std::min(end, text.len()));
    view.map().fold_map_mut().merge_candidates_for_edit(first, last, std::move(fresh));
    // A deletion can leave candidates beyond the last line. They are cut back before the map is
    // refreshed from them.
    view.map().fold_map_mut().clamp_to_lines(text.line_count());
    view.map().refresh();
}

template <class M>
void InputBaseState<M>::start_blink(Cx& cx) {
    (void)blink_cursor.update(cx.app(), [](BlinkCursor& b, BlinkCursor::Cx& bcx) { b.start(bcx); });
}

// ---- the input-method interface

namespace {

std::optional<Utf16Range> convert(std::optional<platform::Utf16Range> r) {
    if (!r) return std::nullopt;
    return Utf16Range{r->start, r->end};
}

}  // namespace

template <class M>
std::optional<std::string> InputStateHandler<M>::text_for_range(platform::Utf16Range range,
                                                                std::optional<platform::Utf16Range>* adjusted) {
    // A masked input never hands its text out.
    if (entity_.read(app_).core().masked) return std::nullopt;
    return run([&](InputCore& c) {
        Utf16Range got;
        std::string text = c.text_for_range({range.start, range.end}, &got);
        // The range actually read can differ from the one asked for, so it is handed back when the
        // caller provides a place for it.
        if (adjusted) *adjusted = platform::Utf16Range{got.start, got.end};
        return text;
    });
}

template <class M>
std::optional<platform::Utf16Selection> InputStateHandler<M>::selected_text_range(bool) {
    return run([](InputCore& c) {
        auto r = c.selected_text_range();
        // The selection is reported as not reversed whatever its direction, and the argument is
        // ignored.
        return platform::Utf16Selection{{r.start, r.end}, false};
    });
}

template <class M>
std::optional<platform::Utf16Range> InputStateHandler<M>::marked_text_range() {
    return run([](InputCore& c) -> std::optional<platform::Utf16Range> {
        auto r = c.marked_text_range();
        if (!r) return std::nullopt;
        return platform::Utf16Range{r->start, r->end};
    });
}

template <class M>
void InputStateHandler<M>::unmark_text() {
    run([](InputCore& c) { c.unmark_text(); });
}

template <class M>
void InputStateHandler<M>::reveal_edited_text(std::optional<platform::Utf16Range> range) {
    if constexpr (InputBaseState<M>::is_editor_mode) {
        // Typed text never goes into lines a fold hides: the fold opens first.
        entity_.update(app_, [&](InputBaseState<M>& s, typename InputBaseState<M>::Cx& cx) {
            const Rope& text = s.core().text;
            if (!s.view.map().is_prepared() || s.view.map().fold_map().folded().empty()) return;
            std::vector<ByteRange> edited;
            // A given range is in UTF-16 units and is converted to bytes. Without one the edit
            // applies to the selections, so the lines of each of them are checked.
            if (range) edited.push_back({text.utf16_to_offset(range->start), text.utf16_to_offset(range->end)});
            else
                for (const Selection& sel : s.core().selections.all()) edited.push_back(sel.range());
            bool opened = false;
            // The |= still makes the call for every range, where || would stop after the first
            // opened fold and leave the others closed.
            for (const ByteRange& r : edited)
                opened |= open_folds_hiding(s.view, text.offset_to_line(std::min(r.start, text.len())),
                                            text.offset_to_line(std::min(r.end, text.len())));
            if (opened) {
                s.view.map().refresh();
                cx.notify();
            }
        });
    }
}

template <class M>
void InputStateHandler<M>::replace_text_in_range(std::optional<platform::Utf16Range> range, std::string_view text) {
    reveal_edited_text(range);
    run([&](InputCore& c) {
        // Cleared first, so a flag left set by an earlier silent replacement does not carry over
        // to this text.
        c.silent_replace_text = false;
        c.replace_text_in_range(convert(range), text);
    });
}

template <class M>
void InputStateHandler<M>::replace_and_mark_text_in_range(std::optional<platform::Utf16Range> range,
                                                          std::string_view text,
                                                          std::optional<platform::Utf16Range> selected) {
    reveal_edited_text(range);
    run([&](InputCore& c) { c.replace_and_mark_text_in_range(convert(range), text, convert(selected)); });
}

template <class M>
std::optional<platform::Bounds> InputStateHandler<M>::bounds_for_range(platform::Utf16Range range) {
    const auto& s = entity_.read(app_);
    return input::bounds_for_range(s.core(), s.view, Utf16Range{range.start, range.end});
}

template <class M>
std::optional<std::size_t> InputStateHandler<M>::character_index_for_point(platform::Point point) {
    const auto& s = entity_.read(app_);
    return input::character_index_for_point(s.core(), s.view, point);
}

template <class M>
bool InputStateHandler<M>::accepts_text_input() {
    const InputCore& c = entity_.read(app_).core();
    return !c.disabled && !c.read_only;
}

template <class M>
bool InputStateHandler<M>::is_masked() {
    return entity_.read(app_).core().masked;
}

template <class M>
InputBaseState<M>::InputBaseState(InputBaseState&&) noexcept = default;
template <class M>
InputBaseState<M>::~InputBaseState() = default;

// The member templates are defined in a source file, so other sources can link only against the
// modes listed here. A new mode needs its own pair of lines.
template class InputBaseState<InputMode>;
template class InputBaseState<TextareaMode>;
template class InputBaseState<EditorMode>;
template class InputStateHandler<InputMode>;
template class InputStateHandler<TextareaMode>;
template class InputStateHandler<EditorMode>;

}  // namespace input
