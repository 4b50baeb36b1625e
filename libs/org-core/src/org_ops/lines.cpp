/*
 * Answers questions about the lines and headings of an Org text held as one string, in byte
 * offsets and with nothing kept between calls. line_span_at and line_end_from carry the rest:
 * walks upwards step to `line.start - 1`, the line feed that ends the line above, and walks
 * downwards to `end + 1`. A line's end leaves out its line feed, and the last line ends at
 * text.size(), which is what the loops test to stop.
 */
#include "org_core/org_ops/lines.hpp"

#include "text_util.hpp"

#include <algorithm>

namespace org_ops {

// An offset on a line feed belongs to the line that feed ends, which is why the search starts at
// offset - 1: in "ab\ncd", offset 2 gives {0, 2} and offset 3 gives {3, 5}.
LineSpan line_span_at(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    std::size_t start = 0;
    if (offset > 0) {
        std::size_t nl = text.rfind('\n', offset - 1);
        start = nl == std::string_view::npos ? 0 : nl + 1;
    }
    return {start, line_end_from(text, offset)};
}

// The result equals text.size() only when no line feed follows, so callers take that value as
// "this was the last line".
std::size_t line_end_from(std::string_view text, std::size_t line_start) {
    line_start = std::min(line_start, text.size());
    std::size_t nl = text.find('\n', line_start);
    return nl == std::string_view::npos ? text.size() : nl;
}

// When the text ends with a line feed this gives text.size(), the start of an empty last line;
// none means that no line feed follows.
std::optional<std::size_t> next_line_start(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    std::size_t nl = text.find('\n', offset);
    if (nl == std::string_view::npos) return std::nullopt;
    return nl + 1;
}

// There is always at least one span: an empty text gives {0, 0}, and "a\n" gives {0, 1} and {2,
// 2}.
std::vector<LineSpan> split_lines(std::string_view text) {
    std::vector<LineSpan> lines;
    std::size_t start = 0;
    for (;;) {
        std::size_t nl = text.find('\n', start);
        if (nl == std::string_view::npos) {
            lines.push_back({start, text.size()});
            return lines;
        }
        lines.push_back({start, nl});
        start = nl + 1;
    }
}

std::string_view strip_cr(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

std::string_view get_line_at_offset(std::string_view text, std::size_t offset) {
    return line_text(text, line_span_at(text, offset));
}

// The line counts from 0 by the line feeds before the offset; the column counts characters, not
// bytes, from the line start.
Position offset_to_position(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    std::string_view before = text.substr(0, offset);
    Position pos;
    pos.line = static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    std::size_t nl = before.rfind('\n');
    std::size_t start = nl == std::string_view::npos ? 0 : nl + 1;
    pos.column = detail::count_chars(before.substr(start));
    return pos;
}

std::optional<std::size_t> org_heading_level(std::string_view line) {
    std::size_t stars = 0;
    while (stars < line.size() && line[stars] == '*') ++stars;
    // Stars that run to the end of the line are no heading: "**" gives none, "** " gives 2.
    if (stars == 0 || stars == line.size()) return std::nullopt;
    if (line[stars] != ' ') return std::nullopt;
    return stars;
}

std::optional<HeadingAtCursor> find_heading_at_cursor(std::string_view text, std::size_t cursor) {
    // Walk backwards from the cursor's line: the first heading line met is the
    // last one starting at or before the cursor.
    LineSpan line = line_span_at(text, cursor);
    for (;;) {
        if (auto level = org_heading_level(line_text(text, line))) return HeadingAtCursor{line.start, *level};
        if (line.start == 0) return std::nullopt;
        line = line_span_at(text, line.start - 1);
    }
}

// Deeper headings belong to the subtree, so for level 2 a "***" line is passed and the next "**"
// or "*" line ends it. The search starts below heading_start, or the heading would end its own
// subtree.
std::size_t find_subtree_end(std::string_view text, std::size_t heading_start, std::size_t level) {
    auto next = next_line_start(text, heading_start);
    while (next) {
        std::size_t start = *next;
        std::size_t end = line_end_from(text, start);
        auto l = org_heading_level(text.substr(start, end - start));
        if (l && *l <= level) return start;
        next = end < text.size() ? std::optional<std::size_t>(end + 1) : std::nullopt;
    }
    return text.size();
}

namespace {

// Calls `each(start, level)` for every heading line starting at or after
// `from` (a line start); stops when it returns false.
template <class F>
void for_each_heading(std::string_view text, std::size_t from, F&& each) {
    std::size_t start = from;
    for (;;) {
        std::size_t end = line_end_from(text, start);
        if (auto level = org_heading_level(text.substr(start, end - start))) {
            if (!each(start, *level)) return;
        }
        if (end >= text.size()) return;
        start = end + 1;
    }
}

}  // namespace

// The cursor's own line is never considered, and the first heading of whatever level below it ends
// the walk.
std::optional<std::size_t> next_visible_heading(std::string_view text, std::size_t cursor) {
    auto next = next_line_start(text, cursor);
    if (!next) return std::nullopt;
    std::optional<std::size_t> found;
    for_each_heading(text, *next, [&](std::size_t start, std::size_t) {
        found = start;
        return false;
    });
    return found;
}

// Starts above the cursor's line, so from body text this finds the heading the cursor is under,
// and from a heading line the one before it.
std::optional<std::size_t> previous_visible_heading(std::string_view text, std::size_t cursor) {
    std::size_t own = line_span_at(text, cursor).start;
    if (own == 0) return std::nullopt;
    LineSpan line = line_span_at(text, own - 1);
    for (;;) {
        if (org_heading_level(line_text(text, line))) return line.start;
        if (line.start == 0) return std::nullopt;
        line = line_span_at(text, line.start - 1);
    }
}

std::optional<std::size_t> forward_heading_same_level(std::string_view text, std::size_t cursor) {
    auto here = find_heading_at_cursor(text, cursor);
    if (!here) return std::nullopt;
    auto next = next_line_start(text, cursor);
    if (!next) return std::nullopt;
    std::optional<std::size_t> found;
    for_each_heading(text, *next, [&](std::size_t start, std::size_t level) {
        if (level == here->level) found = start;
        // Deeper headings are walked over. The first one at the same level or above stops the
        // walk, and only the same level has set `found`, so the search stays under one parent.
        return level > here->level;
    });
    return found;
}

std::optional<std::size_t> backward_heading_same_level(std::string_view text, std::size_t cursor) {
    auto here = find_heading_at_cursor(text, cursor);
    // The walk starts from the heading, not the cursor, since starting in the body would meet that
    // same heading first.
    if (!here || here->line_start == 0) return std::nullopt;
    // Walking upwards, the first heading of level <= L decides.
    LineSpan line = line_span_at(text, here->line_start - 1);
    for (;;) {
        if (auto level = org_heading_level(line_text(text, line))) {
            if (*level == here->level) return line.start;
            if (*level < here->level) return std::nullopt;
        }
        if (line.start == 0) return std::nullopt;
        line = line_span_at(text, line.start - 1);
    }
}

std::optional<std::size_t> outline_up_heading(std::string_view text, std::size_t cursor) {
    auto here = find_heading_at_cursor(text, cursor);
    // Level 1 has nothing above it. Otherwise the walk may pass the cursor's own heading, which
    // never counts because its level is not smaller; where levels are skipped, "***" goes straight
    // up to "*".
    if (!here || here->level == 1) return std::nullopt;
    std::size_t own = line_span_at(text, cursor).start;
    if (own == 0) return std::nullopt;
    LineSpan line = line_span_at(text, own - 1);
    for (;;) {
        if (auto level = org_heading_level(line_text(text, line)); level && *level < here->level) {
            return line.start;
        }
        if (line.start == 0) return std::nullopt;
        line = line_span_at(text, line.start - 1);
    }
}

ExtractedSubtree extract_subtree_at_cursor(std::string_view text, std::size_t cursor) {
    auto here = find_heading_at_cursor(text, cursor);
    // Before the first heading the whole text is the extract.
    if (!here) return {std::string(text), text.size()};
    std::size_t end = find_subtree_end(text, here->line_start, here->level);
    return {std::string(text.substr(here->line_start, end - here->line_start)), end};
}

std::optional<std::string> parse_startup_visibility(std::string_view text) {
    // The lines are walked in place: a note of many megabytes is read once, with no list of its lines.
    for (std::size_t start = 0; start <= text.size();) {
        // With no line feed left, find gives npos and min turns it into text.size(); `end + 1`
        // then passes the loop's bound and ends it.
        std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = detail::trim(strip_cr(text.substr(start, end - start)));
        start = end + 1;
        // 10 is the length of "#+STARTUP:", so the substr calls below stay within the line.
        if (line.size() < 10) continue;
        std::string_view key = line.substr(0, 10);
        if (key != "#+STARTUP:" && key != "#+startup:" && key != "#+Startup:") continue;
        for (std::string_view word : detail::split_white_space(line.substr(10))) {
            std::string lower = detail::ascii_lower(word);
            // The first known word wins, even on a later such line, as unknown words are passed
            // over.
            if (lower == "overview" || lower == "content" || lower == "showall") return lower;
        }
    }
    return std::nullopt;
}

}  // namespace org_ops
