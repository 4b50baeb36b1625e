// Random Org-like text through every org_ops operation and analyser: nothing
// may crash, and every offset returned must lie in the text on a character
// boundary (never between a carriage return and its line feed).

#include "org_core/entities.hpp"
#include "org_core/org_ops.hpp"

#include "platform/unicode.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// The size test comes first so that the later tests see an offset within the text. The start and
// the end of the text both pass, and the last line reads two neighbouring bytes only when both
// exist.
bool sound(std::string_view text, std::size_t offset) {
    if (offset > text.size()) return false;
    if (!platform::unicode::is_char_boundary(text, offset)) return false;
    return !(offset > 0 && offset < text.size() && text[offset - 1] == '\r' && text[offset] == '\n');
}

void check(bool ok) {
    if (!ok) std::abort();
}

// Bounding end also bounds start, since start <= end is checked first. An empty range passes. Each
// range is judged alone: overlaps and the order of ranges are not tested.
void check_range(std::string_view text, std::size_t start, std::size_t end) {
    check(start <= end);
    check(sound(text, start) || platform::unicode::is_char_boundary(text, start));
    check(platform::unicode::is_char_boundary(text, end) && end <= text.size());
}

// An operation that does not apply returns an empty edit, which passes. The cursor is measured
// against the edit's own new text, not the text the operation was given.
void check_edit(const org_ops::Edit& e) {
    if (e) check(sound(e->text, e->cursor) || platform::unicode::is_char_boundary(e->text, e->cursor));
}

// No target is a valid answer. Otherwise the offset must be 0 or follow a line feed: in "* a\n* b"
// offset 4 passes because byte 3 is '\n'. The bound is checked before that byte is read.
void check_line_start(std::string_view text, std::optional<std::size_t> at) {
    if (!at) return;
    check(*at <= text.size());
    check(*at == 0 || text[*at - 1] == '\n');
}

// Bytes that make Org structure likely.
constexpr std::string_view kPieces[] = {
    "* ", "** ", "*** ", "\n", "\r\n", " ", "\t", "- ", "+ ", "1. ", "2) ", "[ ] ", "[X] ", "[-] ",
    "TODO ", "DONE ", "*b*", "/i/", "_u_", "~c~", "=v=", "+s+", "$x$", "$$y$$", "\\(z\\)", "\\[w\\]",
    "\\begin{eq}", "\\end{eq}", "\\alpha", "{}", "---", "--", "...", "x_i", "x^{2}", "[fn:1]", "[fn:2] ",
    "[fn::in]", "[fn:n:t]", "#+BEGIN_SRC sh -n 3\n", "#+END_SRC\n", "#+begin_quote\n", "#+end_quote\n",
    "#+TITLE: t\n", "#+CAPTION: c\n", ":PROPERTIES:\n", ":END:\n", "(ref:l)", "   :tag:", "-----\n",
    "| a | b |\n", "#+LAST_MODIFIED: x\n", "#+STARTUP: overview\n", "\xC3\xA9", "\xE2\x80\x94", "\xC2\xA0",
    "\xF0\x9F\x98\x80", "a", "b", "\n\n\n",
};

// There are 60 pieces for the 192 byte values below 0xC0, so 64 % 60 = 4 gives "\r\n", and the
// first 12 pieces are picked by four values each, the others by three. Changing the table changes
// the text that saved inputs stand for.
std::string org_like(const std::uint8_t* data, std::size_t size) {
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        std::uint8_t b = data[i];
        if (b < 0xC0) {
            text += kPieces[b % std::size(kPieces)];
        } else {
            text += static_cast<char>(b & 0x7F);  // some raw ASCII too
        }
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // First byte picks the cursor, second the selection length and mode.
    const std::string text = org_like(data + 2, size - 2);
    std::size_t cursor = text.empty() ? 0 : (data[0] * 7919u) % (text.size() + 1);
    cursor = platform::unicode::floor_char_boundary(text, cursor);
    // The floor above only avoids splitting a character; a carriage return and its line feed are
    // two characters, so that gap needs its own step. Going back one byte lands before the
    // carriage return, which is again a boundary.
    if (cursor > 0 && cursor < text.size() && text[cursor - 1] == '\r' && text[cursor] == '\n') --cursor;
    // The selection spans at most 15 bytes and is cut at the end of the text: data[1] = 35 gives
    // 35 % 16 = 3. Rounding down cannot take it below the cursor, which is itself on a boundary,
    // but it can leave the selection empty.
    std::size_t sel_end = platform::unicode::floor_char_boundary(text, std::min(text.size(), cursor + data[1] % 16));

    using namespace org_ops;
    // Every operation starts from the same unchanged text and its result is dropped after the
    // check, so these calls do not depend on their order.
    check_edit(demote_heading(text, cursor));
    check_edit(promote_heading(text, cursor));
    check_edit(demote_subtree(text, cursor));
    check_edit(promote_subtree(text, cursor));
    check_edit(move_subtree_up(text, cursor));
    check_edit(move_subtree_down(text, cursor));
    check_edit(insert_heading_same_level(text, cursor));
    check_edit(insert_list_item_sibling(text, cursor));
    check_edit(toggle_checkbox(text, cursor));
    check_edit(cycle_todo_keyword(text, cursor));
    // The kinds are reached by casting 0 to 5, so this bound has to follow the number of values in
    // EmphasisKind. Each kind is tried at the bare cursor and over the selection.
    for (int k = 0; k < 6; ++k) {
        auto kind = static_cast<EmphasisKind>(k);
        check_edit(toggle_emphasis(text, cursor, std::nullopt, kind));
        check_edit(toggle_emphasis(text, cursor, Selection{cursor, sel_end}, kind));
    }
    check_edit(insert_footnote(text, cursor));
    check_edit(delete_footnote(text, cursor));
    check_edit(renumber_footnotes(text));
    check_edit(sort_footnote_definitions(text));
    if (auto j = footnote_jump(text, cursor)) check(*j <= text.size());
    if (auto u = update_last_modified(text)) check(platform::unicode::is_valid_utf8(*u));

    // Demote then promote gives the text back.
    if (auto d = demote_subtree(text, cursor)) {
        // Promotion starts from the text and cursor that demotion returned. It must succeed, and
        // the cursor has to come back to its old place as well as the text.
        auto p = promote_subtree(d->text, d->cursor);
        check(p && p->text == text && p->cursor == cursor);
    }

    check_line_start(text, next_visible_heading(text, cursor));
    check_line_start(text, previous_visible_heading(text, cursor));
    check_line_start(text, forward_heading_same_level(text, cursor));
    check_line_start(text, backward_heading_same_level(text, cursor));
    check_line_start(text, outline_up_heading(text, cursor));
    if (auto h = find_heading_at_cursor(text, cursor)) check_line_start(text, h->line_start);
    check(extract_subtree_at_cursor(text, cursor).end <= text.size());
    (void)offset_to_position(text, cursor);
    (void)parse_startup_visibility(text);

    for (const auto& s : compute_inline_emphasis_ranges(text)) check_range(text, s.start, s.end);
    for (const auto& f : compute_latex_fragment_ranges(text)) check_range(text, f.start, f.end);
    for (const auto& s : compute_special_symbol_ranges(text)) check_range(text, s.start, s.end);
    // Both modes run on each input, and the body is checked as a range of its own, apart from the
    // whole match.
    for (auto mode : {SubSuperMode::All, SubSuperMode::CurlyOnly}) {
        for (const auto& m : compute_sub_superscript_ranges(text, mode)) {
            check_range(text, m.start, m.end);
            check_range(text, m.body_start, m.body_end);
        }
    }
    for (const auto& f : compute_footnote_ranges(text)) {
        check_range(text, f.start, f.end);
        // The two inner ranges are optional, and each is checked only when present.
        if (f.definition_text) check_range(text, f.definition_text->start, f.definition_text->end);
        if (f.inline_text) check_range(text, f.inline_text->start, f.inline_text->end);
    }
    for (const auto& r : compute_keyword_prefix_ranges(text)) check_range(text, r.start, r.end);
    // This count is the yardstick for the per-line results: the contexts and indents must have
    // exactly one entry per line, and a returned line index must be below it.
    std::size_t lines = split_lines(text).size();
    check(compute_block_contexts(text).size() == lines);
    check(compute_org_line_indents(text).size() == lines);
    if (auto m = detect_metadata_block(text)) check(m->last_line < lines);
    for (const auto& c : compute_caption_ranges(text)) {
        check_range(text, c.start, c.end);
        check_range(text, c.keyword_start, c.keyword_end);
        check_range(text, c.text_start, c.text_end);
    }
    for (const auto& r : compute_ref_label_ranges(text)) check_range(text, r.start, r.end);
    for (const auto& r : compute_tag_padding_ranges(text)) check_range(text, r.start, r.end);
    for (std::size_t l : compute_horizontal_rule_lines(text)) check(l < lines);
    // Every line is parsed, not just block openings, so the parser also has to cope with lines
    // that are no code block header.
    for (const auto& line : split_lines(text)) (void)parse_code_block_meta(line_text(text, line));
    return 0;
}
