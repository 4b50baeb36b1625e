#pragma once
// The layout of a text input: plain rows, rows that follow the wrapped row
// count between two bounds, or the code editor with its language, syntax
// highlighter, diagnostics and editor switches. Indentation takes its unit from
// the plain and code-editor layouts.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/input/auto_close.hpp"
#include "base/input/editor/diagnostics.hpp"
#include "base/input/editor/language.hpp"
#include "base/input/editor/providers.hpp"
#include "base/input/input_edit.hpp"
#include "base/input/language_config.hpp"
#include "base/input/rope_ext.hpp"
#include "base/input/tab_size.hpp"

namespace input {

// Creates the syntax highlighter of a language; none when it has no highlighter.
using HighlighterFactory = std::function<std::unique_ptr<InputHighlighter>(std::string_view language)>;

// The syntax highlighter of one code editor, shared by the state and the text
// element and borrowed for one call at a time. A borrow while borrowed (a
// highlighter calling back into its own editor) is refused rather than allowed
// to alias.
class HighlighterCell {
public:
    bool has_value() const { return value_ != nullptr; }
    bool is_borrowed() const { return borrowed_; }
    // For painting between edits; never kept across a call that may reset the cell.
    InputHighlighter* get() const { return value_.get(); }
    // Runs `f(InputHighlighter*)` (null when empty) with the cell borrowed.
    // False when the cell was already borrowed and `f` did not run.
    template <class F>
    bool with(F&& f) {
        if (borrowed_) return false;
        borrowed_ = true;
        struct Release {
            bool& b;
            ~Release() { b = false; }
        } release{borrowed_};
        f(value_.get());
        return true;
    }
    // Empties the cell; refused (false) while it is borrowed.
    bool reset();
    // Stores a new highlighter; refused while borrowed.
    bool set(std::unique_ptr<InputHighlighter> highlighter);

private:
    std::unique_ptr<InputHighlighter> value_;
    bool borrowed_ = false;
};

struct PlainLayout {
    std::size_t rows = 1;
    TabSize tab_size;
};

struct AutoGrowLayout {
    std::size_t rows = 1;
    std::size_t min_rows = 1;
    std::size_t max_rows = 1;
};

struct CodeEditorLayout {
    EditorLanguage language{nullptr};
    std::shared_ptr<HighlighterCell> highlighter = std::make_shared<HighlighterCell>();
    std::shared_ptr<const HighlighterFactory> highlighter_factory;
    DiagnosticSet diagnostics;
    AutoClosedPairs auto_closed_pairs;
    TabSize tab_size;
    std::size_t rows = 2;
    bool line_number = true;
    bool indent_guides = true;
    bool folding = true;
    bool auto_close = true;
    bool auto_indent = true;
};

InputEdit replacement_input_edit(const Rope& before, const Rope& after, ByteRange range, std::string_view inserted);
InputEdit replacement_input_edit(const Rope& before, const Rope& after, ByteRange range, std::size_t inserted_len);

// What the edit path asks of the highlighter once per replaced range.
struct HighlighterUpdate {
    ByteRange range;
    const Rope* old_text = nullptr;
    const Rope* new_text = nullptr;
    std::size_t inserted_len = 0;
    std::vector<std::string> fold_node_types;
    // False: only make sure a highlighter exists.
    bool force = true;
};

class LayoutMode {
public:
    LayoutMode() : value_(PlainLayout{}) {}
    static LayoutMode plain(std::size_t rows = 1) { return LayoutMode(PlainLayout{rows, {}}); }
    static LayoutMode auto_grow(std::size_t min_rows, std::size_t max_rows);
    static LayoutMode code_editor(EditorLanguage language);
    // A language of that name outside any application's settings (default configuration).
    static LayoutMode code_editor(std::string language);

    // The visible rows, never less than 1.
    std::size_t rows() const;
    // Rows from the number of wrap rows of the text.
    void update_auto_grow(std::size_t wrap_rows);
    bool is_code_editor() const { return std::holds_alternative<CodeEditorLayout>(value_); }
    CodeEditorLayout* code_editor() { return std::get_if<CodeEditorLayout>(&value_); }
    const CodeEditorLayout* code_editor() const { return std::get_if<CodeEditorLayout>(&value_); }
    const AutoGrowLayout* auto_grow_layout() const { return std::get_if<AutoGrowLayout>(&value_); }
    // The indentation unit; none for an auto-growing field, which does not indent.
    const TabSize* tab_size() const;

    // The editing configuration of the editor's language; none outside the code editor.
    std::shared_ptr<const LanguageConfig> language_config() const;
    // Code outside the code editor and for languages without a context provider.
    SyntaxContext syntax_context_at(const Rope& text, std::size_t offset) const;

    // Keeps the highlighter in step with an edit: creates it through the factory
    // when missing (`on_created` sees a new one before its first update), hands it
    // the fold node types, then lets `drive` (the mode's hook) pass it the edit.
    using DriveHighlighter = std::function<void(HighlighterCell&, const InputEdit&, const Rope&, bool folding)>;
    void update_highlighter(const HighlighterUpdate& request, const DriveHighlighter& drive,
                            const std::function<void(InputHighlighter&)>& on_created = {});
    // The first factory installed stays for the life of the layout.
    void ensure_highlighter_factory(std::shared_ptr<const HighlighterFactory> factory);
    // Empties the highlighter cell; the next update builds a fresh one.
    void reset_highlighter();

private:
    template <class V>
    explicit LayoutMode(V v) : value_(std::move(v)) {}
    std::variant<PlainLayout, AutoGrowLayout, CodeEditorLayout> value_;
};

}  // namespace input
