/*
 * Turns a range of text into builder leaves and nodes for inline objects such as emphasis, links,
 * footnote references and timestamps. parse scans for trigger bytes, and try_object hands each one
 * to a recognizer, which either returns false with nothing emitted or flushes the plain text
 * before it and emits the object. A leaf is given only its end offset, so leaves must be emitted
 * in text order. Bodies that can hold further objects are pushed as frames instead of being parsed
 * by recursion, and the loop in parse closes them when it reaches their end. prepare must run
 * first, because the recognizers rely on its bracket and closer tables.
 */
#include "objects.hpp"

#include <array>
#include <cstring>

#include "org_syntax/accessors.hpp"
#include "scan.hpp"
#include "timestamp.hpp"

namespace org_syntax::detail {

namespace {

// f_nl and f_nl_after both find line ends; each gets increasing queries of its own.
enum FinderId { f_dbracket, f_atat, f_macro, f_paren, f_square, f_dd, f_d, f_gt, f_gt2, f_gt3, f_lt, f_nl, f_nl_after, f_count };
// Indexed by FinderId, so both lists must stay in the same order.
constexpr std::string_view finder_needles[f_count] = {"]]", "@@", "}}}", "\\)", "\\]", "$$", "$", ">", ">>", ">>>", "<", "\n", "\n"};

constexpr std::string_view emphasis_markers = "*/_+=~";
// In the order of emphasis_markers: the result of marker_index selects from this array as well as
// from closers_ and closer_cursor_.
constexpr Kind emphasis_kinds[6] = {Kind::bold, Kind::italic, Kind::underline, Kind::strike_through, Kind::verbatim, Kind::code};

int marker_index(char c) {
    const std::size_t i = emphasis_markers.find(c);
    return i == std::string_view::npos ? -1 : static_cast<int>(i);
}

bool emphasis_pre(char c) { return is_space(c) || std::strchr("-('\"{", c) != nullptr; }
// No marker among these: "==x==" closes on its last '=' (the body "=x="), and
// "/*b*/" closes its bold because the bold ends where the italic's body does.
bool emphasis_post(char c) { return is_space(c) || std::strchr("-.,;:!?')}[]\"\\", c) != nullptr; }
// The bytes of non-ASCII UTF-8 characters fail this test whether char is signed or unsigned.
bool ascii_punct(char c) { return c > ' ' && c < 0x7f && !is_alnum(c); }

const std::array<bool, 256>& triggers() {
    static const std::array<bool, 256> table = [] {
        std::array<bool, 256> t{};
        // The letters are the first letters of "src_", "call_" and the entries of `protocols`. A
        // new protocol is found only if its first letter is here too, and it must then also be
        // cleared in certain_triggers.
        for (char c : std::string_view("*/_+=~[<@{\\$^schfmnd")) t[static_cast<unsigned char>(c)] = true;
        return t;
    }();
    return table;
}

// The triggers without the letters, plus ':'. A letter starts an object only
// as "src_", "call_" (which hold a '_', itself a trigger) or a plain link
// (which holds a ':'), so a range without any of these bytes is plain text.
const std::array<bool, 256>& certain_triggers() {
    static const std::array<bool, 256> table = [] {
        std::array<bool, 256> t = triggers();
        for (char c : std::string_view("schfmnd")) t[static_cast<unsigned char>(c)] = false;
        t[static_cast<unsigned char>(':')] = true;
        return t;
    }();
    return table;
}

constexpr std::string_view protocols[] = {"http", "https", "ftp", "mailto", "file", "news", "doi"};

// The comparison is exact, so "HTTP" is not accepted.
bool is_protocol(std::string_view s) {
    for (std::string_view p : protocols)
        if (s == p) return true;
    return false;
}

}  // namespace

// Remembers one search: no match starts between last_from and last_found, so a query in that span
// gets the same answer without a scan. That keeps increasing queries linear over a range. The
// answer holds only for the same text and end, so `current` must change whenever either does.
std::uint32_t ObjectParser::Finder::find(std::string_view text, std::uint32_t from, std::uint32_t end,
                                         std::uint32_t current) {
    if (from >= end) return none;
    const bool valid = range == current;
    if (valid && from >= last_from && (last_found == none || from <= last_found)) return last_found;
    if (valid && from < last_from) {
        // A query behind the remembered one: only the gap needs searching.
        const std::uint32_t stop = std::min<std::uint32_t>(end, last_from + static_cast<std::uint32_t>(needle.size()) - 1);
        const std::size_t k = text.substr(from, stop - from).find(needle);
        if (k != std::string_view::npos) return from + static_cast<std::uint32_t>(k);
        return last_found;
    }
    const std::size_t k = text.substr(from, end - from).find(needle);
    last_from = from;
    last_found = k == std::string_view::npos ? none : from + static_cast<std::uint32_t>(k);
    range = current;
    return last_found;
}

ObjectParser::ObjectParser(std::string_view text, Builder& builder, const Config& config)
    : text_(text), b_(builder), config_(config) {
    finders_.resize(f_count);
    for (int i = 0; i < f_count; ++i) finders_[i].needle = finder_needles[i];
}

// Builds the tables for one range in a single pass. The three bracket types have separate stacks,
// so they do not disturb each other: in "[a(b]" the '[' still pairs with the ']'. match_ is
// indexed from `begin` and filled only at opening brackets; a closing bracket without a partner is
// ignored.
void ObjectParser::prepare(std::uint32_t begin, std::uint32_t end) {
    range_begin_ = begin;
    range_end_ = end;
    const std::uint32_t n = end - begin;
    match_.assign(n, none);
    auto& stacks = open_brackets_;
    for (auto& s : stacks) s.clear();
    for (auto& c : closers_) c.clear();
    for (auto& c : closer_cursor_) c = 0;
    for (std::uint32_t i = begin; i < end; ++i) {
        const char c = text_[i];
        switch (c) {
            case '(': stacks[0].push_back(i); break;
            case '[': stacks[1].push_back(i); break;
            case '{': stacks[2].push_back(i); break;
            case ')':
            case ']':
            case '}': {
                auto& s = stacks[c == ')' ? 0 : c == ']' ? 1 : 2];
                if (!s.empty()) {
                    match_[s.back() - begin] = i;
                    s.pop_back();
                }
                break;
            }
            default: break;
        }
        const int m = marker_index(c);
        // A marker can close only after a non-space byte and before a space, closing punctuation
        // or the range end. Positions are added in rising order, which the forward-only cursor in
        // emphasis depends on.
        if (m >= 0 && i > begin && !is_space(text_[i - 1]) && (i + 1 == end || emphasis_post(text_[i + 1])))
            closers_[m].push_back(i);
    }
    // Finder::find reuses an answer only under the id it was stored with, so a new range needs a
    // new one.
    ++range_id_;
}

// The table covers the whole range, not the current frame, so callers must still check that the
// result lies within f.end.
std::uint32_t ObjectParser::matching(std::uint32_t pos) const {
    if (pos < range_begin_ || pos >= range_end_) return none;
    return match_[pos - range_begin_];
}

bool ObjectParser::newline_between(std::uint32_t from, std::uint32_t to) {
    const std::uint32_t nl = find(f_nl, from);
    return nl != none && nl < to;
}

// Emits the pending plain text up to pos, or nothing if there is none. Recognizers call this only
// once they have accepted an object, because emitted text cannot be taken back on a later failure.
void ObjectParser::flush(std::uint32_t pos) {
    if (pos > text_start_) {
        b_.leaf(Kind::text, pos);
    }
    text_start_ = pos;
}

void ObjectParser::parse(std::uint32_t begin, std::uint32_t end, bool no_links) {
    if (begin >= end) return;
    const auto& trig = triggers();
    // A range without a byte that can start an object is one text leaf: the
    // many one-word items and cells of a note need no bracket tables.
    const auto& certain = certain_triggers();
    std::uint32_t first = begin;
    while (first < end && !certain[static_cast<unsigned char>(text_[first])]) ++first;
    if (first == end) {
        b_.leaf(Kind::text, end);
        return;
    }
    first = begin;
    while (first < end && !trig[static_cast<unsigned char>(text_[first])]) ++first;
    prepare(begin, end);
    frames_.clear();
    frames_.push_back({begin, end, 0, 0, 0, no_links});
    text_start_ = begin;
    std::uint32_t p = first;
    while (true) {
        // A copy, not a reference: the recognizers push onto frames_, which may move its elements
        // while `f` is still in use.
        const Frame f = frames_.back();
        // End of a frame: emit its last text, close the inner nodes, emit the closing marker, then
        // close the outer nodes. Scanning goes on behind the marker in the parent frame, which may
        // end at that same place and is then closed on the next turn. The bottom frame has no
        // marker and ends the loop.
        if (p >= f.end) {
            flush(f.end);
            if (frames_.size() == 1) break;
            for (int k = 0; k < f.inner_closes; ++k) b_.close();
            b_.leaf(Kind::marker, f.end + f.closer_len);
            for (int k = 0; k < f.outer_closes; ++k) b_.close();
            p = f.end + f.closer_len;
            text_start_ = p;
            frames_.pop_back();
            continue;
        }
        if (!trig[static_cast<unsigned char>(text_[p])]) {
            ++p;
            continue;
        }
        std::uint32_t next = p;
        if (try_object(p, f, next)) {
            p = next;
            text_start_ = p;
        } else {
            // The byte stays part of the pending text, because text_start_ is not moved.
            ++p;
        }
    }
}

bool ObjectParser::try_object(std::uint32_t p, const Frame& f, std::uint32_t& next) {
    const char c = text_[p];
    switch (c) {
        case '*':
        case '/':
        case '+':
        case '=':
        case '~':
            // emphasis does not report where to go on, so the builder position is used: just
            // behind the opening marker when a frame was pushed, or behind the closing one for
            // verbatim and code.
            return emphasis(p, f) && (next = b_.pos(), true);
        case '_':
            // The order matters where both rules fit: in "(_a_)" the '_' follows a non-space byte,
            // so with unbraced scripts enabled it starts a subscript and not an underline.
            if (script(p, f, next)) return true;
            return emphasis(p, f) && (next = b_.pos(), true);
        case '^': return script(p, f, next);
        case '[': return bracket(p, f, next);
        case '<': return angle(p, f, next);
        case '\\': return backslash(p, f, next);
        case '$': return dollar(p, f, next);
        case '@': return snippet(p, f, next);
        case '{': return macro(p, f, next);
        case 's':
        case 'c':
            if (inline_babel(p, f, next)) return true;
            return plain_link(p, f, next);
        default: return plain_link(p, f, next);
    }
}

bool ObjectParser::emphasis(std::uint32_t p, const Frame& f) {
    const int m = marker_index(text_[p]);
    if (p + 2 > f.end || is_space(text_[p + 1])) return false;
    if (p > f.start && !emphasis_pre(text_[p - 1])) return false;
    auto& list = closers_[m];
    // The cursor only moves forward, which works because parse never moves p back. Starting at p +
    // 2 leaves at least one byte for the body, so "**" alone is not emphasis.
    std::size_t& k = closer_cursor_[m];
    while (k < list.size() && list[k] < p + 2) ++k;
    std::uint32_t q = k < list.size() ? list[k] : none;
    // The last byte of an enclosing object's body closes whatever follows it.
    const std::uint32_t last = f.end - 1;
    if (last >= p + 2 && last < q && text_[last] == text_[p] && !is_space(text_[last - 1])) q = last;
    if (q == none || q >= f.end) return false;
    // Emphasis spans at most two lines.
    const std::uint32_t nl = find(f_nl, p + 1);
    // One line end inside is allowed, a second one before q is not: "*a\nb*" is bold, "*a\nb\nc*"
    // is plain text.
    if (nl != none && nl < q) {
        const std::uint32_t second = find(f_nl_after, nl + 1);
        if (second != none && second < q) return false;
    }
    flush(p);
    b_.open(emphasis_kinds[m]);
    b_.leaf(Kind::marker, p + 1);
    // The body becomes a single text leaf without a frame, so nothing inside it is parsed as an
    // object.
    if (text_[p] == '=' || text_[p] == '~') {
        b_.leaf(Kind::text, q);
        b_.leaf(Kind::marker, q + 1);
        b_.close();
        return true;
    }
    frames_.push_back({p + 1, q, 1, 0, 1, f.no_links});
    return true;
}

bool ObjectParser::script(std::uint32_t p, const Frame& f, std::uint32_t& next) {
    if (!config_.sub_superscripts) return false;
    if (p <= f.start || is_space(text_[p - 1]) || p + 1 >= f.end) return false;
    if (config_.braced_scripts_only && text_[p + 1] != '{') return false;
    const Kind kind = text_[p] == '^' ? Kind::superscript : Kind::subscript;
    if (text_[p + 1] == '{') {
        const std::uint32_t m = matching(p + 1);
        // The closing brace must lie in this frame, and empty braces are refused.
        if (m == none || m + 1 > f.end || m == p + 2) return false;
        flush(p);
        b_.open(kind);
        b_.leaf(Kind::marker, p + 2);
        frames_.push_back({p + 2, m, 1, 0, 1, f.no_links});
        next = p + 2;
        return true;
    }
    // The script ends behind its last alphanumeric byte, so trailing punctuation stays outside.
    // For "x_1.5," with p = 1, the loop runs to 6 but last_alnum is 5, which gives "1.5" and
    // leaves the comma as text.
    std::uint32_t i = p + 1;
    if (text_[i] == '+' || text_[i] == '-') ++i;
    std::uint32_t last_alnum = 0;
    while (i < f.end && (is_alnum(text_[i]) || text_[i] == ',' || text_[i] == '.' || text_[i] == '\\')) {
        if (is_alnum(text_[i])) last_alnum = i + 1;
        ++i;
    }
    if (last_alnum == 0) return false;
    flush(p);
    b_.open(kind);
    b_.leaf(Kind::marker, p + 1);
    b_.leaf(Kind::text, last_alnum);
    b_.close();
    next = last_alnum;
    return true;
}

bool ObjectParser::bracket(std::uint32_t p, const Frame& f, std::uint32_t& next) {
    const std::string_view t = text_;
    if (p + 1 >= f.end) return false;
    if (t[p + 1] == '[') {
        // Set inside a link description, so that links do not nest.
        if (f.no_links) return false;
        std::uint32_t i = p + 2;
        while (i < f.end) {
            const char c = t[i];
            // An escaped byte is stepped over, so "\]" does not end the path.
            if (c == '\\' && i + 1 < f.end && t[i + 1] != '\n') {
                i += 2;
                continue;
            }
            // A path may be filled over lines; a blank line ends the paragraph anyway.
            if (c == ']' || c == '[') break;
            ++i;
        }
        if (i >= f.end || t[i] != ']' || i == p + 2 || i + 1 >= f.end) return false;
        if (t[i + 1] == ']') {
            flush(p);
            b_.open(Kind::link, Field::none, static_cast<std::uint32_t>(LinkForm::bracket));
            b_.leaf(Kind::marker, p + 2);
            b_.leaf(Kind::token, i, Field::path);
            b_.leaf(Kind::marker, i + 2);
            b_.close();
            next = i + 2;
            return true;
        }
        if (t[i + 1] != '[') return false;
        // The description ends at the first "]]" behind its start, whatever brackets it contains.
        const std::uint32_t q = find(f_dbracket, i + 2);
        if (q == none || q + 2 > f.end) return false;
        flush(p);
        b_.open(Kind::link, Field::none, static_cast<std::uint32_t>(LinkForm::bracket));
        b_.leaf(Kind::marker, p + 2);
        b_.leaf(Kind::token, i, Field::path);
        b_.leaf(Kind::marker, i + 2);
        b_.open(Kind::description);
        // For "[[a][b]]" at 0, i is 3, the description spans 5 to 6 and the closer 6 to 8. At its
        // end, parse closes the description, emits the two-byte marker and then closes the link.
        frames_.push_back({i + 2, q, 2, 1, 1, true});
        next = i + 2;
        return true;
    }
    if (t.substr(p, 4) == "[fn:") {
        std::uint32_t i = p + 4;
        while (i < f.end && (is_word(t[i]) || t[i] == '-')) ++i;
        if (i >= f.end) return false;
        if (t[i] == ']' && i > p + 4) {
            flush(p);
            b_.open(Kind::footnote_reference);
            b_.leaf(Kind::marker, p + 4);
            b_.leaf(Kind::token, i, Field::label);
            b_.leaf(Kind::marker, i + 1);
            b_.close();
            next = i + 1;
            return true;
        }
        // The label may be empty here, as in "[fn::text]", although the form without a definition
        // requires one.
        if (t[i] != ':') return false;
        // The balanced partner is used instead of the next ']', so the definition can itself
        // contain bracketed objects.
        const std::uint32_t m = matching(p);
        if (m == none || m + 1 > f.end) return false;
        flush(p);
        b_.open(Kind::footnote_reference);
        b_.leaf(Kind::marker, p + 4);
        b_.leaf(Kind::token, i, Field::label);
        b_.leaf(Kind::marker, i + 1);
        b_.open(Kind::description);
        frames_.push_back({i + 1, m, 1, 1, 1, f.no_links});
        next = i + 1;
        return true;
    }
    // Statistics cookie: [N/M], [N%], [/], [%].
    {
        std::uint32_t i = p + 1;
        while (i < f.end && is_digit(t[i])) ++i;
        // Zero means no cookie. "[3/10]" ends at 6, while "[2024-01-02]" stops at its first '-'
        // and goes on to the timestamp test.
        std::uint32_t end = 0;
        if (i < f.end && t[i] == '%' && i + 1 < f.end && t[i + 1] == ']') {
            end = i + 2;
        } else if (i < f.end && t[i] == '/') {
            ++i;
            while (i < f.end && is_digit(t[i])) ++i;
            if (i < f.end && t[i] == ']') end = i + 1;
        }
        if (end != 0) {
            flush(p);
            b_.leaf(Kind::statistics_cookie, end);
            next = end;
            return true;
        }
    }
    const std::uint32_t ts = match_timestamp(t, p, f.end);
    if (ts != 0) {
        flush(p);
        b_.leaf(Kind::timestamp, ts);
        next = ts;
        return true;
    }
    return false;
}

bool ObjectParser::angle(std::uint32_t p, const Frame& f, std::uint32_t& next) {
    const std::string_view t = text_;
    if (p + 1 >= f.end) return false;
    // Targets: <<<radio>>> and <<target>>, text without < > or line ends.
    if (t[p + 1] == '<') {
        // A failed radio target is not retried here as a plain one, but parse moves on by a byte:
        // in "<<<a>>" the first '<' becomes text and "<<a>>" is then found as a target.
        const bool radio = p + 2 < f.end && t[p + 2] == '<';
        const std::uint32_t open = radio ? 3 : 2;
        const std::uint32_t cs = p + open;
        const std::uint32_t q = find(radio ? f_gt3 : f_gt2, cs);
        if (q == none || q == cs || q + open > f.end) return false;
        const std::uint32_t gt = find(f_gt, cs);
        const std::uint32_t lt = find(f_lt, cs);
        // If the first '>' is not the start of the closer, the text contains one and the target is
        // refused; a '<' or a line end inside refuses it as well.
        if (gt != q || (lt != none && lt < q) || newline_between(cs, q)) return false;
        if (is_space(t[cs]) || is_space(t[q - 1])) return false;
        flush(p);
        b_.open(radio ? Kind::radio_target : Kind::target);
        b_.leaf(Kind::marker, cs);
        b_.leaf(Kind::text, q);
        b_.leaf(Kind::marker, q + open);
        b_.close();
        next = q + open;
        return true;
    }
    const std::uint32_t ts = match_timestamp(t, p, f.end);
    if (ts != 0) {
        flush(p);
        b_.leaf(Kind::timestamp, ts);
        next = ts;
        return true;
    }
    if (f.no_links) return false;
    std::uint32_t i = p + 1;
    while (i < f.end && i - p <= 8 && is_alpha(t[i])) ++i;
    // The letter loop stops after eight letters, more than the longest entry of `protocols` has.
    if (i >= f.end || t[i] != ':' || !is_protocol(t.substr(p + 1, i - p - 1))) return false;
    const std::uint32_t q = find(f_gt, i + 1);
    // Only line ends and angle brackets are ruled out, so this path may contain blanks, which
    // would end a plain link.
    if (q == none || q == i + 1 || q + 1 > f.end || newline_between(i + 1, q)) return false;
    const std::uint32_t lt = find(f_lt, p + 1);
    if (lt != none && lt < q) return false;
    flush(p);
    b_.open(Kind::link, Field::none, static_cast<std::uint32_t>(LinkForm::angle));
    b_.leaf(Kind::marker, p + 1);
    b_.leaf(Kind::token, q, Field::path);
    b_.leaf(Kind::marker, q + 1);
    b_.close();
    next = q + 1;
    return true;
}

bool ObjectParser::backslash(std::uint32_t p, const Frame& f, std::uint32_t& next) {
    const std::string_view t = text_;
    if (p + 1 >= f.end) return false;
    const char c = t[p + 1];
    if (c == '\\') {
        std::uint32_t i = p + 2;
        while (i < f.end && is_blank(t[i])) ++i;
        // The break takes the blanks behind it but leaves the line end to the following text.
        if (i == f.end || t[i] == '\n' || (t[i] == '\r' && i + 1 < f.end && t[i + 1] == '\n')) {
            flush(p);
            b_.leaf(Kind::line_break, i);
            next = i;
            return true;
        }
        return false;
    }
    if (c == '(' || c == '[') {
        const std::uint32_t q = find(c == '(' ? f_paren : f_square, p + 2);
        if (q == none || q + 2 > f.end) return false;
        flush(p);
        b_.leaf(Kind::latex_fragment, q + 2);
        next = q + 2;
        return true;
    }
    if (!is_alpha(c)) return false;
    std::uint32_t i = p + 1;
    while (i < f.end && is_alpha(t[i])) ++i;
    std::uint32_t name_end = i;
    // Entity names with digits: sup1, frac12, there4 ...
    std::uint32_t d = i;
    while (d < f.end && is_digit(t[d]) && d - i < 2) ++d;
    // The name with its digits is tried first, and if it is unknown the letters alone are used.
    if (d > i && lookup_entity(t.substr(p + 1, d - p - 1))) name_end = d;
    // A letter can follow only a name that ends in digits. In "\frac12x" the entity is then
    // refused, and "\frac" is emitted as a LaTeX command below.
    if (lookup_entity(t.substr(p + 1, name_end - p - 1)) && (name_end == f.end || !is_alpha(t[name_end]))) {
        std::uint32_t end = name_end;
        if (end + 1 < f.end && t[end] == '{' && t[end + 1] == '}') end += 2;
        flush(p);
        b_.leaf(Kind::entity, end);
        next = end;
        return true;
    }
    // A LaTeX command with optional [..] and {..} arguments on the same line.
    std::uint32_t end = i;
    if (end < f.end && t[end] == '*') ++end;
    // A group without a partner in this frame and on this line ends the arguments but does not
    // undo the command. From here on the function succeeds, even for a bare "\foo".
    while (end < f.end && (t[end] == '[' || t[end] == '{')) {
        const std::uint32_t m = matching(end);
        if (m == none || m + 1 > f.end || newline_between(end, m)) break;
        end = m + 1;
    }
    flush(p);
    b_.leaf(Kind::latex_fragment, end);
    next = end;
    return true;
}

bool ObjectParser::dollar(std::uint32_t p, const Frame& f, std::uint32_t& next) {
    const std::string_view t = text_;
    if (p + 1 >= f.end) return false;
    if (t[p + 1] == '$') {
        const std::uint32_t q = find(f_dd, p + 2);
        if (q == none || q == p + 2 || q + 2 > f.end) return false;
        flush(p);
        b_.leaf(Kind::latex_fragment, q + 2);
        next = q + 2;
        return true;
    }
    // After a failed "$$", the second '$' must not be taken as the start of a single-dollar
    // formula.
    if (p > f.start && t[p - 1] == '$') return false;
    const char first = t[p + 1];
    if (is_space(first) || std::strchr(".,;$", first) != nullptr) return false;
    // The byte at p + 1 is not '$', so q is at least p + 2 and the formula is not empty.
    const std::uint32_t q = find(f_d, p + 1);
    if (q == none || q + 1 > f.end) return false;
    const char last = t[q - 1];
    if (is_space(last) || std::strchr(".,$", last) != nullptr) return false;
    // This keeps prices apart from formulas: in "$5-$10" the second '$' is followed by '1', so no
    // fragment is made.
    if (q + 1 < f.end && !is_space(t[q + 1]) && !ascii_punct(t[q + 1])) return false;
    // Needs its own test, because '$' counts as punctuation and would pass the line above.
    if (q + 1 < f.end && t[q + 1] == '$') return false;
    flush(p);
    b_.leaf(Kind::latex_fragment, q + 1);
    next = q + 1;
    return true;
}

bool ObjectParser::snippet(std::uint32_t p, const Frame& f, std::uint32_t& next) {
    const std::string_view t = text_;
    if (p + 1 >= f.end || t[p + 1] != '@') return false;
    std::uint32_t i = p + 2;
    while (i < f.end && (is_alnum(t[i]) || t[i] == '-')) ++i;
    if (i == p + 2 || i >= f.end || t[i] != ':') return false;
    // Searching from i + 1 also accepts an empty value, as in "@@html:@@".
    const std::uint32_t q = find(f_atat, i + 1);
    if (q == none || q + 2 > f.end) return false;
    flush(p);
    b_.leaf(Kind::export_snippet, q + 2);
    next = q + 2;
    return true;
}

bool ObjectParser::macro(std::uint32_t p, const Frame& f, std::uint32_t& next) {
    const std::string_view t = text_;
    if (p + 3 >= f.end || t[p + 1] != '{' || t[p + 2] != '{' || !is_alpha(t[p + 3])) return false;
    std::uint32_t i = p + 3;
    while (i < f.end && (is_alnum(t[i]) || t[i] == '-' || t[i] == '_')) ++i;
    const std::uint32_t q = find(f_macro, i);
    if (q == none || q + 3 > f.end) return false;
    // Between the name and "}}}" there is either nothing or one part in parentheses. In
    // "{{{a(b)}}}" i is 4 and q is 7, with ')' at 6.
    if (q != i && !(t[i] == '(' && t[q - 1] == ')')) return false;
    flush(p);
    b_.leaf(Kind::macro, q + 3);
    next = q + 3;
    return true;
}

bool ObjectParser::inline_babel(std::uint32_t p, const Frame& f, std::uint32_t& next) {
    const std::string_view t = text_;
    if (p > f.start && is_word(t[p - 1])) return false;
    const bool src = t.substr(p, 4) == "src_";
    const bool call = !src && t.substr(p, 5) == "call_";
    // If this is refused, the '_' further on is a trigger of its own and may still start a
    // subscript.
    if (!src && !call) return false;
    std::uint32_t i = p + (src ? 4 : 5);
    const std::uint32_t name_start = i;
    while (i < f.end && !is_space(t[i]) && t[i] != '[' && t[i] != '{' && t[i] != '(' && t[i] != ']' && t[i] != ')' &&
           t[i] != '}')
        ++i;
    if (i == name_start || i >= f.end) return false;
    // Moves i past one balanced group on a single line and leaves it unchanged on failure. That is
    // why the result can be ignored for optional groups: "src_c[x]{y}" and "src_c{y}" both pass,
    // and a call may also have a second "[...]" at its end.
    auto group = [&](char open) -> bool {
        if (i >= f.end || t[i] != open) return false;
        const std::uint32_t m = matching(i);
        if (m == none || m + 1 > f.end || newline_between(i, m)) return false;
        i = m + 1;
        return true;
    };
    group('[');
    if (!group(src ? '{' : '(')) return false;
    if (call) group('[');
    flush(p);
    b_.leaf(src ? Kind::inline_src_block : Kind::inline_call, i);
    next = i;
    return true;
}

bool ObjectParser::plain_link(std::uint32_t p, const Frame& f, std::uint32_t& next) {
    const std::string_view t = text_;
    if (f.no_links || !is_alpha(t[p])) return false;
    if (p > f.start && is_word(t[p - 1])) return false;
    std::uint32_t i = p;
    while (i < f.end && i - p <= 7 && is_alpha(t[i])) ++i;
    if (i >= f.end || t[i] != ':' || !is_protocol(t.substr(p, i - p))) return false;
    std::uint32_t e = i + 1;
    int depth = 0;
    while (e < f.end) {
        const char c = t[e];
        if (is_space(c) || c == '[' || c == ']' || c == '<' || c == '>') break;
        if (c == '(') ++depth;
        if (c == ')') {
            if (depth == 0) break;
            --depth;
        }
        ++e;
    }
    while (e > i + 1 && ascii_punct(t[e - 1]) && t[e - 1] != '/' && t[e - 1] != ')') --e;
    // Nothing but the protocol and its colon remained, as for "http:...".
    if (e == i + 1) return false;
    flush(p);
    b_.open(Kind::link, Field::none, static_cast<std::uint32_t>(LinkForm::plain));
    b_.leaf(Kind::token, e, Field::path);
    b_.close();
    next = e;
    return true;
}

}  // namespace org_syntax::detail
