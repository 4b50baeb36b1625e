#pragma once
// Rich text back into text: a block's whole text, its selected part as plain
// text, or its selected part as Markdown source; whether blocks hold a
// selection and clearing it; the copy data of tables and the marker text of
// list items.
//
// Selections live in the inline states of runs, paragraphs and code blocks.
// The renderers replace a state's text every frame, so a selection may be
// left from an earlier text: every read clamps it to the text and to
// character boundaries first. Each read takes one state's lock for itself.
//
// Markdown of overlapping marks: every byte is written once and each mark's
// wrappers open where the mark starts and close where it ends, so properly
// nested marks (all the parsers make) give properly nested Markdown. UI
// thread, or any thread that owns the blocks.

#include "base/text/node.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace base {

enum class TextKind : std::uint8_t {
    Plain = 0,           // the whole text, selection ignored
    SelectedText = 1,    // the selected part as plain text
    SelectedSource = 2,  // the selected part as Markdown
};

// The selected slice of a state's text (empty without a selection), and the
// state's text with its selection clamped to it.
std::string selected_slice(const InlineState& state);

bool has_selection(const Paragraph& paragraph);
bool has_selection(const BlockNode& block);
void clear_selection(const Paragraph& paragraph);
void clear_selection(const BlockNode& block);

std::string selected_text(const Paragraph& paragraph);
std::string selected_source(const Paragraph& paragraph);
// The whole paragraph as Markdown, followed by "\n\n".
std::string to_markdown(const Paragraph& paragraph);
std::string selected_text(const CodeBlock& code);

std::string text_by_kind(const BlockNode& block, TextKind kind);
std::string children_text(const std::vector<BlockNode>& blocks, TextKind kind);

// One group of runs written against one selection state (see selected_source).
struct GroupRun {
    const InlineNode* run = nullptr;
    std::size_t offset = 0;  // start of the run in the group's text
};
struct EmitResult {
    bool wrote = false;          // a run overlapped the selection
    bool starts_at_zero = false;
    bool reaches_end = false;    // the selection ends at the end of the group's text
};
EmitResult emit_run(const InlineState& state, const std::vector<GroupRun>& runs, std::vector<std::string>& pending_images,
                    std::string& out);

std::string list_selected_source(const std::vector<BlockNode>& items, bool ordered, const std::string& indent);
TableData table_data(const Table& table);
// The marker a list draws: index from 0, depth from 0 for a top-level list.
std::string list_item_prefix(std::size_t index, bool ordered, std::size_t depth);

}  // namespace base
