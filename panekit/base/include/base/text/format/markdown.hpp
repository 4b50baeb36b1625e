#pragma once
// The Markdown parser of rich text: Markdown text into a ParsedDocument, on the
// CommonMark library with autolink literals, strike-through (a single tilde
// strikes through too), pipe tables, task-list items and footnotes. Raw HTML is
// handed to html::parse.
//
// What the library decides for us:
// - Link reference definitions are resolved while parsing and leave no node: a
//   reference link arrives with its url, so this parser makes no
//   BlockNode::Definition and leaves NodeContext::link_definitions alone.
// - Footnote definitions come last, in the order they are first referred to;
//   a definition nobody refers to is dropped.
// - Positions are lines and columns, mapped to byte offsets through a table of
//   line starts; a node without a position gets no span.
// - Neighbouring text and soft-break nodes form one text, a soft break being a
//   space: the two lines "a" and "b" give the run "a b".
// - Math is not recognised. With `mdx` set (no JSX parser exists here) raw HTML
//   is shown as text.
// Nesting deeper than 100 levels keeps its text but not its structure.
//
// Pure function of its input and context; any thread (the library's shared
// state is guarded by platform::markdown_parser_mutex).

#include "base/text/document.hpp"
#include "base/text/node.hpp"
#include "platform/result.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace markdown {

platform::Result<base::ParsedDocument> parse(std::string_view text, base::NodeContext& context);

// Pushes one merged run: nothing for an empty text; otherwise `mark` is folded
// into the last mark when that covers the whole text, or appended over it.
void push_merged(base::Paragraph& paragraph, std::string text, std::vector<base::RangeMark> marks,
                 const base::TextMark& mark);

// Moves the runs of HTML parsed inside a paragraph into it; false at the first
// block that cannot be inlined (what was moved before it stays).
bool append_inline_html_blocks(base::Paragraph& paragraph, std::vector<base::BlockNode> blocks);

inline constexpr int kMaxNestingDepth = 100;

}  // namespace markdown
