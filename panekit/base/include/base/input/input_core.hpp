#pragma once
// The editing heart of every text input, free of windows and entities: the
// text, the selections, the undo history, the composition range, the masks and
// the auto-closed pairs, with every edit going through one ranged replacement.
// `InputBaseState` owns one and connects it to its entity; the code-editor
// layer and the text element reach in through `InputHost`, whose defaults do
// nothing, so the core runs headless.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/input/auto_close.hpp"
#include "base/input/input_event.hpp"
#include "base/input/language_config.hpp"
#include "base/input/mask_pattern.hpp"
#include "base/input/movement.hpp"
#include "base/input/rope_ext.hpp"
#include "base/input/selection.hpp"
#include "base/input/undo_manager.hpp"
#include "platform/regex.hpp"

namespace input {

// Single-line field, multi-line text area, code editor.
enum class FieldKind { SingleLine, Textarea, Editor };

// A range counted in UTF-16 code units, as the input-method interface counts.
struct Utf16Range {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const Utf16Range&) const = default;
};

// One (range, replacement) item of a ranged replacement.
struct EditItem {
    ByteRange range;
    std::string text;
};

enum class ScrollHint { None, TowardsStart, TowardsEnd };

struct ClipboardItem {
    std::optional<std::string> text;
};

// What the core asks of its surroundings. Every body is empty by default.
class InputHost {
public:
    virtual ~InputHost() = default;
    virtual void emit(const InputEvent&) {}
    virtual void notify() {}
    virtual void pause_blink() {}
    virtual void scroll_to(std::size_t /*offset*/, ScrollHint, bool /*with_padding*/) {}
    // One replaced range, after the rope changed: folds, soft wrap, highlighter,
    // fold candidates, annotations.
    virtual void on_item_edited(const Rope& /*before*/, ByteRange, std::string_view /*inserted*/,
                                const Rope& /*after*/) {}
    // Once per edit call: diagnostics, language features, search matches, rows.
    virtual void on_edits_done(const Rope& /*text*/) {}
    // A composition step changed the text (no change event).
    virtual void on_composition_edit(const Rope& before, ByteRange range, std::string_view inserted,
                                     const Rope& after) {
        on_item_edited(before, range, inserted, after);
    }
    // The typed-text hook after a typed (non-silent) replacement.
    virtual void on_text_typed(ByteRange /*target*/, std::string_view /*text*/) {}
    virtual void reset_highlighter() {}
    // Undo and redo put back the folds and the scroll offset of a whole-text replacement.
    virtual void restore_view(const UndoView&) {}
    // Mode hooks run after every movement (close menus, drop inline completions).
    virtual void after_movement() {}
    virtual SyntaxContext syntax_context_at(const Rope&, std::size_t) { return SyntaxContext::Code; }
    virtual const RowLayout* row_layout() const { return nullptr; }
    virtual BoundaryContext boundary_context() const { return {}; }
    virtual std::optional<ClipboardItem> read_clipboard() { return std::nullopt; }
    virtual void write_clipboard(std::string) {}
    // The primary selection (the text last selected anywhere on the desktop).
    virtual std::optional<std::string> read_primary_selection() { return std::nullopt; }
};

class InputCore {
public:
    explicit InputCore(FieldKind kind, InputHost* host = nullptr);

    FieldKind kind() const { return kind_; }
    bool is_single_line() const { return kind_ == FieldKind::SingleLine; }
    bool is_editor() const { return kind_ == FieldKind::Editor; }
    void set_host(InputHost* host);

    // ---- state (read by the text element, set by the embedding component)
    Rope text;
    Selections selections;
    UndoManager undo_manager;
    std::optional<Selection> marked_range;
    bool disabled = false;
    bool read_only = false;
    bool masked = false;
    bool silent_replace_text = false;
    bool emit_change_events = true;
    bool end_of_line_affinity = false;
    bool soft_wrap = true;
    bool multi_cursor = true;
    bool clean_on_escape = false;
    // Code editor: the layout's auto-close switch, its language configuration
    // and the pairs it closed itself.
    bool auto_close = true;
    std::shared_ptr<const LanguageConfig> language_config;
    AutoClosedPairs auto_closed_pairs;
    // Single line: validation and mask.
    MaskPattern mask_pattern;
    std::optional<platform::regex::Regex> pattern;
    std::function<bool(std::string_view)> validate;

    // The input's cursor: the end of the composition while one is open, else the active head.
    std::size_t cursor() const;

    // ---- conversions at the input-method boundary
    Utf16Range range_to_utf16(ByteRange range) const;
    ByteRange range_from_utf16(Utf16Range range) const;

    // ---- edits
    void replace_text_in_ranges(std::vector<EditItem> items);
    void replace_text_in_range(std::optional<Utf16Range> range, std::string_view text);
    void replace_text_in_range_silent(std::optional<Utf16Range> range, std::string_view text);
    void insert(std::string_view text);
    void replace_text(std::string_view text);
    // Programmatic whole-text replacement: no event, no history.
    void set_value(std::string_view value);
    // The initial text of a state not shown yet.
    void default_value(std::string_view value);
    bool is_valid_input(std::string_view text) const;
    std::string normalize_input(std::string_view text) const;
    std::string unmask_value() const;

    // ---- history
    void undo();
    void redo();
    void clean();
    // False when the action should propagate.
    bool escape();
    void select_all();

    // ---- editing commands (false: the action propagates)
    bool backspace();
    void delete_forward();
    void delete_previous_word();
    void delete_next_word();
    void delete_to_beginning_of_line();
    void delete_to_end_of_line();
    void copy();
    void cut();
    void paste();
    // A middle click: the cursor goes to `offset` and the primary selection is
    // pasted there, as one undo step; nothing on a disabled or read-only input.
    void paste_primary_at(std::size_t offset);

    // ---- movement (false: the action propagates)
    bool left();
    bool right();
    void home();
    void end();
    void move_to_previous_word();
    void move_to_next_word();
    void move_vertical(long delta, bool collapse);
    void move_to_with_affinity(std::size_t offset, bool affinity);
    void update_preferred_column();
    std::size_t next_boundary(std::size_t offset) const;
    std::size_t previous_boundary(std::size_t offset) const;

    // ---- selection
    void select_left();
    void select_right();
    void select_up();
    void select_down();
    void select_to_start();
    void select_to_end();
    void select_to_start_of_line();
    void select_to_end_of_line();
    void select_to_previous_word();
    void select_to_next_word();
    void set_selected_range(ByteRange range);
    void set_cursor_position(Position position);
    void add_cursor_vertical(int direction);

    // ---- input method
    std::string text_for_range(Utf16Range range, Utf16Range* adjusted) const;
    Utf16Range selected_text_range() const;
    std::optional<Utf16Range> marked_text_range() const;
    void unmark_text();
    void replace_and_mark_text_in_range(std::optional<Utf16Range> range, std::string_view text,
                                        std::optional<Utf16Range> selected);

private:
    void replace_multi_line(std::optional<Utf16Range> range, std::string_view text);
    void replace_single_line(std::optional<Utf16Range> range, std::string_view text);
    ByteRange typing_target(std::optional<Utf16Range> range) const;
    void delete_with(std::size_t (InputCore::*target)(const Selection&) const, UndoKind empty_kind, bool silent);
    std::size_t backspace_target(const Selection& s) const;
    std::size_t delete_target(const Selection& s) const;
    std::size_t previous_word_target(const Selection& s) const;
    std::size_t next_word_target(const Selection& s) const;
    std::size_t line_start_target(const Selection& s) const;
    std::size_t line_end_target(const Selection& s) const;
    bool selection_affinity(const Selection& s) const;
    std::size_t line_start_for(std::size_t head, bool affinity) const;
    std::size_t line_end_for(std::size_t head, bool affinity) const;
    void move_each(const std::function<std::size_t(const Selection&)>& target, bool affinity_after,
                   ScrollHint hint, bool padding);
    // Extending by rows aims at the column the head had when the extension began.
    void keep_preferred_columns();
    std::size_t vertical_head(const Selection& s, long delta) const;
    void select_each(const std::function<std::size_t(const Selection&)>& head_target);
    void replay(const std::optional<Replay>& r, bool undoing);
    SyntaxContextAt syntax_context() const;
    bool has_editor_auto_close() const;
    void emit_change();

    InputHost& host() const { return host_ ? *host_ : fallback_host_; }

    FieldKind kind_;
    mutable InputHost fallback_host_;
    InputHost* host_;
};

}  // namespace input
