#pragma once
// The state entity behind every text field: a single-line input, a text area
// or a code editor, one generic type over a view.mode. It owns the editing core, the
// focus handle, the cursor blink and its subscriptions, and connects the core
// to its entity: events, repaints, the blink pause and the clipboard.
//
// Every edit runs inside an update of the entity: `edit(cx, f)` hands the core
// to `f` with the entity's context bound, so the core's effects reach the UI.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/input/blink_cursor.hpp"
#include "base/input/editor/display_map.hpp"
#include "base/input/editor/editor_commands.hpp"
#include "base/input/editor/editor_extras.hpp"
#include "base/input/editor/editor_features.hpp"
#include "base/input/editor/indent.hpp"
#include "base/input/editor/language.hpp"
#include "base/input/editor/search.hpp"
#include "base/input/input_core.hpp"
#include "base/input/layout_mode.hpp"
#include "base/input/movement.hpp"
#include "platform/action.hpp"
#include "base/input/display_row_layout.hpp"
#include "base/input/auto_scroll.hpp"
#include "base/input/pointer.hpp"
#include "base/input/text_geometry.hpp"
#include "base/input/text_view.hpp"
#include "platform/app.hpp"
#include "platform/focus.hpp"
#include "platform/input_handler.hpp"
#include "platform/numbers.hpp"
#include "platform/services.hpp"
#include "platform/window.hpp"

namespace input {

struct InputMode {
    static constexpr FieldKind kind = FieldKind::SingleLine;
};
struct TextareaMode {
    static constexpr FieldKind kind = FieldKind::Textarea;
};
struct EditorMode {
    static constexpr FieldKind kind = FieldKind::Editor;
};

// Stepping of numeric single-line fields.
struct NumberStep {
    double step = 1.0;
    std::optional<double> min;
    std::optional<double> max;
};

// The snapshot the framed input component reads every render.
struct InputPresentation {
    std::optional<std::string> mask_placeholder;
    platform::FocusHandle focus_handle;
    std::string placeholder;
    bool disabled = false;
    bool read_only = false;
    bool loading = false;
    bool masked = false;
    bool is_code_editor = false;
    bool editor_chrome = false;
    bool show_frame = false;
};

// What the single-line and text-area modes carry beside the shared fields: nothing.
struct NoExtras {};

// Routes a key action to the open completion (0) or code-action (1) menu; true when the menu took it.
using ContextMenuActionHandler =
    std::function<bool(int menu_kind, const platform::Action& action, platform::Window& window, platform::App& cx)>;

template <class M>
class InputStateHandler;

// Tells the text element whether a drag's edge auto-scroll runs.
class AutoScrollHooks final : public TextElementHooks {
public:
    explicit AutoScrollHooks(const AutoScroll* a) : auto_scroll(a) {}
    const AutoScroll* auto_scroll;
    bool auto_scroll_active() const override { return auto_scroll->is_active(); }
};

template <class M>
class InputBaseState final : public InputHost {
public:
    using Cx = platform::Context<InputBaseState<M>>;
    static constexpr bool is_editor_mode = M::kind == FieldKind::Editor;
    using Handler = InputStateHandler<M>;
    static constexpr FieldKind mode_kind = M::kind;

    // Builds the state inside `App::new_entity`; the window gives the focus and
    // blur listeners and its activation.
    static InputBaseState make(platform::Window& window, Cx& cx) {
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
        s.subscriptions_.push_back(cx.observe(s.blink_cursor, [](InputBaseState&, Cx& c) { c.notify(); }));
        s.subscriptions_.push_back(window.observe_activation([weak, focus](platform::Window& w, platform::App& app) {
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

    InputBaseState(InputBaseState&&) noexcept = default;
    InputBaseState& operator=(InputBaseState&&) noexcept = default;

    // Runs `f(InputCore&)` with the entity's context bound for the core's effects.
    template <class F>
    auto edit(Cx& cx, F&& f) {
        struct Bind {
            InputBaseState& s;
            Cx* saved;
            ~Bind() { s.cx_ = saved; }
        } bind{*this, cx_};
        cx_ = &cx;
        core_.set_host(this);
        sync_core_with_mode();
        // The edit may have replaced the highlighter the view points at.
        struct Resync {
            InputBaseState& s;
            ~Resync() { s.sync_view(); }
        } resync{*this};
        return f(core_);
    }

    const InputCore& core() const { return core_; }

    // ---- builders and setters
    InputBaseState&& with_placeholder(std::string text) && {
        placeholder = std::move(text);
        return std::move(*this);
    }
    InputBaseState&& with_default_value(std::string_view value) && {
        core_.default_value(value);
        if (auto* ce = view.mode.code_editor()) ce->diagnostics.reset(core_.text);
        refresh_fold_candidates = true;
        return std::move(*this);
    }
    void set_value(std::string_view value, Cx& cx) {
        edit(cx, [&](InputCore& c) { c.set_value(value); });
        view.pending_scroll = ScrollOffset{0, 0};
        if constexpr (is_editor_mode) {
            refresh_fold_candidates = true;
            reset_language_features(*this);
        }
    }
    void set_loading(bool on, Cx& cx) {
        loading = on;
        cx.notify();
    }
    std::string unmask_value() const { return core_.unmask_value(); }
    InputPresentation presentation() const {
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
    InputCore& configure() { return core_; }  // flags and masks, before or between edits
    // The text element lays out and stores its frame through these.
    InputCore& core_mut() {
        core_.set_host(this);
        return core_;
    }

    // Enter of a single-line field: never edits; the key event propagates.
    void enter_single_line(bool secondary, bool shift, Cx& cx) {
        core_.undo_manager.break_transaction_coalescing();
        cx.app().propagate();
        cx.emit(InputEvent::press_enter(secondary, shift));
    }

    // The blur steps.
    void on_blur(Cx& cx) {
        core_.undo_manager.break_transaction_coalescing();
        if constexpr (is_editor_mode) {
            extras.hover_definition.clear();
            extras.hover_popover.reset();
            extras.lsp.hover_task = RequestTask();
            extras.inline_completion = InlineCompletion{};
            cx.notify();
        }
        hovered_diagnostic.reset();
        (void)blink_cursor.update(cx.app(), [](BlinkCursor& b, BlinkCursor::Cx& bcx) { b.stop(bcx); });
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
        cx.emit(InputEvent::blur());
        cx.notify();
    }

    // ---- Enter and indentation

    // Enter in every mode; `action` is offered to an open completion or
    // code-action menu first (code editor), and `PressEnter` ends it.
    void enter(bool secondary, bool shift, Cx& cx, const platform::Action* action = nullptr) {
        if constexpr (M::kind == FieldKind::SingleLine) {
            enter_single_line(secondary, shift, cx);
            return;
        } else {
            if constexpr (is_editor_mode) {
                if (action && handle_action_for_context_menu(*this, cx, *action, !secondary)) return;
                if (extras.inline_completion.item) clear_inline_completion(*this, cx);
            }
            if (submit_on_enter && !shift) {
                core_.undo_manager.break_transaction_coalescing();
                cx.app().propagate();
            } else {
                edit(cx, [&](InputCore& c) { insert_line_breaks(c); });
            }
            cx.emit(InputEvent::press_enter(secondary, shift));
        }
    }

    // The indentation of a line opened at `offset` (code editor rules; the other
    // modes copy the row's indentation).
    std::string indent_of_next_line_at(std::size_t offset) const {
        const Rope& text = core_.text;
        bool affinity = offset == core_.cursor() && core_.end_of_line_affinity;
        std::size_t r0 = start_of_line_at(text, offset, affinity, row_layout(), core_.soft_wrap);
        std::size_t r1 = end_of_line_at(text, offset, affinity, row_layout(), core_.soft_wrap);
        std::shared_ptr<const LanguageConfig> config = auto_indent_config(offset);
        return indent_of_next_line(text, offset, r0, r1, tab_size(), config.get());
    }

    // Indent or outdent (lines or at the cursors). False: the action goes on to
    // the next handler (disabled, read-only or auto-growing input).
    bool apply_indent(bool outdent, bool block, Cx& cx) {
        if (!view.mode.tab_size()) {
            cx.app().propagate();
            return false;
        }
        bool done = edit(cx, [&](InputCore& c) { return input::apply_indent(c, *this, tab_size(), true, outdent, block); });
        if (!done) cx.app().propagate();
        return done;
    }

    // Tab at the cursors: a shown inline completion is taken first (code editor).
    bool indent_inline(Cx& cx) {
        if constexpr (is_editor_mode) {
            if (accept_inline_completion(*this, cx)) return true;
        }
        return apply_indent(false, false, cx);
    }

    // Escape: an open menu takes it first (code editor), then the inline
    // completion goes; false when the key should propagate.
    bool escape(Cx& cx, const platform::Action* action = nullptr) {
        if constexpr (is_editor_mode) {
            if (action && handle_action_for_context_menu(*this, cx, *action, true)) return true;
            clear_inline_completion(*this, cx);
        }
        bool handled = edit(cx, [](InputCore& c) { return c.escape(); });
        if (!handled) cx.app().propagate();
        return handled;
    }

    TabSize tab_size() const { return view.mode.tab_size() ? *view.mode.tab_size() : TabSize{}; }

    // ---- search

    // Opens the find panel (the replace row when asked and allowed) with the
    // selected text as the query, or the last query when nothing is selected.
    void open_search(bool replace, Cx& cx) {
        if (!searchable) return;
        ++search_requests;
        search.open = true;
        search.replace_mode = replace && can_replace(core_, replace_enabled);
        ByteRange sel = core_.range_from_utf16(core_.range_to_utf16(core_.selections.active().range()));
        std::string candidate = core_.text.slice_string(sel.start, sel.end);
        if (candidate.empty()) candidate = search.query;
        bool changed = candidate != search.query;
        if (changed) {
            search.match_anchor.reset();
            if (view.last_layout) search.match_anchor = view.last_layout->visible_start;
            search.query = std::move(candidate);
            search.matcher.update_query(search.query, search.case_insensitive);
        } else {
            search.match_anchor.reset();
        }
        search.matcher.update(core_.text);
        if (changed && search.match_anchor) search.matcher.update_cursor_by_offset(*search.match_anchor);
        cx.notify();
    }
    // The find panel's query field changed.
    void set_search_query(std::string_view query, bool case_insensitive, Cx& cx) {
        search.update_query(query, case_insensitive);
        search.matcher.update(core_.text);
        cx.notify();
    }
    // The next (or previous) match becomes current, wrapping around, and is
    // scrolled into view; the selections stay.
    std::optional<ByteRange> search_next(bool backwards, Cx& cx) {
        (void)cx;
        search.matcher.update(core_.text);
        auto m = backwards ? search.matcher.next_back() : search.matcher.next();
        if (m) scroll_to(backwards ? m->start : m->end, ScrollHint::None, is_editor_mode);
        return m;
    }
    bool replace_current_search_match(std::string_view replacement, Cx& cx) {
        search.matcher.update(core_.text);
        return edit(cx, [&](InputCore& c) {
            return input::replace_current_search_match(c, *this, search, replacement, replace_enabled);
        });
    }
    // Every match replaced as one undoable edit; answers how many.
    std::size_t replace_all_search_matches(std::string_view replacement, Cx& cx) {
        search.matcher.update(core_.text);
        return edit(cx, [&](InputCore& c) {
            return input::replace_all_search_matches(c, *this, search, replacement, replace_enabled);
        });
    }
    // The programmatic replacement of the whole text (also on a disabled or
    // read-only input): one undoable edit, the cursor at 0.
    void replace_all(std::string_view text, Cx& cx) {
        edit(cx, [&](InputCore& c) {
            c.replace_text(text);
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

    // While `refresh_fold_candidates` is set: the highlighter sees the whole
    // text, the fold candidates are rebuilt from it and the language features
    // refreshed. The view calls it on every render.
    void render_step(Cx& cx) {
        if (!refresh_fold_candidates) return;
        edit(cx, [&](InputCore& c) {
            HighlighterUpdate request{ByteRange{0, c.text.len()}, &c.text, &c.text, c.text.len(),
                                      fold_node_types.value_or(std::vector<std::string>{}), true};
            update_highlighter(request);
        });
        if constexpr (is_editor_mode) {
            apply_all_fold_candidates();
            refresh_language_features(*this, cx);
        }
        refresh_fold_candidates = false;
        sync_view();
    }

    // The code editor's highlighter factory (installed once, by the framed input).
    void ensure_highlighter_factory(std::shared_ptr<const HighlighterFactory> factory) {
        view.mode.ensure_highlighter_factory(std::move(factory));
    }
    // Builder: the language of a code editor; the next render builds its highlighter.
    InputBaseState&& language(std::string name) && {
        if (auto* ce = view.mode.code_editor()) {
            ce->language.set_name(std::move(name));
            view.mode.reset_highlighter();
            refresh_fold_candidates = true;
        }
        return std::move(*this);
    }
    // A new language rebuilds the highlighter on the next render; the same
    // language (after canonicalisation) keeps it.
    void set_language(std::string name, Cx& cx) {
        auto* ce = view.mode.code_editor();
        if (!ce) return;
        bool same = ce->language.canonical_name() == ce->language.canonical_name_of(name);
        ce->language.set_name(std::move(name));
        if (!same) {
            view.mode.reset_highlighter();
            refresh_fold_candidates = true;
            sync_view();
        }
        cx.notify();
    }
    void set_line_number(bool show, Cx& cx) {
        if (auto* ce = view.mode.code_editor()) ce->line_number = show;
        cx.notify();
    }
    // Points the text element's view at what this state owns: the search, the
    // diagnostics, the highlighter, the inline completion and (code editor) the
    // per-frame hooks. The input view calls it on every render; edits call it too.
    // Only on the live entity: the pointers are to this object, which a builder still moves.
    void sync_view() {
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
            if (!current || current->auto_scroll != &auto_scroll)
                view.hooks = std::make_shared<AutoScrollHooks>(&auto_scroll);
        }
    }

    // The window the state was made in, while it is open.
    platform::Window* window(platform::App& app) const {
        for (platform::Window* w : app.windows())
            if (w == window_) return w;
        return nullptr;
    }

    // ---- the input view (defined with the view, for the three modes)
    platform::AnyElement render(platform::Window& window, Cx& cx);
    void on_mouse_down(const platform::MouseDownEvent& event, platform::Window& window, Cx& cx);
    void on_mouse_up(const platform::MouseUpEvent& event, platform::Window& window, Cx& cx);
    void on_mouse_move(const platform::MouseMoveEvent& event, platform::Window& window, Cx& cx);
    void on_scroll_wheel(const platform::ScrollWheelEvent& event, platform::Window& window, Cx& cx);
    // Window-wide while the text element is drawn: a drag keeps selecting
    // outside the input, a release anywhere ends the gesture.
    void on_window_drag(const platform::MouseMoveEvent& event, platform::Window& window, Cx& cx);
    void on_window_mouse_up(const platform::MouseUpEvent& event, platform::Window& window, Cx& cx);
    HitResult resolve_mouse_position(platform::Point point) const;
    // The scroll offset clamped to the content (none: keep that axis); true when it changed.
    bool update_scroll_offset(std::optional<platform::Point> offset, Cx& cx);

    // ---- pointer gestures
    PointerGesture pointer;
    AutoScroll auto_scroll;
    bool right_click_menu = true;
    // Installed by the component layer to show the input's context menu.
    std::shared_ptr<RightClickHandler> right_click_handler;

    // ---- fields of the text element and the framed component
    platform::FocusHandle focus_handle;
    platform::Entity<BlinkCursor> blink_cursor;
    std::string placeholder;
    std::optional<NumberStep> number_step = NumberStep{};
    // What the text element reads and writes: layout mode, display map, style,
    // decorations, the last layout and the scroll position.
    TextViewState view;
    bool loading = false;
    bool searchable = false;
    bool replace_enabled = true;
    bool show_frame = false;
    bool submit_on_enter = false;

    // ---- layout, folds, search and language features
    SearchSession search;
    std::uint64_t search_requests = 0;
    [[no_unique_address]] std::conditional_t<is_editor_mode, EditorExtras, NoExtras> extras;
    std::optional<std::vector<std::string>> fold_node_types;
    std::shared_ptr<const DiagnosticEntry> hovered_diagnostic;
    ContextMenuActionHandler context_menu_action_handler;
    // Told of every edit of the text (typed, pasted, undone, composed or
    // replaced), inside the edit: the range of the text before that was
    // replaced and the text put there. A host that keeps ranges of its own
    // moves them with it; it must not reach back into this input.
    std::function<void(const Rope& before, ByteRange replaced, std::string_view inserted)> edit_observer;
    // The document this editor shows; a definition target elsewhere is not a place in it.
    std::string document_uri;
    bool highlight_current_line = false;
    bool keep_selection_on_right_click = true;
    // While clear, the number input puts a plain number mask in on every render.
    bool custom_mask = false;
    bool refresh_fold_candidates = false;
    bool inserting_completion = false;

    // ---- InputHost
    void emit(const InputEvent& e) override {
        if (cx_) cx_->emit(e);
    }
    void notify() override {
        if (cx_) cx_->notify();
    }
    void pause_blink() override {
        if (cx_) (void)blink_cursor.update(cx_->app(), [](BlinkCursor& b, BlinkCursor::Cx& bcx) { b.pause(bcx); });
    }
    // The restored offset holds until the next paint; folds are the display map's.
    void restore_view(const UndoView& saved) override { input::restore_view(view, saved); }
    void scroll_to(std::size_t offset, ScrollHint hint, bool with_padding) override {
        if (scroll_to_with_padding(core_, view, offset, hint, with_padding) && cx_) cx_->notify();
    }
    // Character steps go over an inline widget's text and a closed fold's hidden lines at once.
    BoundaryContext boundary_context() const override {
        boundary_widgets_.clear();
        for (const auto& w : view.inline_widgets) boundary_widgets_.push_back(w.range);
        boundary_folds_ = to_folded_lines(view.map().save_folds());
        return BoundaryContext{boundary_widgets_, boundary_folds_};
    }
    const RowLayout* row_layout() const override {
        row_layout_.emplace(view, core_.text);
        return &*row_layout_;
    }
    std::optional<ClipboardItem> read_clipboard() override {
        if (!cx_ || !cx_->app().services().clipboard) return std::nullopt;
        auto text = cx_->app().services().clipboard->read_text();
        if (!text) return std::nullopt;
        return ClipboardItem{std::move(text)};
    }
    void write_clipboard(std::string text) override {
        if (cx_ && cx_->app().services().clipboard) cx_->app().services().clipboard->write_text(std::move(text));
    }
    void on_item_edited(const Rope& before, ByteRange range, std::string_view inserted, const Rope& after) override {
        view.map().adjust_folds_for_edit(before, range, inserted);
        if (view.map().is_prepared()) view.map().on_text_changed(after, range, inserted);
        HighlighterUpdate request{range, &before, &after, inserted.size(),
                                  fold_node_types.value_or(std::vector<std::string>{}), true};
        update_highlighter(request);
        if constexpr (is_editor_mode) {
            merge_fold_candidates_for_edit(after, range.start, range.start + inserted.size());
            extras.decorations.adjust(range, inserted.size());
        }
        if (edit_observer) edit_observer(before, range, inserted);
    }
    void on_edits_done(const Rope& text) override {
        view.map().ensure_text_prepared(text);
        if (M::kind != FieldKind::SingleLine) view.mode.update_auto_grow(view.map().wrapper().total_rows());
        // Without a query there is nothing to match; a new query takes the text then.
        if (search.matcher.has_pattern()) search.matcher.update(text);
        if constexpr (is_editor_mode) {
            if (auto* ce = view.mode.code_editor()) ce->diagnostics.reset(text);
            if (cx_) refresh_language_features(*this, *cx_);
        }
    }
    // A composition step changes the text as an edit does (no change event):
    // diagnostics, language features, search matches and rows follow it.
    void on_composition_edit(const Rope& before, ByteRange range, std::string_view inserted,
                             const Rope& after) override {
        on_item_edited(before, range, inserted, after);
        on_edits_done(after);
    }
    void on_text_typed(ByteRange target, std::string_view text) override {
        if constexpr (is_editor_mode) {
            if (cx_) handle_completion_trigger(*this, *cx_, target, text);
        } else {
            (void)target;
            (void)text;
        }
    }
    void reset_highlighter() override {
        view.mode.reset_highlighter();
        sync_view();
        if (cx_) cx_->notify();
    }
    void after_movement() override {
        if constexpr (is_editor_mode) {
            if (cx_) {
                hide_context_menu(*this, *cx_);
                clear_inline_completion(*this, *cx_);
            }
        }
    }
    SyntaxContext syntax_context_at(const Rope& text, std::size_t offset) override {
        return view.mode.syntax_context_at(text, offset);
    }

    // Where the fold ranges of a highlighter's background parse land: the
    // candidates of the whole text, then the embedding view's own.
    void apply_highlighter_fold_candidates(std::vector<FoldRange> ranges) {
        if (auto* ce = view.mode.code_editor(); !ce || !ce->folding) return;
        ranges.insert(ranges.end(), view.extra_fold_ranges.begin(), view.extra_fold_ranges.end());
        view.map().ensure_text_prepared(core_.text);
        view.map().set_fold_candidates(std::move(ranges));
    }

private:
    explicit InputBaseState(platform::TextSystem* text_system) : view(text_system), core_(M::kind) {}
    void sync_core_with_mode() {
        if (auto* ce = view.mode.code_editor()) {
            core_.auto_close = ce->auto_close;
            core_.language_config = view.mode.language_config();
        }
        sync_view();
    }

    std::shared_ptr<const LanguageConfig> auto_indent_config(std::size_t offset) const {
        const auto* ce = view.mode.code_editor();
        if (!ce || !ce->auto_indent) return nullptr;
        auto config = view.mode.language_config();
        if (!config || view.mode.syntax_context_at(core_.text, offset) != SyntaxContext::Code) return nullptr;
        return config;
    }

    void insert_line_breaks(InputCore& c) {
        if (c.selections.size() > 1) {
            c.selections.merge_overlapping();
            std::vector<EditItem> items;
            for (const Selection& sel : c.selections.all()) {
                std::string t = "\n";
                if constexpr (is_editor_mode) t += indent_of_next_line_at(sel.head());
                items.push_back({sel.range(), std::move(t)});
            }
            std::stable_sort(items.begin(), items.end(),
                             [](const EditItem& a, const EditItem& b) { return a.range.start < b.range.start; });
            c.undo_manager.pending_kind = UndoKind::NoMerge;
            c.replace_text_in_ranges(std::move(items));
            pause_blink();
            return;
        }
        c.undo_manager.pending_kind = UndoKind::NoMerge;
        if constexpr (is_editor_mode) {
            const Selection active = c.selections.active();
            std::size_t at = c.cursor();
            auto config = auto_indent_config(at);
            if (active.is_empty() && config) {
                bool affinity = c.end_of_line_affinity;
                std::size_t row_start = start_of_line_at(c.text, at, affinity, row_layout(), c.soft_wrap);
                if (auto between = enter_between_brackets(c.text, at, row_start, tab_size(), *config)) {
                    c.replace_text_in_range_silent(std::nullopt, between->inserted);
                    c.selections.active_mut() = Selection::cursor(c.selections.active().id, between->cursor);
                    c.update_preferred_column();
                    c.undo_manager.record_selections(c.selections.all(), c.selections.all());
                    pause_blink();
                    return;
                }
            }
            c.replace_text_in_range_silent(std::nullopt, "\n" + indent_of_next_line_at(at));
        } else {
            c.replace_text_in_range_silent(std::nullopt, "\n");
        }
        pause_blink();
    }

    void update_highlighter(const HighlighterUpdate& request) {
        if (!view.mode.is_code_editor() || !view.syntax_highlighting) return;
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
                }
            },
            [&](InputHighlighter& fresh) {
                if (!weak || !cx_) return;
                platform::App* app = &cx_->app();
                fresh.set_input_fold_candidates_sink([weak = *weak, app](std::vector<FoldRange> ranges) {
                    (void)weak.update(*app, [&](InputBaseState& self, Cx& c) {
                        self.apply_highlighter_fold_candidates(std::move(ranges));
                        c.notify();
                    });
                });
            });
    }

    void apply_all_fold_candidates() {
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
        if (present) apply_highlighter_fold_candidates(std::move(ranges));
    }

    void merge_fold_candidates_for_edit(const Rope& text, std::size_t start, std::size_t end) {
        auto* ce = view.mode.code_editor();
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
        std::size_t first = text.offset_to_line(std::min(start, text.len()));
        std::size_t last = text.offset_to_line(std::min(end, text.len()));
        view.map().fold_map_mut().merge_candidates_for_edit(first, last, std::move(fresh));
        view.map().fold_map_mut().clamp_to_lines(text.line_count());
        view.map().refresh();
    }

    void start_blink(Cx& cx) {
        (void)blink_cursor.update(cx.app(), [](BlinkCursor& b, BlinkCursor::Cx& bcx) { b.start(bcx); });
    }

    InputCore core_;
    std::vector<platform::Subscription> subscriptions_;
    mutable std::optional<DisplayRowLayout> row_layout_;
    mutable std::vector<ByteRange> boundary_widgets_;
    mutable std::vector<FoldedLines> boundary_folds_;
    Cx* cx_ = nullptr;
    platform::Window* window_ = nullptr;
};

// The platform's input-method interface over an input entity: every call runs
// as an update of the entity.
template <class M>
class InputStateHandler final : public platform::InputHandler {
public:
    InputStateHandler(platform::App& app, platform::Entity<InputBaseState<M>> entity)
        : app_(app), entity_(std::move(entity)) {}

    std::optional<std::string> text_for_range(platform::Utf16Range range,
                                              std::optional<platform::Utf16Range>* adjusted) override {
        // A masked input never hands its text out.
        if (entity_.read(app_).core().masked) return std::nullopt;
        return run([&](InputCore& c) {
            Utf16Range got;
            std::string text = c.text_for_range({range.start, range.end}, &got);
            if (adjusted) *adjusted = platform::Utf16Range{got.start, got.end};
            return text;
        });
    }
    std::optional<platform::Utf16Selection> selected_text_range(bool) override {
        return run([](InputCore& c) {
            auto r = c.selected_text_range();
            return platform::Utf16Selection{{r.start, r.end}, false};
        });
    }
    std::optional<platform::Utf16Range> marked_text_range() override {
        return run([](InputCore& c) -> std::optional<platform::Utf16Range> {
            auto r = c.marked_text_range();
            if (!r) return std::nullopt;
            return platform::Utf16Range{r->start, r->end};
        });
    }
    void unmark_text() override {
        run([](InputCore& c) { c.unmark_text(); });
    }
    void replace_text_in_range(std::optional<platform::Utf16Range> range, std::string_view text) override {
        run([&](InputCore& c) {
            c.silent_replace_text = false;
            c.replace_text_in_range(convert(range), text);
        });
    }
    void replace_and_mark_text_in_range(std::optional<platform::Utf16Range> range, std::string_view text,
                                        std::optional<platform::Utf16Range> selected) override {
        run([&](InputCore& c) { c.replace_and_mark_text_in_range(convert(range), text, convert(selected)); });
    }
    // Geometry comes from the last painted layout, which the text element keeps;
    // without one there is no answer.
    std::optional<platform::Bounds> bounds_for_range(platform::Utf16Range range) override {
        const auto& s = entity_.read(app_);
        return input::bounds_for_range(s.core(), s.view, Utf16Range{range.start, range.end});
    }
    std::optional<std::size_t> character_index_for_point(platform::Point point) override {
        const auto& s = entity_.read(app_);
        return input::character_index_for_point(s.core(), s.view, point);
    }
    bool accepts_text_input() override {
        const InputCore& c = entity_.read(app_).core();
        return !c.disabled && !c.read_only;
    }
    // A masked input keeps the input method off, so no composed text passes through it.
    bool is_masked() override { return entity_.read(app_).core().masked; }

private:
    static std::optional<Utf16Range> convert(std::optional<platform::Utf16Range> r) {
        if (!r) return std::nullopt;
        return Utf16Range{r->start, r->end};
    }
    template <class F>
    auto run(F&& f) {
        return entity_.update(app_, [&](InputBaseState<M>& s, typename InputBaseState<M>::Cx& cx) {
            return s.edit(cx, f);
        });
    }

    platform::App& app_;
    platform::Entity<InputBaseState<M>> entity_;
};

}  // namespace input
