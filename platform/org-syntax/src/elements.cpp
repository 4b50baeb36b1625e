/*
 * Turns classified lines into tree nodes, appended in document order through one Builder. run()
 * nests the headlines by level and gives each body to section(), which takes an optional planning
 * line and passes the rest to elements(). There a stack of frames replaces recursion: element()
 * picks a handler by line kind, and the handler either finishes its element or pushes a frame that
 * closes it later. The handlers share cur_, the next line to parse, and must move it on or push a
 * frame before they return, or the loop would not advance.
 */
#include "elements.hpp"

#include <algorithm>

#include "org_syntax/accessors.hpp"
#include "scan.hpp"
#include "timestamp.hpp"

namespace org_syntax::detail {

namespace {

// The name comes without "begin_" and is compared without regard to case; a name not listed here
// makes a special block.
Kind block_kind(std::string_view name) {
    if (iequals(name, "src")) return Kind::src_block;
    if (iequals(name, "example")) return Kind::example_block;
    if (iequals(name, "export")) return Kind::export_block;
    if (iequals(name, "comment")) return Kind::comment_block;
    if (iequals(name, "quote")) return Kind::quote_block;
    if (iequals(name, "center")) return Kind::center_block;
    if (iequals(name, "verse")) return Kind::verse_block;
    return Kind::special_block;
}

// The bodies of these blocks are parsed as elements of their own, through a frame. Other blocks
// keep their body as one text leaf, except verse, whose body is parsed for objects.
bool is_greater_block(Kind k) {
    return k == Kind::quote_block || k == Kind::center_block || k == Kind::special_block;
}

bool is_tag_char(char c) { return is_word(c) || c == '@' || c == '#' || c == '%'; }

}  // namespace

// objects_ writes to the same builder as this class, so object leaves continue where the last
// element leaf ended and need no merging.
ElementParser::ElementParser(std::string_view text, const Config& config, NodeTable& nodes)
    : t_(text), config_(config), lines_(text), b_(nodes), objects_(text, b_, config) {}

// Headline nodes stay open until a headline of the same or a lower level arrives, which is how
// subtrees nest. With levels 1, 2, 3, 2 the last one closes 3 and the first 2, and becomes a
// second child of 1. A jump from 1 to 3 simply nests.
void ElementParser::run() {
    b_.open(Kind::document);
    const auto n = static_cast<std::uint32_t>(lines_.size());
    const std::vector<std::uint32_t>& headlines = lines_.headlines();
    std::size_t h = 0;
    std::uint32_t l = headlines.empty() ? n : headlines[0];
    // Text before the first headline becomes a section directly under the document; with no
    // headlines this is the whole text.
    section(0, l, false);
    std::vector<std::uint32_t> open;  // levels of the open headlines
    while (l < n) {
        const std::uint32_t level = lines_[l].level;
        while (!open.empty() && open.back() >= level) {
            b_.close();
            open.pop_back();
        }
        b_.open(Kind::headline, Field::none, level);
        open.push_back(level);
        headline_line(l);
        const std::uint32_t next = ++h < headlines.size() ? headlines[h] : n;
        section(l + 1, next, true);
        l = next;
    }
    while (!open.empty()) {
        b_.close();
        open.pop_back();
    }
    // Nothing should be left; keep the tree lossless even if something is.
    b_.leaf(Kind::raw, static_cast<std::uint32_t>(t_.size()));
    b_.close();
}

// ---- token helpers

void ElementParser::indent(std::uint32_t l) { b_.leaf(Kind::whitespace, lines_[l].body); }

// Not bounded by a line's content end, so callers that need a limit must trim it first.
void ElementParser::blanks() {
    std::uint32_t i = b_.pos();
    while (i < t_.size() && is_blank(t_[i])) ++i;
    b_.leaf(Kind::whitespace, i);
}

// Finishes a line whatever is left on it: blanks, then unparsed bytes as raw, then the line end.
// Each leaf is skipped when it would be empty, so this also works on a last line without a line
// end.
void ElementParser::trailing(std::uint32_t l) {
    const Line& line = lines_[l];
    blanks();
    b_.leaf(Kind::raw, line.content_end);
    b_.leaf(Kind::newline, line.end);
}

std::uint32_t ElementParser::trim_end(std::uint32_t from, std::uint32_t to) const {
    while (to > from && is_blank(t_[to - 1])) --to;
    return to;
}

// Splits at blanks only, so a quoted value with a blank in it becomes two tokens. The limit must
// already be trimmed: blanks() does not stop at it and would run past it over trailing blanks.
void ElementParser::parameters(std::uint32_t to) {
    while (b_.pos() < to) {
        blanks();
        std::uint32_t i = b_.pos();
        while (i < to && !is_blank(t_[i])) ++i;
        b_.leaf(Kind::token, i, Field::parameter);
    }
}

// ---- headlines and sections

void ElementParser::headline_line(std::uint32_t l) {
    // Reads the line from left to right as stars, keyword, priority, title and tags. The tags are
    // located before the title is emitted, because the title ends where they begin and leaves can
    // only be appended.
    const Line& line = lines_[l];
    const std::uint32_t e = line.content_end;
    std::uint32_t i = line.start;
    while (i < e && t_[i] == '*') ++i;
    // The headline node is still the open one here; its data is the star count that
    // headline_level() returns.
    b_.node(b_.current()).data = i - line.start;
    b_.leaf(Kind::stars, i);
    blanks();
    i = b_.pos();
    // TODO keyword: the first word when it is a configured keyword.
    std::uint32_t we = i;
    while (we < e && !is_blank(t_[we])) ++we;
    if (we > i) {
        const std::string_view word = t_.substr(i, we - i);
        bool todo = false, done = false;
        // The whole word must match, case included. A word that is in both lists is stored as
        // done.
        for (const auto& k : config_.todo_keywords) todo = todo || word == k;
        for (const auto& k : config_.done_keywords) done = done || word == k;
        if (todo || done) {
            b_.leaf(Kind::todo_keyword, we, Field::none, 0, done ? 1 : 0);
            blanks();
            i = b_.pos();
        }
    }
    // Exactly one letter or digit between "[#" and "]", followed by a blank or the line's end.
    // Anything else, such as "[#10]" or "[#A]x", stays in the title.
    if (i + 4 <= e && t_[i] == '[' && t_[i + 1] == '#' && is_alnum(t_[i + 2]) && t_[i + 3] == ']' &&
        (i + 4 == e || is_blank(t_[i + 4]))) {
        b_.leaf(Kind::priority, i + 4);
        blanks();
        i = b_.pos();
    }
    // Tags: ":a:b:" at the end, after a blank.
    const std::uint32_t te = trim_end(i, e);
    std::uint32_t tags = te;
    if (te > i && t_[te - 1] == ':') {
        // Walks back over tag characters and colons, then forward to the first colon. For "Call
        // :a:b:" the walk stops at the blank and the tags are ":a:b:". For "note:a:" it runs back
        // through "note", and the colon it then finds follows a letter, so the text stays in the
        // title.
        std::uint32_t k = te;
        while (k > i && (is_tag_char(t_[k - 1]) || t_[k - 1] == ':')) --k;
        while (k < te && t_[k] != ':') ++k;  // the block starts with a colon
        bool has_tag = false;
        // A run of colons alone, such as "::", is not a tag list.
        for (std::uint32_t m = k; m < te; ++m) has_tag = has_tag || t_[m] != ':';
        // When the tags start right at i there is no title, and the blank looked for is the one
        // after the stars, keyword or priority.
        const bool after_blank = k == i ? (i > line.start && is_blank(t_[i - 1])) : is_blank(t_[k - 1]);
        if (k < te && has_tag && after_blank) tags = k;
    }
    // Without tags, title_end equals tags and the whitespace leaf further down is empty and
    // skipped.
    const std::uint32_t title_end = trim_end(i, tags);
    if (title_end > i) {
        b_.open(Kind::title, Field::title);
        objects_.parse(i, title_end);
        b_.close();
    }
    b_.leaf(Kind::whitespace, tags);
    if (tags < te) {
        b_.open(Kind::tag_list);
        std::uint32_t k = tags;
        while (k < te) {
            if (t_[k] == ':') {
                b_.leaf(Kind::marker, k + 1);
                ++k;
                continue;
            }
            std::uint32_t m = k;
            while (m < te && t_[m] != ':') ++m;
            b_.leaf(Kind::tag, m);
            k = m;
        }
        b_.close();
    }
    trailing(l);
}

// A range of blank lines only gets no section node; its blank_line leaves hang directly under the
// headline or document.
void ElementParser::section(std::uint32_t first, std::uint32_t end, bool under_headline) {
    if (first >= end) return;
    bool all_blank = true;
    for (std::uint32_t k = first; k < end && all_blank; ++k) all_blank = lines_[k].kind == LineKind::blank;
    if (all_blank) {
        for (std::uint32_t k = first; k < end; ++k) b_.leaf(Kind::blank_line, lines_[k].end);
        return;
    }
    b_.open(Kind::section);
    std::uint32_t l = first;
    // A planning line counts only as the very first line under a headline; further down it is
    // parsed like any other line.
    if (under_headline && planning(l)) ++l;
    elements(l, end);
    b_.close();
}

// Checks the whole line and collects the positions before opening a node, because emitted leaves
// cannot be taken back. "SCHEDULED: <...> later" fails at "later", returns false with nothing
// written, and the line goes to elements(). Several keyword and timestamp pairs may follow each
// other.
bool ElementParser::planning(std::uint32_t l) {
    const Line& line = lines_[l];
    static constexpr std::string_view keywords[] = {"SCHEDULED:", "DEADLINE:", "CLOSED:"};
    struct Entry {
        std::uint32_t kw_end, ts_start, ts_end;
    };
    std::vector<Entry> entries;
    std::uint32_t i = line.body;
    const std::uint32_t e = line.content_end;
    while (i < e) {
        std::uint32_t kw_end = 0;
        for (std::string_view k : keywords)
            if (t_.substr(i, k.size()) == k && i + k.size() <= e) kw_end = i + static_cast<std::uint32_t>(k.size());
        if (kw_end == 0) return false;
        std::uint32_t s = kw_end;
        while (s < e && is_blank(t_[s])) ++s;
        const std::uint32_t ts = match_timestamp(t_, s, e);
        if (ts == 0) return false;
        entries.push_back({kw_end, s, ts});
        i = ts;
        while (i < e && is_blank(t_[i])) ++i;
    }
    if (entries.empty()) return false;
    b_.open(Kind::planning);
    indent(l);
    for (const Entry& en : entries) {
        b_.leaf(Kind::token, en.kw_end, Field::name);
        b_.leaf(Kind::whitespace, en.ts_start);
        b_.leaf(Kind::timestamp, en.ts_end);
        blanks();
    }
    trailing(l);
    b_.close();
    return true;
}

// ---- the container machine

void ElementParser::elements(std::uint32_t first, std::uint32_t end) {
    // Each turn looks at the innermost frame. A list frame starts its next item or closes the
    // list; any other frame parses one element or, at its end, closes its nodes. Deep nesting
    // therefore grows frames_ and not the call stack.
    frames_.clear();
    frames_.push_back(Frame{false, end});
    cur_ = first;
    while (!frames_.empty()) {
        // A copy, because item() and element() push onto frames_ while its values are in use.
        const Frame f = frames_.back();
        if (f.list) {
            // Only an item of the same indentation continues the list. Other lines close it and
            // are then handled by the frame below.
            if (cur_ < f.end && lines_[cur_].kind == LineKind::item && lines_[cur_].indent == f.list_indent) {
                item(cur_, f.end);
                continue;
            }
            b_.close();
            frames_.pop_back();
            continue;
        }
        if (cur_ >= f.end) {
            // Order matters here: inner nodes (contents) close before the end line is written,
            // outer ones (the block itself) after it, so the end line becomes a child of the block
            // and not of its contents.
            for (int k = 0; k < f.inner; ++k) b_.close();
            if (f.end_line != no_line) {
                end_line(f.end_line, f.end_kind);
                cur_ = f.end_line + 1;
            }
            for (int k = 0; k < f.outer; ++k) b_.close();
            frames_.pop_back();
            continue;
        }
        element(cur_, f.end);
    }
}

// `end` is the limit of the enclosing frame. An opener whose end line does not come before it is
// no container: a block, drawer or LaTeX opener becomes a paragraph, and a dynamic block opener a
// keyword.
void ElementParser::element(std::uint32_t l, std::uint32_t end) {
    const Line& line = lines_[l];
    switch (line.kind) {
        case LineKind::blank:
            b_.leaf(Kind::blank_line, line.end);
            cur_ = l + 1;
            return;
        case LineKind::block_begin:
            if (lines_.opener_closes_before(l, end)) return block(l);
            break;
        case LineKind::dyn_begin:
            if (lines_.opener_closes_before(l, end)) return dynamic_block(l);
            return keyword(l);
        case LineKind::dyn_end:
        case LineKind::keyword: return keyword(l);
        case LineKind::drawer_begin:
            if (lines_.opener_closes_before(l, end)) {
                if (iequals(lines_.name(l), "properties")) return property_drawer(l);
                return drawer(l);
            }
            break;
        case LineKind::latex_begin:
            if (lines_.opener_closes_before(l, end)) return latex_environment(l);
            break;
        case LineKind::comment: return comment(l, end);
        case LineKind::fixed_width: return fixed_width(l, end);
        case LineKind::table: return table(l, end);
        case LineKind::rule: return rule(l);
        case LineKind::item: return list(l, end);
        case LineKind::fndef: return footnote_definition(l, end);
        case LineKind::clock: return clock(l);
        default: break;
    }
    paragraph_from(line.start, l, end);
}

// Takes line l without asking what it is, so even an unmatched opener makes progress, then adds
// lines until one starts an element. `pos` may lie inside the line, as for the text after a bullet
// or a footnote label.
void ElementParser::paragraph_from(std::uint32_t pos, std::uint32_t l, std::uint32_t end) {
    std::uint32_t last = l;
    std::uint32_t k = l + 1;
    while (k < end && !lines_.starts_element(k, end)) last = k++;
    b_.open(Kind::paragraph);
    std::uint32_t start = pos;
    while (start < lines_[l].content_end && is_blank(t_[start])) ++start;
    b_.leaf(Kind::whitespace, start);
    // One range for all lines, so an object such as a link can run across a line break. Only the
    // last line end is left for the newline leaf.
    objects_.parse(start, lines_[last].content_end);
    b_.leaf(Kind::newline, lines_[last].end);
    b_.close();
    cur_ = k;
}

// ---- blocks, drawers and other multi-line elements

void ElementParser::block(std::uint32_t l) {
    // Reached only after opener_closes_before() accepted the line, so match is the block's end
    // line.
    const Line& line = lines_[l];
    const std::uint32_t m = line.match;
    const Kind kind = block_kind(lines_.name(l));
    b_.open(kind);
    indent(l);
    b_.leaf(Kind::marker, line.body + 2);
    // The token keeps its "begin_" prefix; block_name() removes it.
    b_.leaf(Kind::token, line.name_end, Field::name);
    parameters(trim_end(line.name_end, line.content_end));
    trailing(l);
    // A block whose end line follows at once gets no contents node at all.
    if (m > l + 1) {
        const std::uint32_t cs = lines_[l + 1].start;
        const std::uint32_t ce = lines_[m].start;
        if (is_greater_block(kind)) {
            b_.open(Kind::contents, Field::contents);
            frames_.push_back(Frame{false, m, m, EndLine::block, 1, 1});
            cur_ = l + 1;
            return;
        }
        b_.open(Kind::contents, Field::contents);
        if (kind == Kind::verse_block)
            objects_.parse(cs, ce);
        else
            b_.leaf(Kind::text, ce);
        b_.close();
    }
    end_line(m, EndLine::block);
    b_.close();
    cur_ = m + 1;
}

// Writes the closing line of a container; the contents node must already be closed. Whatever
// follows the end word is kept by trailing().
void ElementParser::end_line(std::uint32_t l, EndLine kind) {
    const Line& line = lines_[l];
    indent(l);
    switch (kind) {
        case EndLine::block:
            b_.leaf(Kind::marker, line.body + 2);
            b_.leaf(Kind::token, line.name_end, Field::end_name);
            break;
        case EndLine::dynamic:
            b_.leaf(Kind::marker, line.body + 2);
            b_.leaf(Kind::token, line.body + 6, Field::end_name);
            break;
        case EndLine::drawer:
            b_.leaf(Kind::marker, line.body + 1);
            b_.leaf(Kind::token, line.name_end, Field::end_name);
            b_.leaf(Kind::marker, line.name_end + 1);
            break;
        case EndLine::none: break;
    }
    trailing(l);
}

// The first word after "#+BEGIN:" is the name and the rest are parameters. An empty name adds no
// leaf.
void ElementParser::dynamic_block(std::uint32_t l) {
    const Line& line = lines_[l];
    const std::uint32_t m = line.match;
    b_.open(Kind::dynamic_block);
    indent(l);
    b_.leaf(Kind::marker, line.body + 2);
    b_.leaf(Kind::marker, line.body + 8);  // "BEGIN:"
    blanks();
    std::uint32_t i = b_.pos();
    const std::uint32_t e = trim_end(i, line.content_end);
    while (i < e && !is_blank(t_[i])) ++i;
    b_.leaf(Kind::token, i, Field::name);
    parameters(e);
    trailing(l);
    if (m > l + 1) {
        b_.open(Kind::contents, Field::contents);
        frames_.push_back(Frame{false, m, m, EndLine::dynamic, 1, 1});
        cur_ = l + 1;
        return;
    }
    end_line(m, EndLine::dynamic);
    b_.close();
    cur_ = m + 1;
}

void ElementParser::drawer(std::uint32_t l) {
    const Line& line = lines_[l];
    const std::uint32_t m = line.match;
    b_.open(Kind::drawer);
    indent(l);
    b_.leaf(Kind::marker, line.body + 1);
    b_.leaf(Kind::token, line.name_end, Field::name);
    b_.leaf(Kind::marker, line.name_end + 1);
    trailing(l);
    if (m > l + 1) {
        b_.open(Kind::contents, Field::contents);
        frames_.push_back(Frame{false, m, m, EndLine::drawer, 1, 1});
        cur_ = l + 1;
        return;
    }
    end_line(m, EndLine::drawer);
    b_.close();
    cur_ = m + 1;
}

// Reads its lines directly and not through a frame, since only properties and blank lines have a
// meaning here.
void ElementParser::property_drawer(std::uint32_t l) {
    const Line& line = lines_[l];
    const std::uint32_t m = line.match;
    b_.open(Kind::property_drawer);
    indent(l);
    b_.leaf(Kind::marker, line.body + 1);
    b_.leaf(Kind::token, line.name_end, Field::name);
    b_.leaf(Kind::marker, line.name_end + 1);
    trailing(l);
    for (std::uint32_t k = l + 1; k < m; ++k) {
        const Line& pl = lines_[k];
        if (pl.kind == LineKind::blank) {
            b_.leaf(Kind::blank_line, pl.end);
            continue;
        }
        const std::uint32_t s = pl.body;
        const std::uint32_t e = pl.content_end;
        std::uint32_t ne = s + 1;
        while (ne < e && !is_space(t_[ne]) && t_[ne] != ':') ++ne;
        // Needs a non-empty name and a blank or the line's end after the second colon: ":ID: 7"
        // and ":ID:" are properties, while ":ID:7" is not.
        if (t_[s] == ':' && ne > s + 1 && ne < e && t_[ne] == ':' && (ne + 1 == e || is_blank(t_[ne + 1]))) {
            b_.open(Kind::node_property);
            indent(k);
            b_.leaf(Kind::marker, s + 1);
            b_.leaf(Kind::token, ne, Field::name);
            b_.leaf(Kind::marker, ne + 1);
            blanks();
            b_.leaf(Kind::token, trim_end(b_.pos(), e), Field::value);
            trailing(k);
            b_.close();
        } else {
            // Any other line is kept whole, indentation included, as raw, so no byte is lost.
            b_.leaf(Kind::raw, e);
            b_.leaf(Kind::newline, pl.end);
        }
    }
    end_line(m, EndLine::drawer);
    b_.close();
    cur_ = m + 1;
}

void ElementParser::latex_environment(std::uint32_t l) {
    const std::uint32_t m = lines_[l].match;
    b_.open(Kind::latex_environment);
    // The whole environment from its first line, indentation and inner line breaks included, is a
    // single raw leaf.
    b_.leaf(Kind::raw, lines_[m].content_end);
    b_.leaf(Kind::newline, lines_[m].end);
    b_.close();
    cur_ = m + 1;
}

void ElementParser::keyword(std::uint32_t l) {
    const Line& line = lines_[l];
    const std::uint32_t e = line.content_end;
    b_.open(Kind::keyword);
    indent(l);
    b_.leaf(Kind::marker, line.body + 2);
    std::uint32_t k = b_.pos();
    while (k < e && !is_space(t_[k]) && t_[k] != ':') {
        // Blanks and colons inside brackets do not end the key: "#+CAPTION[a: b]: Text" has the
        // key "CAPTION[a: b]". With no closing bracket the rest of the line becomes the key.
        if (t_[k] == '[') {
            while (k < e && t_[k] != ']') ++k;
            if (k == e) break;
        }
        ++k;
    }
    b_.leaf(Kind::token, k, Field::name);
    if (k < e && t_[k] == ':') b_.leaf(Kind::marker, k + 1);
    blanks();
    b_.leaf(Kind::token, trim_end(b_.pos(), e), Field::value);
    trailing(l);
    b_.close();
    cur_ = l + 1;
}

// Adjacent comment lines share one node, each with its own marker and value; a blank line ends the
// run.
void ElementParser::comment(std::uint32_t l, std::uint32_t end) {
    b_.open(Kind::comment);
    std::uint32_t k = l;
    for (; k < end && lines_[k].kind == LineKind::comment; ++k) {
        const Line& line = lines_[k];
        indent(k);
        b_.leaf(Kind::marker, line.body + 1);
        blanks();
        b_.leaf(Kind::token, trim_end(b_.pos(), line.content_end), Field::value);
        trailing(k);
    }
    b_.close();
    cur_ = k;
}

void ElementParser::fixed_width(std::uint32_t l, std::uint32_t end) {
    b_.open(Kind::fixed_width);
    std::uint32_t k = l;
    for (; k < end && lines_[k].kind == LineKind::fixed_width; ++k) {
        const Line& line = lines_[k];
        indent(k);
        b_.leaf(Kind::marker, line.body + 1);
        // Only the first blank after the colon belongs to the syntax. Further ones are content, so
        // ":   x" has the text "  x" with its indentation kept.
        if (line.body + 1 < line.content_end) b_.leaf(Kind::whitespace, line.body + 2);
        b_.leaf(Kind::text, line.content_end);
        b_.leaf(Kind::newline, line.end);
    }
    b_.close();
    cur_ = k;
}

void ElementParser::table(std::uint32_t l, std::uint32_t end) {
    b_.open(Kind::table);
    std::uint32_t k = l;
    for (; k < end && lines_[k].kind == LineKind::table; ++k) table_row(k);
    b_.close();
    cur_ = k;
}

void ElementParser::table_row(std::uint32_t l) {
    const Line& line = lines_[l];
    const std::uint32_t e = line.content_end;
    // A dash right after the first bar makes a rule row. It has no cells, and its flags of 1 are
    // what table_row_is_rule() reads.
    if (line.body + 1 < e && t_[line.body + 1] == '-') {
        b_.open(Kind::table_row, Field::none, 0, 1);
        indent(l);
        b_.leaf(Kind::raw, trim_end(line.body, e));
        trailing(l);
        b_.close();
        return;
    }
    b_.open(Kind::table_row);
    indent(l);
    // Each turn starts at a bar, emits it and reads up to the next one, which starts the next
    // turn. The scan knows only bars, so one inside a link or code also ends the cell.
    std::uint32_t i = line.body;  // at a bar
    while (i < e) {
        b_.leaf(Kind::marker, i + 1);
        std::uint32_t s = i + 1;
        std::uint32_t bar = s;
        while (bar < e && t_[bar] != '|') ++bar;
        std::uint32_t cs = s;
        while (cs < bar && is_blank(t_[cs])) ++cs;
        const std::uint32_t ce = trim_end(cs, bar);
        // Nothing but blanks after the last bar is no cell, so "| a | b |" has two. "| a | b" has
        // two as well, since its last cell holds text, and the space in "||" between bars counts
        // as an empty cell.
        if (bar == e && cs == ce) {
            b_.leaf(Kind::whitespace, e);  // blanks after the last bar
            break;
        }
        b_.open(Kind::table_cell);
        b_.leaf(Kind::whitespace, cs);
        objects_.parse(cs, ce);
        b_.leaf(Kind::whitespace, bar);
        b_.close();
        i = bar;
    }
    b_.leaf(Kind::newline, line.end);
    b_.close();
}

void ElementParser::rule(std::uint32_t l) {
    const Line& line = lines_[l];
    b_.open(Kind::horizontal_rule);
    indent(l);
    b_.leaf(Kind::raw, trim_end(line.body, line.content_end));
    trailing(l);
    b_.close();
    cur_ = l + 1;
}

void ElementParser::clock(std::uint32_t l) {
    const Line& line = lines_[l];
    b_.open(Kind::clock);
    indent(l);
    b_.leaf(Kind::token, line.body + 6, Field::name);
    blanks();
    const std::uint32_t ts = match_timestamp(t_, b_.pos(), line.content_end);
    if (ts != 0) b_.leaf(Kind::timestamp, ts);
    blanks();
    // What follows the timestamp, such as "=> 1:30", stays raw. Without a timestamp the whole rest
    // of the line ends up here.
    b_.leaf(Kind::raw, trim_end(b_.pos(), line.content_end));
    trailing(l);
    b_.close();
    cur_ = l + 1;
}

// ---- lists, items and footnote definitions

std::uint32_t ElementParser::item_tag_end(std::uint32_t from, std::uint32_t line_end, std::uint32_t& sep) const {
    // Search the line only: a list of many items stays linear.
    const std::string_view line = t_.substr(0, line_end);
    // Returns the end of the tag text and sets sep to the "::", or returns 0 and leaves sep alone.
    // In "term :: text" searched from 0, the result is 4 and sep is 5. The slice starts at 0, so
    // positions found in it are positions in the text.
    std::size_t k = from;
    while (true) {
        k = line.find("::", k);
        if (k == std::string_view::npos) return 0;
        const auto kk = static_cast<std::uint32_t>(k);
        // The separator needs a blank before it and a blank or the line's end after it, so
        // "std::string" is passed over and the search goes on.
        if (kk > from && is_blank(t_[kk - 1]) && (kk + 2 == line_end || is_blank(t_[kk + 2]))) {
            const std::uint32_t te = trim_end(from, kk);
            if (te > from) {
                sep = kk;
                return te;
            }
            return 0;
        }
        k = kk + 1;
    }
}

// Only looks ahead into the first item to set the list's flags and emits none of its bytes. cur_
// stays on that line, and the new list frame then calls item() for it.
void ElementParser::list(std::uint32_t l, std::uint32_t end) {
    const Line& line = lines_[l];
    const bool ordered = is_digit(t_[line.body]);
    // A list is descriptive when its first item has a tag.
    std::uint32_t i = line.body + bullet_length(t_, line.body, line.content_end, line.body > line.start);
    while (i < line.content_end && is_blank(t_[i])) ++i;
    if (t_.substr(i, 2) == "[@") {
        std::uint32_t k = i + 2;
        while (k < line.content_end && is_alnum(t_[k])) ++k;
        if (k < line.content_end && t_[k] == ']') i = k + 1;
        while (i < line.content_end && is_blank(t_[i])) ++i;
    }
    if (i + 2 < line.content_end && t_[i] == '[' && t_[i + 2] == ']') i += 3;
    std::uint32_t sep = 0;
    const bool descriptive = !ordered && item_tag_end(i, line.content_end, sep) != 0;
    // These bits are read by list_is_ordered() and list_is_descriptive(); an ordered list is never
    // marked descriptive.
    b_.open(Kind::plain_list, Field::none, 0, static_cast<std::uint16_t>((ordered ? 1 : 0) | (descriptive ? 2 : 0)));
    Frame f;
    f.list = true;
    f.end = end;
    f.list_indent = line.indent;
    frames_.push_back(f);
    cur_ = l;
}

void ElementParser::item(std::uint32_t l, std::uint32_t end) {
    // Item ends are worked out on demand; no_line marks a line whose end is not known yet.
    if (lines_[l].item_end == no_line) lines_.compute_item_ends(l, end);
    const Line& line = lines_[l];
    std::uint32_t ie = std::min(line.item_end, end);
    // An item covers at least its own line, so the list always moves forward.
    if (ie <= l) ie = l + 1;
    const std::uint32_t e = line.content_end;
    b_.open(Kind::item);
    indent(l);
    b_.leaf(Kind::bullet, line.body + bullet_length(t_, line.body, e, line.body > line.start));
    blanks();
    std::uint32_t i = b_.pos();
    if (t_.substr(i, 2) == "[@" && i + 2 < e) {
        std::uint32_t k = i + 2;
        while (k < e && is_alnum(t_[k])) ++k;
        // At least one letter or digit is required, so "[@]" remains ordinary text.
        if (k < e && k > i + 2 && t_[k] == ']') {
            b_.leaf(Kind::counter, k + 1);
            blanks();
            i = b_.pos();
        }
    }
    // The blank or line end after the bracket keeps "[X]y" as text. The status goes into data for
    // item_checkbox() and also becomes a token of its own.
    if (i + 3 <= e && t_[i] == '[' && t_[i + 2] == ']' &&
        (t_[i + 1] == ' ' || t_[i + 1] == 'X' || t_[i + 1] == 'x' || t_[i + 1] == '-') &&
        (i + 3 == e || is_blank(t_[i + 3]))) {
        b_.open(Kind::checkbox, Field::none, static_cast<unsigned char>(t_[i + 1]));
        b_.leaf(Kind::marker, i + 1);
        b_.leaf(Kind::token, i + 2, Field::status);
        b_.leaf(Kind::marker, i + 3);
        b_.close();
        blanks();
        i = b_.pos();
    }
    std::uint32_t sep = 0;
    const std::uint32_t tag_end = item_tag_end(i, e, sep);
    if (tag_end != 0) {
        b_.open(Kind::item_tag);
        objects_.parse(i, tag_end);
        b_.close();
        b_.leaf(Kind::whitespace, sep);
        b_.leaf(Kind::marker, sep + 2);
        blanks();
    }
    // The frame closes only the item node, with no contents node and no end line. It takes over at
    // the line after the item's first paragraph.
    frames_.push_back(Frame{false, ie, no_line, EndLine::none, 0, 1});
    if (b_.pos() < e) {
        // Text on the bullet's line always starts a paragraph, even when it looks like another
        // element, such as a table row.
        paragraph_from(b_.pos(), l, ie);
    } else {
        b_.leaf(Kind::newline, line.end);
        cur_ = l + 1;
    }
}

// The definition runs to the next definition, to two blank lines in a row or to `end`. A single
// blank line stays inside, so it can hold several paragraphs.
void ElementParser::footnote_definition(std::uint32_t l, std::uint32_t end) {
    const Line& line = lines_[l];
    std::uint32_t k = l + 1;
    bool previous_blank = false;
    for (; k < end; ++k) {
        const LineKind kind = lines_[k].kind;
        if (kind == LineKind::fndef) break;
        if (kind == LineKind::blank) {
            if (previous_blank) {
                --k;
                break;
            }
            previous_blank = true;
        } else {
            previous_blank = false;
        }
    }
    const std::uint32_t fe = std::max(k, l + 1);
    b_.open(Kind::footnote_definition);
    // "[fn:" is four bytes, counted from the line's start and not from its body, as no indentation
    // leaf is written here.
    b_.leaf(Kind::marker, line.start + 4);
    b_.leaf(Kind::token, line.name_end, Field::label);
    b_.leaf(Kind::marker, line.name_end + 1);
    blanks();
    frames_.push_back(Frame{false, fe, no_line, EndLine::none, 0, 1});
    if (b_.pos() < line.content_end) {
        paragraph_from(b_.pos(), l, fe);
    } else {
        b_.leaf(Kind::newline, line.end);
        cur_ = l + 1;
    }
}

}  // namespace org_syntax::detail
