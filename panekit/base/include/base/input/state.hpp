#pragma once
// The state entity behind every text field: a single-line input, a text area
// or a code editor, one generic type over a view.mode. It owns the editing core, the
// focus handle, the cursor blink and its subscriptions, and connects the core
// to its entity: events, repaints, the blink pause and the clipboard.
//
// Every edit runs inside an update of the entity: `edit(cx, f)` hands the core
// to `f` with the entity's context bound, so the core's effects reach the UI.
//
// The members are defined in state.cpp (the input view's in input_view*.cpp)
// and built there once for each of the three modes; no other mode exists.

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

// The editor as a key reaches its open menu: the cursor and its line's text
// before it, as they are now (the menu's own copies are of the last frame,
// and keys may have come since).
struct MenuKeyContext {
    std::size_t cursor = 0;
    Position position;  // the cursor's line and character
    std::string line_before;
};

// Routes a key action to the open completion (0) or code-action (1) menu; true when the menu took it.
using ContextMenuActionHandler = std::function<bool(int menu_kind, const platform::Action& action,
                                                    const MenuKeyContext& editor, platform::Window& window,
                                                    platform::App& cx)>;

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
    static InputBaseState make(platform::Window& window, Cx& cx);

    // Defined with the explicit instantiations (src/input/base/state.cpp), not
    // in every unit that moves or drops a state.
    InputBaseState(InputBaseState&&) noexcept;
    InputBaseState& operator=(InputBaseState&&) noexcept = default;
    ~InputBaseState() override;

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
            ~Resync() {
                s.sync_view();
                s.publish_primary_selection();
            }
        } resync{*this};
        return f(core_);
    }

    const InputCore& core() const { return core_; }

    // ---- builders and setters
    InputBaseState&& with_placeholder(std::string text) && {
        placeholder = std::move(text);
        return std::move(*this);
    }
    InputBaseState&& with_default_value(std::string_view value) &&;
    void set_value(std::string_view value, Cx& cx);
    void set_loading(bool on, Cx& cx) {
        loading = on;
        cx.notify();
    }
    std::string unmask_value() const { return core_.unmask_value(); }
    InputPresentation presentation() const;
    InputCore& configure() { return core_; }  // flags and masks, before or between edits
    // The text element lays out and stores its frame through these.
    InputCore& core_mut() {
        core_.set_host(this);
        return core_;
    }

    // Enter of a single-line field: never edits; the key event propagates.
    void enter_single_line(bool secondary, bool shift, Cx& cx);

    // The blur steps.
    void on_blur(Cx& cx);

    // ---- Enter and indentation

    // Enter in every mode; `action` is offered to an open completion or
    // code-action menu first (code editor), and `PressEnter` ends it.
    void enter(bool secondary, bool shift, Cx& cx, const platform::Action* action = nullptr);

    // The indentation of a line opened at `offset` (code editor rules; the other
    // modes copy the row's indentation).
    std::string indent_of_next_line_at(std::size_t offset) const;

    // Indent or outdent (lines or at the cursors). False: the action goes on to
    // the next handler (disabled, read-only or auto-growing input).
    bool apply_indent(bool outdent, bool block, Cx& cx);

    // Tab at the cursors: a shown inline completion is taken first (code editor).
    bool indent_inline(Cx& cx);

    // Escape: an open menu takes it first (code editor), then the inline
    // completion goes; false when the key should propagate.
    bool escape(Cx& cx, const platform::Action* action = nullptr);

    TabSize tab_size() const { return view.mode.tab_size() ? *view.mode.tab_size() : TabSize{}; }

    // ---- search

    // Opens the find panel (the replace row when asked and allowed) with the
    // selected text as the query, or the last query when nothing is selected.
    void open_search(bool replace, Cx& cx);
    // The find panel's query field changed.
    void set_search_query(std::string_view query, bool case_insensitive, Cx& cx);
    // The next (or previous) match becomes current, wrapping around, and is
    // scrolled into view; the selections stay.
    std::optional<ByteRange> search_next(bool backwards, Cx& cx);
    bool replace_current_search_match(std::string_view replacement, Cx& cx);
    // Every match replaced as one undoable edit; answers how many.
    std::size_t replace_all_search_matches(std::string_view replacement, Cx& cx);
    // The programmatic replacement of the whole text (also on a disabled or
    // read-only input): one undoable edit, the cursor at 0.
    void replace_all(std::string_view text, Cx& cx);

    // ---- the render's steps

    // While `refresh_fold_candidates` is set: the highlighter sees the whole
    // text, the fold candidates are rebuilt from it and the language features
    // refreshed. The view calls it on every render.
    void render_step(Cx& cx);

    // The code editor's highlighter factory (installed once, by the framed input).
    void ensure_highlighter_factory(std::shared_ptr<const HighlighterFactory> factory) {
        view.mode.ensure_highlighter_factory(std::move(factory));
    }
    // Builder: the language of a code editor; the next render builds its highlighter.
    InputBaseState&& language(std::string name) &&;
    // A new language rebuilds the highlighter on the next render; the same
    // language (after canonicalisation) keeps it.
    void set_language(std::string name, Cx& cx);
    void set_line_number(bool show, Cx& cx) {
        if (auto* ce = view.mode.code_editor()) ce->line_number = show;
        cx.notify();
    }
    // Points the text element's view at what this state owns: the search, the
    // diagnostics, the highlighter, the inline completion and (code editor) the
    // per-frame hooks. The input view calls it on every render; edits call it too.
    // Only on the live entity: the pointers are to this object, which a builder still moves.
    void sync_view();
    // Hands a newly selected text to the desktop's primary selection (edits
    // call it); a masked input never does.
    void publish_primary_selection();

    // The window the state was made in, while it is open.
    platform::Window* window(platform::App& app) const;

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
    void pause_blink() override;
    // The restored offset holds until the next paint; folds are the display map's.
    void restore_view(const UndoView& saved) override { input::restore_view(view, saved); }
    void scroll_to(std::size_t offset, ScrollHint hint, bool with_padding) override {
        if (scroll_to_with_padding(core_, view, offset, hint, with_padding) && cx_) cx_->notify();
    }
    // Character steps go over an inline widget's text and a closed fold's hidden lines at once.
    BoundaryContext boundary_context() const override;
    const RowLayout* row_layout() const override;
    std::optional<ClipboardItem> read_clipboard() override;
    std::optional<std::string> read_primary_selection() override;
    void write_clipboard(std::string text) override;
    void on_item_edited(const Rope& before, ByteRange range, std::string_view inserted, const Rope& after) override;
    void on_edits_done(const Rope& text) override;
    // A composition step changes the text as an edit does (no change event):
    // diagnostics, language features, search matches and rows follow it.
    void on_composition_edit(const Rope& before, ByteRange range, std::string_view inserted,
                             const Rope& after) override;
    void on_text_typed(ByteRange target, std::string_view text) override;
    void reset_highlighter() override;
    void after_movement() override;
    SyntaxContext syntax_context_at(const Rope& text, std::size_t offset) override {
        return view.mode.syntax_context_at(text, offset);
    }

    // Where the fold ranges of a highlighter's background parse land: the
    // candidates of the whole text, then the embedding view's own.
    void apply_highlighter_fold_candidates(std::vector<FoldRange> ranges);

private:
    explicit InputBaseState(platform::TextSystem* text_system) : view(text_system), core_(M::kind) {}
    void sync_core_with_mode();
    std::shared_ptr<const LanguageConfig> auto_indent_config(std::size_t offset) const;
    void insert_line_breaks(InputCore& c);
    void update_highlighter(const HighlighterUpdate& request);
    void apply_all_fold_candidates();
    void merge_fold_candidates_for_edit(const Rope& text, std::size_t start, std::size_t end);
    void start_blink(Cx& cx);

    InputCore core_;
    ByteRange primary_published_{};  // the selection last handed to the primary selection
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
                                              std::optional<platform::Utf16Range>* adjusted) override;
    std::optional<platform::Utf16Selection> selected_text_range(bool) override;
    std::optional<platform::Utf16Range> marked_text_range() override;
    void unmark_text() override;
    void replace_text_in_range(std::optional<platform::Utf16Range> range, std::string_view text) override;
    void replace_and_mark_text_in_range(std::optional<platform::Utf16Range> range, std::string_view text,
                                        std::optional<platform::Utf16Range> selected) override;
    // Geometry comes from the last painted layout, which the text element keeps;
    // without one there is no answer.
    std::optional<platform::Bounds> bounds_for_range(platform::Utf16Range range) override;
    std::optional<std::size_t> character_index_for_point(platform::Point point) override;
    bool accepts_text_input() override;
    // A masked input keeps the input method off, so no composed text passes through it.
    bool is_masked() override;

private:
    void reveal_edited_text(std::optional<platform::Utf16Range> range);
    template <class F>
    auto run(F&& f) {
        return entity_.update(app_, [&](InputBaseState<M>& s, typename InputBaseState<M>::Cx& cx) {
            return s.edit(cx, f);
        });
    }

    platform::App& app_;
    platform::Entity<InputBaseState<M>> entity_;
};

extern template class InputBaseState<InputMode>;
extern template class InputBaseState<TextareaMode>;
extern template class InputBaseState<EditorMode>;
extern template class InputStateHandler<InputMode>;
extern template class InputStateHandler<TextareaMode>;
extern template class InputStateHandler<EditorMode>;

}  // namespace input
