/*
 * Edits the outline around a cursor: changes heading levels, swaps a subtree with its sibling,
 * adds headings and cycles keywords. Each command clamps the cursor, looks up the heading it
 * belongs to, and builds a new string together with an adjusted cursor; the input is left alone,
 * and an edit that cannot apply gives nullopt. The two subtree level commands share one rebuild,
 * while the two moves work on a copy that ends in a line feed and drop an added one at the end.
 */
#include "org_core/org_ops/outline.hpp"
#include "org_core/org_ops/todo_keywords.hpp"

#include <algorithm>
#include <string>

namespace org_ops {

namespace {

std::size_t clamp(std::string_view text, std::size_t offset) { return std::min(offset, text.size()); }

// Adds or removes one "*" on every heading line of [s, e); returns the new
// subtree and how many heading lines start before `cursor`.
struct Reshaped {
    std::string subtree;
    std::size_t headings_before_cursor = 0;
};

Reshaped reshape_subtree(std::string_view text, std::size_t s, std::size_t e, std::size_t cursor, bool demote) {
    Reshaped out;
    out.subtree.reserve(e - s + 64);
    std::size_t start = s;
    for (;;) {
        std::size_t end = std::min(line_end_from(text, start), e);
        std::string_view line = text.substr(start, end - start);
        if (org_heading_level(line)) {
            // A heading starting exactly at the cursor is not counted, so a cursor at the start of
            // its line stays there.
            if (start < cursor) ++out.headings_before_cursor;
            if (demote) {
                out.subtree += '*';
                out.subtree += line;
            } else {
                out.subtree += line.substr(1);
            }
        } else {
            out.subtree += line;
        }
        if (end >= e) break;
        out.subtree += '\n';
        start = end + 1;
        // The line feed just copied was the subtree's last byte. For "* A\n" start is now 4, equal
        // to e, and going on would handle text that belongs to what follows.
        if (start >= e) break;
    }
    return out;
}

Edit reshape(std::string_view text, std::size_t cursor, bool demote) {
    cursor = clamp(text, cursor);
    auto here = find_heading_at_cursor(text, cursor);
    // Promoting a level 1 heading would take its only star and turn it into body text.
    if (!here || (!demote && here->level == 1)) return std::nullopt;
    std::size_t s = here->line_start;
    std::size_t e = find_subtree_end(text, s, here->level);
    Reshaped r = reshape_subtree(text, s, e, cursor, demote);
    std::string out;
    out.reserve(text.size() + r.subtree.size() - (e - s));
    out.append(text.substr(0, s)).append(r.subtree).append(text.substr(e));
    // Each counted heading starts at its own offset before the cursor, so the count cannot exceed
    // the cursor and the subtraction cannot wrap.
    std::size_t c = demote ? cursor + r.headings_before_cursor : cursor - r.headings_before_cursor;
    return EditResult{std::move(out), c};
}

// The text with a final line feed, so that every subtree ends in one.
struct Working {
    std::string text;
    bool appended = false;
};

Working working_text(std::string_view text) {
    Working w{std::string(text), false};
    if (w.text.empty() || w.text.back() != '\n') {
        w.text += '\n';
        w.appended = true;
    }
    return w;
}

// Drops the final line feed only if working_text added it. Moving B up in "* A\n* B" yields "*
// B\n* A\n" from the working copy and "* B\n* A" here; without the added feed the two headings
// would run together on one line. The cursor is clamped last because the text may have become
// shorter.
EditResult finish_move(std::string out, bool appended, std::size_t cursor) {
    if (appended && !out.empty() && out.back() == '\n') out.pop_back();
    cursor = std::min(cursor, out.size());
    return EditResult{std::move(out), cursor};
}

}  // namespace

Edit demote_heading(std::string_view text, std::size_t cursor) {
    cursor = clamp(text, cursor);
    auto here = find_heading_at_cursor(text, cursor);
    if (!here) return std::nullopt;
    std::string out(text);
    out.insert(here->line_start, 1, '*');
    // The cursor moves even from the start of the line, staying before the old first star;
    // demote_subtree leaves it in place there.
    return EditResult{std::move(out), cursor + 1};
}

Edit promote_heading(std::string_view text, std::size_t cursor) {
    cursor = clamp(text, cursor);
    auto here = find_heading_at_cursor(text, cursor);
    if (!here || here->level == 1) return std::nullopt;
    std::string out(text);
    out.erase(here->line_start, 1);
    // At the start of the line no removed byte lies before the cursor, and subtracting would put
    // it on the previous line or wrap at offset 0.
    return EditResult{std::move(out), cursor > here->line_start ? cursor - 1 : cursor};
}

Edit demote_subtree(std::string_view text, std::size_t cursor) { return reshape(text, cursor, true); }

Edit promote_subtree(std::string_view text, std::size_t cursor) { return reshape(text, cursor, false); }

Edit move_subtree_up(std::string_view text, std::size_t cursor) {
    cursor = clamp(text, cursor);
    Working w = working_text(text);
    // A view into w.text, so w must not change while the pieces are cut from it.
    std::string_view wt = w.text;
    auto here = find_heading_at_cursor(wt, cursor);
    if (!here) return std::nullopt;
    std::size_t s = here->line_start;
    std::size_t e = find_subtree_end(wt, s, here->level);
    auto p = backward_heading_same_level(wt, s);
    if (!p) return std::nullopt;
    std::string out;
    out.reserve(wt.size());
    // The subtree is written before everything from the sibling's start up to its own start. The
    // cursor keeps its distance from the heading.
    out.append(wt.substr(0, *p)).append(wt.substr(s, e - s)).append(wt.substr(*p, s - *p)).append(wt.substr(e));
    return finish_move(std::move(out), w.appended, *p + (cursor - s));
}

Edit move_subtree_down(std::string_view text, std::size_t cursor) {
    cursor = clamp(text, cursor);
    Working w = working_text(text);
    std::string_view wt = w.text;
    auto here = find_heading_at_cursor(wt, cursor);
    if (!here) return std::nullopt;
    std::size_t s = here->line_start;
    std::size_t e = find_subtree_end(wt, s, here->level);
    // The subtree reaches the end of the text, so nothing below can trade places with it.
    if (e >= wt.size()) return std::nullopt;
    auto next_level = org_heading_level(wt.substr(e, line_end_from(wt, e) - e));
    // Whatever starts at e must be a heading of the same level; a shallower one means this is the
    // last child of its parent.
    if (!next_level || *next_level != here->level) return std::nullopt;
    std::size_t f = find_subtree_end(wt, e, here->level);
    std::string out;
    out.reserve(wt.size());
    out.append(wt.substr(0, s)).append(wt.substr(e, f - e)).append(wt.substr(s, e - s)).append(wt.substr(f));
    // The subtree shifts by the length of the one that jumped over it: in "* A\n* B\n" a cursor at
    // 0 goes to 4.
    return finish_move(std::move(out), w.appended, cursor + (f - e));
}

Edit insert_heading_same_level(std::string_view text, std::size_t cursor) {
    cursor = clamp(text, cursor);
    auto here = find_heading_at_cursor(text, cursor);
    std::string stars(here ? here->level : 1, '*');
    std::string out(text);
    // On the heading line itself the new heading goes after the whole subtree; from body text, or
    // with no heading above, it goes right below the cursor's line.
    if (here && cursor <= line_end_from(text, here->line_start)) {
        std::size_t e = find_subtree_end(text, here->line_start, here->level);
        if (e < text.size()) {
            // In "* A\n* B" with the cursor on A, e is 4, the text becomes "* A\n* \n* B" and the
            // cursor lands at 6, after the new star and space.
            out.insert(e, stars + " \n");
            return EditResult{std::move(out), e + stars.size() + 1};
        }
        if (!out.empty() && out.back() != '\n') out += '\n';
        out += stars + " ";
        std::size_t c = out.size();
        return EditResult{std::move(out), c};
    }
    // Lines below the cursor's line now fall under the new heading.
    std::size_t at = line_end_from(text, cursor);
    std::string inserted = "\n" + stars + " ";
    out.insert(at, inserted);
    return EditResult{std::move(out), at + inserted.size()};
}

Edit cycle_todo_keyword(std::string_view text, std::size_t cursor) {
    cursor = clamp(text, cursor);
    auto here = find_heading_at_cursor(text, cursor);
    if (!here) return std::nullopt;
    // Offset just past the stars, where a space has to stand.
    std::size_t k = here->line_start + here->level;
    std::string_view after = text.substr(k);
    if (after.empty() || after[0] != ' ') return std::nullopt;
    // The heading's first word, followed by a space, when it is one of the file's keywords.
    const std::string_view title = text.substr(k + 1, line_end_from(text, k) - k - 1);
    const std::size_t space = title.find(' ');
    std::string_view word = space == std::string_view::npos ? std::string_view() : title.substr(0, space);
    const TodoKeywords keywords = parse_todo_keywords(text);
    if (!keywords.is_keyword(word)) word = {};
    const std::string next = keywords.next_after(word);
    // The keyword and its space are replaced; a cursor inside them stays in
    // the new keyword, or goes to where it began when none follows.
    const std::size_t old_len = word.empty() ? 0 : word.size() + 1;
    const std::string inserted = next.empty() ? std::string() : next + " ";
    std::string out(text);
    out.replace(k + 1, old_len, inserted);
    std::size_t c = cursor;
    if (c >= k + 1 + old_len) c = c - old_len + inserted.size();
    else if (c > k + 1) c = std::min(c, k + 1 + (next.empty() ? 0 : next.size()));
    c = std::min(c, out.size());
    return EditResult{std::move(out), c};
}

}  // namespace org_ops
