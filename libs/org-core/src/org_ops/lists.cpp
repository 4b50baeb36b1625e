/*
 * Finds the items of Org plain lists and makes two edits on them: adding a sibling below an item
 * and toggling a checkbox. scan_list_items reads the whole text into items with byte ranges and
 * indents. toggle_checkbox uses those ranges to find the item around the cursor, while
 * insert_list_item_sibling matches the cursor's line alone and scans only to renumber what
 * follows. Both edits work on a copy and return none when there is nothing to do or
 * structure_refused_at objects.
 */
#include "org_core/org_ops/lists.hpp"

#include "org_core/org_ops/line_analysers.hpp"

#include "text_util.hpp"

#include "platform/numbers.hpp"
#include "platform/regex.hpp"

#include <algorithm>
#include <string>

namespace org_ops {

namespace {

using platform::regex::Regex;

// Group 1 is the indent and group 2 the bullet. White space must follow the bullet, so "-" alone
// or "-a" is no item, and "*" is not taken as a bullet.
const Regex& list_re() {
    static const Regex re(R"(^(\s*)([-+]|\d+[.)])\s)");
    return re;
}

struct ItemLine {
    std::size_t indent_end = 0;  // relative to the line
    std::size_t bullet_start = 0;
    std::size_t bullet_end = 0;
    std::size_t match_end = 0;
};

std::optional<ItemLine> match_item_line(std::string_view line) {
    auto m = list_re().captures(line);
    if (!m) return std::nullopt;
    // Both groups take part in every match, so their spans need no check. "  1. x" gives
    // indent_end 2, bullet 2 to 4 and match_end 5.
    auto bullet = *m->span(2);
    return ItemLine{m->span(1)->end, bullet.start, bullet.end, m->end()};
}

std::size_t indent_columns(std::string_view indentation) {
    std::size_t col = 0;
    std::size_t i = 0;
    while (i < indentation.size()) {
        if (indentation[i] == '\t') {
            // A tab moves to the next multiple of 8: two spaces and a tab make 8 columns, not 3.
            col = (col / 8 + 1) * 8;
            ++i;
        } else {
            ++col;
            // A white space character of several bytes counts as one column; stepping at least one
            // byte keeps the loop moving.
            std::size_t n = detail::white_space_at(indentation, i);
            i += n ? n : 1;
        }
    }
    return col;
}

bool is_blank_line(std::string_view line) { return detail::trim(line).empty(); }

// The state character offset of a checkbox after the bullet, if any.
std::optional<std::size_t> checkbox_after(std::string_view line, std::size_t from) {
    // In "- [@3] [X] a", `from` is 2, the counter closes at 5 and the box opens at 7, so the
    // result is 8, relative to the line. Which character stands there is not checked here;
    // toggle_checkbox does that.
    std::size_t i = from;
    auto skip_blanks = [&] {
        while (i < line.size() && detail::is_blank(line[i])) ++i;
    };
    skip_blanks();
    // An item counter "[@3]" may stand before the checkbox.
    if (line.substr(i, 2) == "[@") {
        std::size_t close = line.find(']', i);
        if (close == std::string_view::npos) return std::nullopt;
        i = close + 1;
        if (i >= line.size() || !detail::is_blank(line[i])) return std::nullopt;
        skip_blanks();
    }
    if (i + 3 > line.size() || line[i] != '[' || line[i + 2] != ']') return std::nullopt;
    std::size_t after = i + 3;
    // The box must end the line or be followed by a blank, so "[X]a" is plain text.
    if (after < line.size() && !detail::is_blank(line[after]) && line[after] != '\r') return std::nullopt;
    return i + 1;
}

}  // namespace

// Items come out in order of their start, parents before children. `open` holds indices, since a
// pointer would dangle when `items` grows. In "- a\n  - b\n- c" the line at 10 closes both items
// above, which then end at 10.
std::vector<ListItem> scan_list_items(std::string_view text) {
    std::vector<ListItem> items;
    std::vector<std::size_t> open;  // indices into items, outermost first
    std::size_t last_content_end = 0;  // start of the line after the last non-blank line
    std::size_t blank_run = 0;
    auto close_while = [&](auto&& pred) {
        while (!open.empty() && pred(items[open.back()])) {
            items[open.back()].end = last_content_end;
            open.pop_back();
        }
    };
    auto close_all = [&] { close_while([](const ListItem&) { return true; }); };

    std::size_t start = 0;
    for (;;) {
        std::size_t end = line_end_from(text, start);
        std::string_view line = text.substr(start, end - start);
        std::size_t next = end < text.size() ? end + 1 : text.size();
        if (is_blank_line(line)) {
            // Two blank lines end all open lists; the items end at last_content_end, before those
            // blank lines.
            if (++blank_run >= 2) close_all();
        } else {
            blank_run = 0;
            if (org_heading_level(line)) {
                close_all();
            } else {
                auto item = match_item_line(line);
                std::size_t indent_bytes = item ? item->indent_end : line.size() - detail::trim_start(line).size();
                std::size_t indent = indent_columns(line.substr(0, indent_bytes));
                // A line belongs only to items indented less than itself, so this closes siblings
                // and deeper items, for plain text lines too. What stays open has strictly rising
                // indents.
                close_while([&](const ListItem& it) { return indent <= it.indent; });
                if (item) {
                    ListItem li;
                    li.start = start;
                    li.indent = indent;
                    li.bullet_start = start + item->bullet_start;
                    li.bullet_end = start + item->bullet_end;
                    if (auto box = checkbox_after(line, item->match_end)) li.checkbox_state = start + *box;
                    open.push_back(items.size());
                    items.push_back(li);
                }
            }
            // Set only after the closing above, so an item closed by this line ends before it,
            // without the blank lines between.
            last_content_end = next;
        }
        if (end >= text.size()) break;
        start = end + 1;
    }
    close_all();
    return items;
}

namespace {

// The ordered items of the same list after the item starting at `first`
// numbered on from its number, as Org keeps a list counted after a new item.
std::string renumber_items_after(std::string text, std::size_t first) {
    const std::vector<ListItem> items = scan_list_items(text);
    auto it = std::find_if(items.begin(), items.end(), [&](const ListItem& li) { return li.start == first; });
    if (it == items.end()) return text;
    const ListItem& from = *it;
    auto number_of = [&](const ListItem& li) {
        return platform::numbers::parse_u64(std::string_view(text).substr(li.bullet_start, li.bullet_end - li.bullet_start - 1));
    };
    std::uint64_t next = number_of(from).value_or(1);
    std::size_t previous_end = from.end;
    // Edits from the end backwards keep the offsets found above valid.
    std::vector<std::pair<const ListItem*, std::uint64_t>> changes;
    for (auto sib = std::next(it); sib != items.end(); ++sib) {
        if (sib->indent < from.indent) break;
        // Nested items keep their own numbers.
        if (sib->indent > from.indent) continue;
        // A sibling of the same list: only blank lines since the item before,
        // fewer than two of them (two end the list).
        const std::string_view gap = std::string_view(text).substr(previous_end, sib->start - previous_end);
        if (sib->start < previous_end || std::count(gap.begin(), gap.end(), '\n') >= 2 || !detail::trim(gap).empty())
            break;
        // A "-" or "+" item at the same indent ends the counting.
        if (!detail::is_ascii_digit(text[sib->bullet_start])) break;
        next = platform::numbers::saturating_add(next, 1);
        // A number that could not be read also differs from `next` and is rewritten.
        if (number_of(*sib) != next) changes.emplace_back(&*sib, next);
        previous_end = sib->end;
    }
    for (auto c = changes.rbegin(); c != changes.rend(); ++c) {
        const ListItem& li = *c->first;
        // The last character of the bullet, "." or ")", is kept.
        text.replace(li.bullet_start, li.bullet_end - 1 - li.bullet_start, std::to_string(c->second));
    }
    return text;
}

}  // namespace

Edit insert_list_item_sibling(std::string_view text, std::size_t cursor) {
    LineSpan span = line_span_at(text, cursor);
    std::string_view line = line_text(text, span);
    auto item = match_item_line(line);
    // The cursor must be on the line with the bullet; a continuation line of an item gives no
    // edit.
    if (!item || structure_refused_at(text, cursor)) return std::nullopt;
    std::string_view bullet = line.substr(item->bullet_start, item->bullet_end - item->bullet_start);
    std::string new_bullet(bullet);
    if (detail::is_ascii_digit(bullet[0])) {
        std::string_view digits = bullet.substr(0, bullet.size() - 1);
        auto n = platform::numbers::parse_u64(digits);
        // Numbers too large to read restart at 1; the largest one stays put
        // rather than wrapping round to 0.
        std::uint64_t next = platform::numbers::saturating_add(n.value_or(1), 1);
        new_bullet = std::to_string(next) + bullet.back();
    }
    std::string inserted = "\n";
    // The trailing space is needed for list_re to see the new line as an item; without it
    // renumber_items_after would not find it.
    inserted.append(line.substr(0, item->indent_end)).append(new_bullet).append(" ");
    std::string out(text);
    out.insert(span.end, inserted);
    // Still right after the renumbering, which changes only items below the new one. With the
    // cursor on the first line of "1. a\n2. b", "\n2. " goes in at 4, the cursor lands at 8 and
    // the old "2." becomes "3.".
    const std::size_t cursor_after = span.end + inserted.size();
    if (detail::is_ascii_digit(bullet[0])) out = renumber_items_after(out, span.end + 1);
    return EditResult{std::move(out), cursor_after};
}

Edit toggle_checkbox(std::string_view text, std::size_t cursor) {
    std::size_t line_start = line_span_at(text, cursor).start;
    std::optional<ListItem> found;
    for (const ListItem& item : scan_list_items(text)) {
        // Items are in order of start, so none after this one can hold the line.
        if (item.start > line_start) break;
        if (line_start < item.end) found = item;  // a later item that holds the line is nested deeper
    }
    // Only the innermost item counts: when it has no checkbox, its parent's is left alone.
    if (!found || !found->checkbox_state || structure_refused_at(text, cursor)) return std::nullopt;
    std::size_t at = *found->checkbox_state;
    char state = text[at];
    char next;
    if (state == ' ') {
        next = 'X';
    } else if (state == 'X' || state == '-') {
        next = ' ';
    } else {
        // Other characters between the brackets, such as "x", are not touched.
        return std::nullopt;
    }
    std::string out(text);
    // One byte replaces one byte, so every offset in the text stays valid.
    out[at] = next;
    std::size_t c = std::min(cursor, out.size());
    return EditResult{std::move(out), c};
}

}  // namespace org_ops
