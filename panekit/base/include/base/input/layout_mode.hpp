#pragma once
// The layout of a text input: plain rows, rows that follow the wrapped row
// count between two bounds, or the code editor with its language and editor
// switches. Indentation takes its unit from the plain and code-editor layouts.

#include <cstddef>
#include <memory>
#include <string>
#include <variant>

#include "base/input/auto_close.hpp"
#include "base/input/editor/indent.hpp"  // TabSize
#include "base/input/language_config.hpp"
#include "base/input/rope_ext.hpp"

namespace input {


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
    std::string language;
    std::shared_ptr<const LanguageConfig> language_config;
    AutoClosedPairs auto_closed_pairs;
    TabSize tab_size;
    std::size_t rows = 2;
    bool line_number = true;
    bool indent_guides = true;
    bool folding = true;
    bool auto_close = true;
    bool auto_indent = true;
};

// One edit as an incremental syntax parser takes it: byte offsets and points of
// the start, the old end (in the text before) and the new end (in the text after).
struct InputEdit {
    std::size_t start_byte = 0;
    std::size_t old_end_byte = 0;
    std::size_t new_end_byte = 0;
    Point start_point;
    Point old_end_point;
    Point new_end_point;
    bool operator==(const InputEdit&) const = default;
};

InputEdit replacement_input_edit(const Rope& before, const Rope& after, ByteRange range, std::string_view inserted);

class LayoutMode {
public:
    LayoutMode() : value_(PlainLayout{}) {}
    static LayoutMode plain(std::size_t rows = 1) { return LayoutMode(PlainLayout{rows, {}}); }
    static LayoutMode auto_grow(std::size_t min_rows, std::size_t max_rows);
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

private:
    template <class V>
    explicit LayoutMode(V v) : value_(std::move(v)) {}
    std::variant<PlainLayout, AutoGrowLayout, CodeEditorLayout> value_;
};

}  // namespace input
