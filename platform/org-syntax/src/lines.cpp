/*
 * Cuts the text into lines, gives each one a kind from its own bytes alone, then walks the table
 * backwards to store in `match` the closing line of an opener, where there is one. The constructor
 * does all of this, so the table is complete before a caller can query it. starts_element and
 * compute_item_ends work on the table without reading the text again, and both use `match` to
 * decide whether an opener closes before the given limit. compute_item_ends runs later and writes
 * `item_end` back into the lines.
 */
#include "lines.hpp"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "platform/line_feeds.hpp"
#include "scan.hpp"

namespace org_syntax::detail {

namespace {

// An empty range passes, so "#+end_src" with nothing after the name is accepted as a closing line.
bool only_blanks(std::string_view text, std::uint32_t from, std::uint32_t to) {
    for (std::uint32_t i = from; i < to; ++i)
        if (!is_blank(text[i])) return false;
    return true;
}

// Block names become map keys in this form, so a block opened as "SRC" is closed by "src".
std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lower(c);
    return out;
}

}  // namespace

// A star counts only when `indented` is set, because at column 0 it belongs to a headline or to
// plain text. The bullet must be followed by a blank or the end of the content: "12) x" gives 3,
// while "-x" and "1.5" give 0.
std::uint32_t bullet_length(std::string_view text, std::uint32_t pos, std::uint32_t content_end, bool indented) {
    if (pos >= content_end) return 0;
    const char c = text[pos];
    std::uint32_t len = 0;
    if (c == '-' || c == '+' || (c == '*' && indented)) {
        len = 1;
    } else if (is_digit(c)) {
        // At most 20 digits are read. With 21, text[i] is still a digit instead of '.' or ')', so
        // the length stays 0.
        std::uint32_t i = pos;
        while (i < content_end && is_digit(text[i]) && i - pos < 20) ++i;
        if (i < content_end && (text[i] == '.' || text[i] == ')')) len = i + 1 - pos;
    }
    if (len == 0) return 0;
    if (pos + len == content_end || is_blank(text[pos + len])) return len;
    return 0;
}

Lines::Lines(std::string_view text) : text_(text) {
    const auto n = static_cast<std::uint32_t>(text.size());
    lines_.reserve(platform::text::count_line_feeds(text) + 1);
    std::uint32_t pos = 0;
    while (pos < n) {
        Line line;
        line.start = pos;
        const std::size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) {
            line.content_end = n;
            line.end = n;
        } else {
            line.end = static_cast<std::uint32_t>(nl) + 1;
            line.content_end = static_cast<std::uint32_t>(nl);
            // The test against pos keeps an empty line from looking at the byte before its own
            // start. For "a\r\n" at offset 0, end is 3 and content_end is 1.
            if (line.content_end > pos && text[line.content_end - 1] == '\r') --line.content_end;
        }
        classify(line);
        // Runs before the push_back below, while lines_.size() is still the index of this line.
        if (line.kind == LineKind::headline) headlines_.push_back(static_cast<std::uint32_t>(lines_.size()));
        lines_.push_back(line);
        pos = line.end;
    }
    match_openers();
}

// A return without setting a kind leaves the default `other`, which is how incomplete markers end
// up as paragraph text.
void Lines::classify(Line& line) const {
    const std::string_view t = text_;
    std::uint32_t i = line.start;
    std::uint32_t col = 0;
    while (i < line.content_end && is_blank(t[i])) {
        // A tab moves to the next multiple of 8: from column 3 to 8, and from column 8 to 16.
        col = t[i] == '\t' ? (col / 8 + 1) * 8 : col + 1;
        ++i;
    }
    line.indent = col;
    line.body = i;
    const std::uint32_t e = line.content_end;
    if (i == e) {
        line.kind = LineKind::blank;
        return;
    }
    const std::string_view rest = t.substr(i, e - i);
    const char c = t[i];
    // "** a" is a headline of level 2. "**a**" has no space after its stars and falls through to
    // the later tests.
    if (i == line.start && c == '*') {
        std::uint32_t s = i;
        while (s < e && t[s] == '*') ++s;
        if (s < e && t[s] == ' ') {
            line.kind = LineKind::headline;
            line.level = static_cast<std::uint16_t>(std::min<std::uint32_t>(s - i, 0xffff));
            return;
        }
    }
    auto word_end = [&](std::uint32_t from) {
        std::uint32_t k = from;
        while (k < e && !is_space(t[k])) ++k;
        return k;
    };
    if (c == '#') {
        if (rest.size() == 1 || is_blank(rest[1])) {
            line.kind = LineKind::comment;
            return;
        }
        if (rest[1] != '+') return;
        const std::uint32_t k = i + 2;
        const std::string_view after = t.substr(k, e - k);
        // For "#+begin_src c" with i = 0, k is 2 and the name spans 8 to 11. Text after the name
        // is allowed here, but not on the closing line tested next.
        if (istarts_with(after, "begin_") && after.size() > 6 && !is_space(after[6])) {
            line.kind = LineKind::block_begin;
            line.name_start = k + 6;
            line.name_end = word_end(k + 6);
            return;
        }
        if (istarts_with(after, "end_") && after.size() > 4 && !is_space(after[4])) {
            const std::uint32_t we = word_end(k + 4);
            if (only_blanks(t, we, e)) {
                line.kind = LineKind::block_end;
                line.name_start = k + 4;
                line.name_end = we;
                return;
            }
        }
        // Tested before the keyword rule, which would otherwise take the same line as a key named
        // "begin".
        if (istarts_with(after, "begin:") && (after.size() == 6 || is_blank(after[6]))) {
            line.kind = LineKind::dyn_begin;
            return;
        }
        if (istarts_with(after, "end:") && only_blanks(t, k + 4, e)) {
            line.kind = LineKind::dyn_end;
            return;
        }
        // #+KEY: value, KEY without blanks (an optional [...] part included).
        std::uint32_t m = k;
        // A bracketed part is skipped whole, so blanks and colons in it do not end the key: in
        // "#+CAPTION[a: b]: c" the colon after ']' is the one that counts. Without a ']' the line
        // is no keyword.
        while (m < e && !is_space(t[m]) && t[m] != ':') {
            if (t[m] == '[') {
                while (m < e && t[m] != ']') ++m;
                if (m == e) break;
            }
            ++m;
        }
        if (m > k && m < e && t[m] == ':') line.kind = LineKind::keyword;
        return;
    }
    if (c == ':') {
        if (rest.size() == 1 || is_blank(rest[1])) {
            line.kind = LineKind::fixed_width;
            return;
        }
        std::uint32_t m = i + 1;
        while (m < e && (is_alnum(t[m]) || t[m] == '_' || t[m] == '-')) ++m;
        if (m > i + 1 && m < e && t[m] == ':' && only_blanks(t, m + 1, e)) {
            line.name_start = i + 1;
            line.name_end = m;
            line.kind = iequals(t.substr(i + 1, m - i - 1), "end") ? LineKind::drawer_end : LineKind::drawer_begin;
        }
        return;
    }
    if (c == '|') {
        line.kind = LineKind::table;
        return;
    }
    if (c == '-') {
        std::uint32_t m = i;
        while (m < e && t[m] == '-') ++m;
        if (m - i >= 5 && only_blanks(t, m, e)) {
            line.kind = LineKind::rule;
            return;
        }
    }
    if (bullet_length(t, i, e, i > line.start) > 0) {
        line.kind = LineKind::item;
        return;
    }
    if (c == '[' && i == line.start && rest.size() > 5 && rest.substr(0, 4) == "[fn:") {
        std::uint32_t m = i + 4;
        while (m < e && (is_word(t[m]) || t[m] == '-')) ++m;
        if (m > i + 4 && m < e && t[m] == ']') {
            line.kind = LineKind::fndef;
            line.name_start = i + 4;
            line.name_end = m;
        }
        return;
    }
    if (c == '\\') {
        const bool begin = rest.substr(0, 7) == "\\begin{";
        const bool end = !begin && rest.substr(0, 5) == "\\end{";
        if (begin || end) {
            const std::uint32_t ns = i + (begin ? 7 : 5);
            std::uint32_t m = ns;
            while (m < e && (is_alnum(t[m]) || t[m] == '*')) ++m;
            if (m > ns && m < e && t[m] == '}') {
                line.kind = begin ? LineKind::latex_begin : LineKind::latex_end;
                line.name_start = ns;
                line.name_end = m;
            }
        }
        return;
    }
    if (rest.substr(0, 6) == "CLOCK:" && (rest.size() == 6 || is_blank(rest[6]))) {
        line.kind = LineKind::clock;
        return;
    }
}

void Lines::match_openers() {
    // Backwards: remember the nearest closing line of every name; a headline
    // ends everything, so no opener is closed across one.
    std::unordered_map<std::string, std::uint32_t> blocks;
    std::unordered_map<std::string, std::uint32_t> latex;
    std::uint32_t dyn_end = no_line;
    std::uint32_t drawer_end = no_line;
    for (std::uint32_t i = static_cast<std::uint32_t>(lines_.size()); i-- > 0;) {
        Line& l = lines_[i];
        switch (l.kind) {
            case LineKind::headline:
                // Clearing an empty map still wipes its buckets: skip it.
                if (!blocks.empty()) blocks.clear();
                if (!latex.empty()) latex.clear();
                dyn_end = drawer_end = no_line;
                break;
            case LineKind::block_end: blocks[lowered(name(i))] = i; break;
            case LineKind::block_begin: {
                // A closing line stays in the map after a match, so openers can share it: two
                // "#+begin_a" lines followed by one "#+end_a" both get that line.
                auto it = blocks.find(lowered(name(i)));
                if (it != blocks.end()) l.match = it->second;
                break;
            }
            case LineKind::latex_end: latex[std::string(name(i))] = i; break;
            case LineKind::latex_begin: {
                auto it = latex.find(std::string(name(i)));
                if (it != latex.end()) l.match = it->second;
                break;
            }
            case LineKind::dyn_end: dyn_end = i; break;
            case LineKind::dyn_begin: l.match = dyn_end; break;
            case LineKind::drawer_end: drawer_end = i; break;
            case LineKind::drawer_begin: l.match = drawer_end; break;
            default: break;
        }
    }
}

// upper_bound finds the first line that starts after pos, and the one before it holds pos: with
// starts 0, 5 and 9, pos 5 gives index 1. A pos past the end gives the last line. An empty table
// gives 0, which is then no valid index.
std::uint32_t Lines::line_at(std::uint32_t pos) const {
    auto it = std::upper_bound(lines_.begin(), lines_.end(), pos,
                               [](std::uint32_t p, const Line& l) { return p < l.start; });
    if (it == lines_.begin()) return 0;
    return static_cast<std::uint32_t>(it - lines_.begin() - 1);
}

bool Lines::starts_element(std::uint32_t i, std::uint32_t limit) const {
    switch (lines_[i].kind) {
        case LineKind::other:
        case LineKind::block_end:
        case LineKind::drawer_end:
        case LineKind::latex_end:
            return false;
        case LineKind::block_begin:
        case LineKind::drawer_begin:
        case LineKind::latex_begin:
            return opener_closes_before(i, limit);
        default:
            return true;
    }
}

// `open` is a stack whose indents grow strictly towards the top, because a line first pops the
// items indented as far as itself or further. Only the item at `first` and those nested in it are
// handled; a sibling empties the stack and stops the loop.
void Lines::compute_item_ends(std::uint32_t first, std::uint32_t limit) {
    std::vector<OpenItem>& open = open_items_;
    open.clear();
    open.push_back({first, lines_[first].indent});
    std::uint32_t blanks = 0;
    std::uint32_t k = first + 1;
    auto close_all = [&](std::uint32_t at) {
        for (const OpenItem& o : open) lines_[o.line].item_end = at;
        open.clear();
    };
    while (k < limit && !open.empty()) {
        const Line& l = lines_[k];
        if (l.kind == LineKind::headline) break;
        if (l.kind == LineKind::blank) {
            // A single blank line does not end an item. At the second in a row the items end at k
            // - 1, the first of the two, and the emptied stack leaves the last close_all nothing
            // to do.
            if (++blanks >= 2) {
                close_all(k - 1);
                break;
            }
            ++k;
            continue;
        }
        while (!open.empty() && open.back().indent >= l.indent) {
            lines_[open.back().line].item_end = k;
            open.pop_back();
        }
        if (open.empty()) break;
        blanks = 0;
        if (l.kind == LineKind::item && l.item_end == no_line) open.push_back({k, l.indent});
        // `match` lies below the opener, since match_openers only knows closing lines further
        // down, so the jump moves k forward. Blank lines inside the block do not count towards
        // `blanks`.
        if ((l.kind == LineKind::block_begin || l.kind == LineKind::drawer_begin ||
             l.kind == LineKind::dyn_begin || l.kind == LineKind::latex_begin) &&
            opener_closes_before(k, limit)) {
            // Lines of a block do not end the items around it.
            k = l.match + 1;
            continue;
        }
        ++k;
    }
    // Items are still open here when the loop stopped at a headline, which then is their end, or
    // ran into `limit`.
    close_all(std::min(k, limit));
}

}  // namespace org_syntax::detail
