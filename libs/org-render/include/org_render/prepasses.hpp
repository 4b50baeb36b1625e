#pragma once
// Rewrites of Org text that every converter runs before the Org parser sees the
// text (the preview and the HTML, Markdown and PDF exports): fixed-width lines
// into example blocks, star lines in code escaped, captions into italic lines,
// empty table cells filled, checkboxes into ballot boxes, angle-bracket links
// into bracket links, entity commands and dashes into Unicode. Plus
// `find_preformatted_ranges`, over the HTML the writer made, for passes that
// must leave code alone.
//
// Guarantees: each pass is a pure function of its argument, takes any text,
// never fails, and is one forward scan. Lines are cut at line feeds; a carriage
// return before a line feed goes with it, so CR LF comes out as LF. Lines that
// belong to a source or example block ("#+begin_src" / "#+begin_example" up to
// "#+end_src" / "#+end_example", any letter case, one flag, no nesting) come out
// of every line pass exactly as written: code is shown as typed.
//
// Output endings: `preprocess_fixed_width`, `preprocess_captions` and
// `preprocess_checkboxes` end every line with a line feed;
// `preprocess_table_empty_cells` keeps the input's ending;
// `preprocess_block_star_escape` and `preprocess_special_symbols` keep the
// input's ending and drop empty lines at the very start.
//
// Threads: any thread, any number at once; the compiled patterns are built once
// and shared read-only.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/regex.hpp"

namespace preview {

// The text after a leading UTF-8 byte-order mark, if it has one: the mark is
// no character of the note, and before "#+TITLE:" it hides the keyword.
std::string_view without_byte_order_mark(std::string_view text);

// ": text" and ":" lines (after any indentation) become "#+begin_example" blocks.
std::string preprocess_fixed_width(std::string_view text);
// A line starting with "*" inside a source or example block gets a U+200B in
// front, so the parser does not take it for a heading.
std::string preprocess_block_star_escape(std::string_view text);
// "#+CAPTION: x" or "#+caption: x" becomes "/x/ " (an italic line).
std::string preprocess_captions(std::string_view text);
// A table cell holding only blanks gets " U+200B "; a row gains its closing bar.
std::string preprocess_table_empty_cells(std::string_view text);
// "- [ ] " / "+ [X] " / "- [-] " items get ☐ ☑ ☒ in place of the box.
std::string preprocess_checkboxes(std::string_view text);
// "<https://…>", "<http://…>" and "<mailto:…>" become "[[…]]".
std::string preprocess_angle_bracket_links(std::string_view text);
// "\alpha" and "\alpha{}" become their character; "---", "--" and "..." become
// an em dash, an en dash and an ellipsis (not on keyword, rule and table-rule lines).
std::string preprocess_special_symbols(std::string_view text);

// For the exports, not the preview: the text without the subtrees a note marks
// as not for export, a heading whose title begins with "COMMENT" (after its
// TODO keyword and priority) and a heading tagged "noexport", each with
// everything below it up to the next heading of its level or a higher one.
// Lines inside source and example blocks are never headings.
std::string remove_unexported_subtrees(std::string_view text);

// The angle-bracket link pattern, compiled on first use.
const platform::regex::Regex& ANGLE_LINK_RE();

struct PreformattedRange {
    std::size_t start = 0;
    std::size_t end = 0;  // exclusive
    bool operator==(const PreformattedRange&) const = default;
};
// Every "<pre…>…</pre>" element, then every "<code…>…</code>" element (tag
// names in any case, shortest element from each start tag), each list in text
// order; a code element inside a pre element is listed twice.
std::vector<PreformattedRange> find_preformatted_ranges(std::string_view html);

}  // namespace preview
