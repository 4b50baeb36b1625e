#pragma once
// Indentation and new lines, as pure computations over the text: what an indent
// or outdent command edits and where the selections go, the indentation of the
// line that Enter opens, and Enter between a pair of brackets. The input state
// applies the edits as one undoable transaction.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/input/language_config.hpp"
#include "base/input/rope_ext.hpp"
#include "base/input/selection.hpp"
#include "base/input/syntax_context.hpp"
#include "base/input/tab_size.hpp"

namespace input {

struct TextEdit {
    ByteRange range;
    std::string text;
    bool operator==(const TextEdit&) const = default;
};

struct IndentPlan {
    std::vector<TextEdit> edits;       // ascending, non-overlapping; empty: nothing to do
    std::vector<Selection> selections; // the selections after the edits
};

// Line mode (`block`, or any selection non-empty) indents or outdents every row
// the selections touch; cursor mode inserts a unit at each cursor, or outdents
// the cursor's row.
IndentPlan plan_indent(const Rope& text, const std::vector<Selection>& selections, TabSize tab, bool outdent,
                       bool block);

// Applies ascending, non-overlapping edits to the text.
void apply_edits(Rope& text, const std::vector<TextEdit>& edits);

// The indentation of a line opened at `offset`. `row_start` and `row_end` bound
// the (display) row holding the offset. `rules` is the language configuration
// when automatic indentation applies (code editor, auto indent on, code context
// at the offset), else null.
std::string indent_of_next_line(const Rope& text, std::size_t offset, std::size_t row_start, std::size_t row_end,
                                TabSize tab, const LanguageConfig* rules);

// Enter with an empty selection right between an opening and a closing bracket
// of `config`: the text to insert at the cursor (line feed, deeper indent, line
// feed, the row's indent) and where the cursor goes. None when not between brackets.
struct BracketEnter {
    std::string inserted;
    std::size_t cursor = 0;
};
std::optional<BracketEnter> enter_between_brackets(const Rope& text, std::size_t cursor, std::size_t row_start,
                                                   TabSize tab, const LanguageConfig& config);

// The run of white space other than LF and CR that starts at the offset.
std::string leading_blank_run(const Rope& text, std::size_t offset);

}  // namespace input
