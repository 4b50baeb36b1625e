// The Org emitter: turns the Markdown event stream into Org text.

#include "org_core/md_import.hpp"
#include "md_import/md_tree.hpp"
#include "md_import/text_util.hpp"

#include "platform/unicode.hpp"

#include <algorithm>
#include <cctype>
#include <optional>

namespace md_import {
namespace {

// Builds Org text from a stream of Markdown events. Text goes to the current sink, which is the
// output or the innermost open capture; links, images, table cells, footnotes and front matter are
// captured at their start and written out, reshaped, at their end. A shared flag remembers that a
// blank line is due, and the next block that asks for one writes it. Links to headings are first
// written as numbered placeholders, since their heading may come later. The finishing call
// therefore comes last: it adds the footnotes, fills in the placeholders and moves the output
// away.
const char* block_name(AlertKind alert) {
    switch (alert) {
    case AlertKind::Note: return "NOTE";
    case AlertKind::Tip: return "TIP";
    case AlertKind::Important: return "IMPORTANT";
    case AlertKind::Warning: return "WARNING";
    case AlertKind::Caution: return "CAUTION";
    case AlertKind::None: break;
    }
    return "QUOTE";
}

// Takes just these three spellings, in either case; a tag with attributes does not match and is
// written as it stands.
bool is_line_break_tag(std::string_view html) {
    const std::string tag = ascii_lower(trim(html));
    return tag == "<br>" || tag == "<br/>" || tag == "<br />";
}

// Lines of a source block that Org would read as a heading or a block line
// get a leading comma, as Org itself escapes them.
void append_code(std::string& sink, std::string_view code, bool& at_line_start) {
    // `at_line_start` belongs to the caller and lives on between calls, so a code line that
    // arrives in several pieces is tested once, at its first character.
    for (std::size_t i = 0; i < code.size(); ++i) {
        if (at_line_start) {
            at_line_start = false;
            std::size_t marker = i;
            while (marker < code.size() && (code[marker] == ' ' || code[marker] == '\t')) ++marker;
            const std::size_t blanks_end = marker;
            while (marker < code.size() && code[marker] == ',') ++marker;
            // Commas already there are skipped in the test, so an escaped-looking line gets one
            // more and Org's unescaping gives back the source: "  ,* a" becomes "  ,,* a".
            if (marker < code.size() && (code[marker] == '*' || code.compare(marker, 2, "#+") == 0)) {
                sink.append(code.substr(i, blanks_end - i));
                sink.push_back(',');
                // The blanks are written already; the push below goes on with the first character
                // after them.
                i = blanks_end;
            }
        }
        sink.push_back(code[i]);
        if (code[i] == '\n') at_line_start = true;
    }
}

constexpr std::string_view zero_width_space = "\u200B";

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_word_byte(char c) {
    // Bytes of multi-byte UTF-8 characters all count as word bytes, so no decoding is needed to
    // see that a marker stands inside a non-English word.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           (static_cast<unsigned char>(c) & 0x80) != 0;
}

// Text that is only text in the Markdown (an escaped "\*star\*", "snake_case")
// must not turn into Org markup: a zero-width space goes before a marker that
// would open emphasis and that a later one would close, before a star that
// would start a heading, and after "_" or "^" before a brace ("a_{b}"), which
// is a sub- or superscript whatever the reader's setting. `before` is the character written just before the text.
std::string keep_org_markup_out(std::string_view text, char before, bool& bare_scripts) {
    static constexpr std::string_view markers = "*/_+=~";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char previous = i > 0 ? text[i - 1] : before;
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        const bool line_start = previous == '\n';
        if (c == '*' && line_start) {
            out += zero_width_space;
        } else if (markers.find(c) != std::string_view::npos && next != '\0' && !is_blank(next) &&
                   (is_blank(previous) || std::string_view("-({'\"").find(previous) != std::string_view::npos)) {
            // The search starts two further on because emphasis needs at least one character
            // inside, and a closer right after a blank is passed over. So "*a*" after a blank gets
            // the zero-width space, while "2 * 3 * 4" fails the test on `next` and stays as it is.
            std::size_t close = text.find(c, i + 2);
            while (close != std::string_view::npos && is_blank(text[close - 1])) close = text.find(c, close + 1);
            if (close != std::string_view::npos) out += zero_width_space;
        }
        out += c;
        // Only the braced form: "snake_case" and "x^2" stay as typed (an
        // invisible character inside a word breaks searching and copying it).
        if ((c == '_' || c == '^') && is_word_byte(previous)) {
            // The flag makes finish() put an options line on top, which keeps Org from reading the
            // bare form as a script.
            if (next == '{') out += zero_width_space;
            else if (is_word_byte(next)) bare_scripts = true;
        }
    }
    return out;
}

// "scheme:" at the start: a URL or an Org link type of its own.
bool has_scheme(std::string_view target) {
    if (target.empty() || !std::isalpha(static_cast<unsigned char>(target[0]))) return false;
    for (std::size_t i = 1; i < target.size(); ++i) {
        const char c = target[i];
        if (c == ':') return i > 1;  // "C:" is a drive, not a scheme
        // Another character before the colon, such as "/", makes it a path: "a/b:c" has no scheme,
        // "mailto:x" has one.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '.' && c != '-') return false;
    }
    return false;
}

// Marks the place of a "#anchor" link target until the headings are all known.
constexpr std::string_view anchor_open = "\uE000";
// The index of the target in `anchors_` stands between the two characters, in decimal digits.
constexpr std::string_view anchor_close = "\uE001";

}  // namespace

// Blanks become hyphens and characters other than letters, digits, "-" and "_" vanish without
// closing the gap: "What's New?" gives "whats-new" and "A & B" gives "a--b". Links find their
// heading by this text, so a change here changes which links resolve.
std::string heading_anchor(std::string_view text) {
    const std::string lower = platform::unicode::to_lower(trim(text));
    std::string out;
    for (std::size_t at = 0; at < lower.size();) {
        const auto decoded = platform::unicode::decode_at(lower, at);
        const char32_t c = decoded.code_point;
        if (c == ' ') out += '-';
        else if (c == '-' || c == '_' || platform::unicode::is_alphanumeric(c)) out.append(lower, at, decoded.length);
        at += decoded.length;
    }
    return out;
}

std::string OrgEmitter::link_target(std::string_view target, bool wiki) {
    if (wiki || has_scheme(target)) return std::string(target);
    if (target.starts_with('#')) {
        // Stores the anchor without its "#"; the first one gets index 0. resolve_anchor_links()
        // reads the same index back.
        anchors_.emplace_back(target.substr(1));
        return std::string(anchor_open) + std::to_string(anchors_.size() - 1) + std::string(anchor_close);
    }
    // A path in the folder: a file link, not a search for text of that name.
    // A reader's "#fragment" has no Org equivalent in another file.
    const std::string_view path = target.substr(0, target.find('#'));
    // A target that starts with "#" has returned above, so the path is empty only for an empty
    // target, which gets no "file:".
    if (path.empty()) return std::string(target);
    return "file:" + std::string(path);
}

// Ask again after `captures_` has changed: a push or a pop makes another string the current one.
std::string& OrgEmitter::sink() { return captures_.empty() ? out_ : captures_.back().text; }

// Looks at every open capture, not just the innermost, so text in a link inside a table cell still
// counts as being in the cell.
bool OrgEmitter::in_capture(CaptureKind kind) const {
    return std::any_of(captures_.begin(), captures_.end(), [kind](const Capture& c) { return c.kind == kind; });
}

void OrgEmitter::push_text(std::string_view text) {
    if (in_code_block_) {
        append_code(sink(), text, at_code_line_start_);
    } else {
        sink() += text;
    }
}

void OrgEmitter::ensure_newline() {
    std::string& target = sink();
    // An empty sink gets no newline, so a capture or the document does not begin with an empty
    // line.
    if (!target.empty() && target.back() != '\n') target += '\n';
}

void OrgEmitter::ensure_blank_line() {
    std::string& target = sink();
    // With an empty sink the request stays set; it is cleared only once the sink ends in a blank
    // line.
    if (!need_blank_line_ || target.empty()) return;
    if (!target.ends_with("\n\n")) {
        if (target.back() != '\n') target += '\n';
        target += '\n';
    }
    need_blank_line_ = false;
}

// Every block begin line starts a line of its own, also right after the text
// of a tight list item.
void OrgEmitter::begin_block() {
    ensure_blank_line();
    ensure_newline();
}

void OrgEmitter::emit_table_row(const std::vector<std::string>& cells, const std::vector<std::size_t>& widths) {
    std::string& target = sink();
    target += '|';
    // Runs over the widths and not over the cells, so a short row is filled up with empty cells.
    for (std::size_t i = 0; i < widths.size(); ++i) {
        const std::string_view cell = i < cells.size() ? trim(cells[i]) : std::string_view{};
        const std::size_t chars = char_count(cell);
        const std::size_t free = widths[i] > chars ? widths[i] - chars : 0;
        const Alignment alignment = i < table_alignments_.size() ? table_alignments_[i] : Alignment::None;
        std::size_t before = 0;
        // With 3 free places a centred cell gets 1 before and 2 after, a right-aligned one gets
        // all 3 before; other cells get them after the text.
        if (alignment == Alignment::Center) before = free / 2;
        if (alignment == Alignment::Right) before = free;
        target += ' ';
        target.append(before, ' ');
        target += cell;
        target.append(free - before, ' ');
        target += " |";
    }
    target += '\n';
}

void OrgEmitter::write_table() {
    std::size_t columns = 0;
    for (const auto& row : table_rows_) columns = std::max(columns, row.size());
    if (table_rows_.empty() || columns == 0) return;
    // The least width is 1, so a column of empty cells still shows in the table.
    std::vector<std::size_t> widths(columns, 1);
    for (const auto& row : table_rows_) {
        for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], trim(row[i]).size());
    }
    // The first row is the head, and the rule below it follows from that.
    emit_table_row(table_rows_.front(), widths);
    std::string& target = sink();
    target += '|';
    for (std::size_t i = 0; i < columns; ++i) {
        if (i > 0) target += '+';
        target += '-';
        // The two extra dashes match the blanks around a cell: widths 1 and 3 give "|---+-----|".
        target.append(widths[i], '-');
        target += '-';
    }
    target += "|\n";
    for (std::size_t r = 1; r < table_rows_.size(); ++r) emit_table_row(table_rows_[r], widths);
}

void OrgEmitter::end_link(Capture link) {
    // The link's own capture is off the stack by now, so sink() is the text around the link.
    const std::string to = link_target(link.target, link.wiki);
    std::string& target = sink();
    // Compared with the target as the Markdown has it, not with `to`, which may carry "file:" or a
    // placeholder.
    if (link.text.empty() || link.text == link.target) {
        target += "[[" + to + "]]";
    } else {
        target += "[[" + to + "][" + link.text + "]]";
    }
}

void OrgEmitter::end_image(Capture image) {
    std::string& target = sink();
    if (!captures_.empty() && captures_.back().kind == CaptureKind::Link) {
        // An image inside a link text becomes that text: its description or
        // its destination (a link cannot hold another link).
        target += image.text.empty() ? image.target : image.text;
        return;
    }
    const std::string to = link_target(image.target, false);
    // A caption line only where a line starts: a table cell is one line, and
    // mid-line the caption would be text of the paragraph.
    const bool line_start = target.empty() || target.back() == '\n';
    if (image.text.empty()) {
        target += "[[" + to + "]]";
    } else if (line_start && (captures_.empty() || captures_.back().kind != CaptureKind::Cell)) {
        target += "#+CAPTION: " + image.text + "\n[[" + to + "]]";
    } else {
        target += "[[" + to + "][" + image.text + "]]";
    }
}

void OrgEmitter::handle(const Event& event) {
    const bool in_cell = !captures_.empty() && captures_.back().kind == CaptureKind::Cell;
    switch (event.kind) {
    case EventKind::Start: start(event); return;
    case EventKind::End: end(event); return;
    case EventKind::Text:
        // Keeps the heading's text without Org markers or zero-width spaces, because its anchor is
        // made from the words alone.
        if (in_heading_) heading_text_ += event.text;
        // Code and front matter must stay as typed: a zero-width space would change the code, or a
        // key or value that front_matter_keywords() reads later.
        if (in_code_block_ || in_capture(CaptureKind::Metadata)) {
            push_text(event.text);
        } else {
            const std::string& target = sink();
            // An empty sink is treated as the start of a line, so a star that opens the text is
            // guarded too.
            push_text(keep_org_markup_out(event.text, target.empty() ? '\n' : target.back(), bare_scripts_));
        }
        return;
    case EventKind::Code:
        if (in_heading_) heading_text_ += event.text;
        if (in_cell && event.text.find('|') != std::string::npos) {
            // A bar would split the cell and "\\vert{}" shows as it is inside code:
            // the code is cut at its bars, each bar written between the pieces.
            std::string pieces;
            std::size_t at = 0;
            while (true) {
                const std::size_t bar = event.text.find('|', at);
                const std::string_view piece = std::string_view(event.text).substr(at, bar == std::string::npos ? std::string::npos : bar - at);
                // Code cannot start or end with a blank: blanks stand outside it.
                const std::size_t first = piece.find_first_not_of(' ');
                // A piece of blanks, or an empty one between two bars, is written without code
                // marks. "a || b" becomes "~a~ \vert{}\vert{} ~b~".
                if (first == std::string_view::npos) {
                    pieces += piece;
                } else {
                    const std::size_t last = piece.find_last_not_of(' ');
                    pieces += piece.substr(0, first);
                    pieces += "~" + std::string(piece.substr(first, last + 1 - first)) + "~";
                    pieces += piece.substr(last + 1);
                }
                if (bar == std::string::npos) break;
                pieces += "\\vert{}";
                at = bar + 1;
            }
            sink() += pieces;
            return;
        }
        push_text("~" + event.text + "~");
        return;
    case EventKind::InlineMath: sink() += "$" + event.text + "$"; return;
    case EventKind::DisplayMath:
        // A table row is one line, so the formula stays inside the cell without a newline or a
        // blank line.
        if (in_cell) {
            sink() += "\\[" + event.text + "\\]";
            return;
        }
        ensure_blank_line();
        sink() += "\\[" + event.text + "\\]\n";
        need_blank_line_ = true;
        return;
    case EventKind::Html: {
        if (trim(event.text).empty()) return;
        ensure_newline();
        std::string& target = sink();
        target += "#+BEGIN_EXPORT html\n";
        target += event.text;
        // back() is valid here, since the begin line was just written to the same string.
        if (target.back() != '\n') target += '\n';
        target += "#+END_EXPORT\n";
        need_blank_line_ = true;
        return;
    }
    case EventKind::InlineHtml:
        if (is_line_break_tag(event.text)) {
            // Two backslashes at the end of a line are Org's line break. In a cell a newline would
            // end the row, so a blank takes its place.
            push_text(in_cell ? " " : "\\\\\n");
        } else {
            push_text(event.text);
        }
        return;
    case EventKind::FootnoteReference: sink() += "[fn:" + event.text + "]"; return;
    case EventKind::SoftBreak: push_text(in_cell ? " " : "\n"); return;
    case EventKind::HardBreak: push_text(in_cell ? " " : "\\\\\n"); return;
    case EventKind::Rule:
        begin_block();
        sink() += "-----\n";
        need_blank_line_ = true;
        return;
    case EventKind::TaskMarker: sink() += event.checked ? "[X] " : "[ ] "; return;
    }
}

void OrgEmitter::start(const Event& event) {
    switch (event.construct) {
    case Construct::Paragraph:
        if (!(in_heading_ || in_capture(CaptureKind::Cell) || in_capture(CaptureKind::Image) ||
              !list_stack_.empty() || !quote_stack_.empty())) {
            ensure_blank_line();
        }
        return;
    case Construct::Heading:
        begin_block();
        // The level is held to 1 to 6, so the line has at least one star and Org sees a heading.
        sink() += std::string(static_cast<std::size_t>(std::clamp(event.level, 1, 6)), '*') + " ";
        in_heading_ = true;
        heading_text_.clear();
        // Marks the place after the stars, from where the end of the heading cuts its title out of
        // the sink.
        heading_start_ = sink().size();
        return;
    case Construct::BlockQuote: {
        begin_block();
        std::string name = block_name(event.alert);
        // A block ends at the first end line of its name: a quote inside a
        // quote of the same kind joins it instead (its text stays, set apart).
        if (std::find(quote_stack_.begin(), quote_stack_.end(), name) != quote_stack_.end()) {
            if (!sink().empty() && !sink().ends_with("\n\n") && !sink().ends_with("#+BEGIN_" + name + "\n"))
                sink() += '\n';
            // An empty name marks a joined quote. It keeps pushes and pops in step and tells the
            // end to write no end line.
            quote_stack_.emplace_back();
            need_blank_line_ = false;
            return;
        }
        sink() += "#+BEGIN_" + name + "\n";
        quote_stack_.push_back(std::move(name));
        need_blank_line_ = false;
        return;
    }
    case Construct::CodeBlock: {
        begin_block();
        const std::string_view info = trim(event.text);
        // The info string follows the begin line whole, and only for a fenced block.
        sink() += event.fenced && !info.empty() ? "#+BEGIN_SRC " + std::string(info) + "\n" : "#+BEGIN_SRC\n";
        in_code_block_ = true;
        at_code_line_start_ = true;
        return;
    }
    case Construct::HtmlBlock: return;
    case Construct::List:
        // A nested list follows its item's text directly; only the outermost list is set apart.
        if (list_stack_.empty()) ensure_blank_line();
        // The counter holds the number before the first item, because an item counts up before it
        // writes. A start of 3 is stored as 2 and gives "3. "; a start of 0 stays 0 and gives "1.
        // ".
        list_stack_.push_back(event.ordered ? ListLevel{event.start == 0 ? 0 : event.start - 1, true}
                                            : ListLevel{0, false});
        return;
    case Construct::Item: {
        ensure_newline();
        std::string marker = "- ";
        if (!list_stack_.empty() && list_stack_.back().ordered) {
            ++list_stack_.back().counter;
            marker = std::to_string(list_stack_.back().counter) + ". ";
        }
        std::string& target = sink();
        // Remembers which string the marker went to, where it begins and how wide it is ("10. " is
        // 4), for the indenting at the item's end.
        open_items_.push_back({&target, target.size(), marker.size()});
        target += marker;
        return;
    }
    case Construct::FootnoteDefinition:
        // Footnote text is kept aside until finish(). The blank line due outside is saved in the
        // capture, so that the footnote's blocks neither use it up nor change it.
        captures_.push_back(Capture{CaptureKind::Footnote, {}, event.text, need_blank_line_, {}});
        need_blank_line_ = false;
        return;
    case Construct::DefinitionList: ensure_blank_line(); return;
    case Construct::DefinitionTerm:
        ensure_newline();
        // The line stays open after the term, so that the definition's " :: " lands on it: "- term
        // :: text".
        sink() += "- ";
        return;
    case Construct::Definition: sink() += " :: "; return;
    case Construct::Table:
        begin_block();
        table_alignments_ = event.alignments;
        table_rows_.clear();
        return;
    case Construct::TableHead:
    case Construct::TableRow: current_row_.clear(); return;
    case Construct::TableCell: captures_.push_back(Capture{CaptureKind::Cell, {}, {}, false, {}}); return;
    // Markers that are meant as markup go through push_text() without keep_org_markup_out(), which
    // could put a zero-width space before them.
    case Construct::Emphasis: push_text("/"); return;
    case Construct::Strong: push_text("*"); return;
    case Construct::Strikethrough: push_text("+"); return;
    case Construct::Superscript:
    case Construct::Subscript: return;
    case Construct::Link: captures_.push_back(Capture{CaptureKind::Link, {}, event.text, false, {}, event.wiki}); return;
    case Construct::Image: captures_.push_back(Capture{CaptureKind::Image, {}, event.text, false, {}}); return;
    case Construct::FrontMatter:
        captures_.push_back(Capture{CaptureKind::Metadata, {}, {}, false, event.front_matter});
        return;
    }
}

void OrgEmitter::end(const Event& event) {
    auto pop = [this](CaptureKind kind) -> std::optional<Capture> {
        // An end that does not match the innermost capture changes nothing. On a match the capture
        // is removed before its text is used, so that sink() then means the text around it.
        if (captures_.empty() || captures_.back().kind != kind) return std::nullopt;
        Capture capture = std::move(captures_.back());
        captures_.pop_back();
        return capture;
    };
    switch (event.construct) {
    case Construct::Paragraph:
        // A heading and a cell are single lines that their own end closes, so a paragraph inside
        // them adds no newline.
        if (!(in_heading_ || in_capture(CaptureKind::Cell))) {
            ensure_newline();
            need_blank_line_ = true;
        }
        return;
    case Construct::Heading: {
        // Its anchor as a reader numbers them (a repeated one gets "-1", "-2" …),
        // for the "#anchor" links; the Org title is what such a link names.
        const std::string_view title = trim(std::string_view(sink()).substr(std::min(heading_start_, sink().size())));
        const std::string slug = heading_anchor(heading_text_);
        std::string anchor = slug;
        // Tries the plain anchor first, then counts up: three headings "Setup" get "setup",
        // "setup-1" and "setup-2".
        for (unsigned n = 1; heading_titles_.contains(anchor); ++n) anchor = slug + "-" + std::to_string(n);
        // `title` is a view into the sink, so it is copied here, before ensure_newline() appends
        // and may move the string's memory.
        heading_titles_.emplace(std::move(anchor), std::string(title));
        ensure_newline();
        need_blank_line_ = false;
        in_heading_ = false;
        return;
    }
    case Construct::BlockQuote: {
        std::string name = "QUOTE";
        if (!quote_stack_.empty()) {
            name = std::move(quote_stack_.back());
            quote_stack_.pop_back();
        }
        ensure_newline();
        if (name.empty()) {
            // A joined quote: what follows in the outer one is set apart from it.
            if (!sink().ends_with("\n\n") && !sink().ends_with("#+BEGIN_QUOTE\n")) sink() += '\n';
        } else {
            // Takes back one newline of a trailing blank line, so that the end line follows the
            // text directly.
            if (sink().ends_with("\n\n")) sink().pop_back();
            sink() += "#+END_" + name + "\n";
        }
        need_blank_line_ = true;
        return;
    }
    case Construct::CodeBlock:
        in_code_block_ = false;
        // An empty block ends in the newline of its begin line, so no empty code line is added.
        if (sink().empty() || sink().back() != '\n') sink() += '\n';
        sink() += "#+END_SRC\n";
        need_blank_line_ = true;
        return;
    case Construct::HtmlBlock: return;
    case Construct::List:
        if (!list_stack_.empty()) list_stack_.pop_back();
        if (list_stack_.empty()) need_blank_line_ = true;
        return;
    case Construct::Item: {
        ensure_newline();
        if (open_items_.empty()) return;
        const OpenItem item = open_items_.back();
        open_items_.pop_back();
        std::string& target = sink();
        // The offset means something only in the string it was taken from; if the sink is another
        // one or has become shorter, the text is left as it is.
        if (item.sink != &target || item.start > target.size()) return;
        // The item's lines after its first, at the column after its marker.
        std::string indented;
        const std::string pad(item.width, ' ');
        bool first = true;
        for (std::size_t at = item.start; at < target.size();) {
            std::size_t end = target.find('\n', at);
            end = end == std::string::npos ? target.size() : end + 1;
            // Empty lines get no padding, which would leave trailing blanks. Inner items end
            // before outer ones, so the indents add up: "1. a", "- x" becomes "1. a", "   - x".
            if (!first && end - at > 1) indented += pad;
            indented.append(target, at, end - at);
            first = false;
            at = end;
        }
        target.resize(item.start);
        target += indented;
        return;
    }
    case Construct::FootnoteDefinition:
        if (auto footnote = pop(CaptureKind::Footnote)) {
            footnotes_.emplace_back(footnote->target, std::string(trim(footnote->text)));
            need_blank_line_ = footnote->saved_need_blank_line;
        }
        return;
    case Construct::DefinitionList: need_blank_line_ = true; return;
    case Construct::DefinitionTerm: return;
    case Construct::Definition: ensure_newline(); return;
    case Construct::Table:
        write_table();
        need_blank_line_ = true;
        return;
    case Construct::TableHead:
    // A moved-from vector has no promised content, so clear() makes the row empty for the next
    // use.
    case Construct::TableRow: table_rows_.push_back(std::move(current_row_)); current_row_.clear(); return;
    case Construct::TableCell:
        if (auto cell = pop(CaptureKind::Cell)) {
            // A bar inside a cell would split it in two.
            std::string text;
            // Runs on the finished cell, so bars in text, links and math are covered alike; code
            // has replaced its own bars already.
            for (char c : cell->text) {
                if (c == '|') {
                    text += "\\vert{}";
                } else {
                    text += c;
                }
            }
            current_row_.push_back(std::move(text));
        }
        return;
    case Construct::Emphasis: push_text("/"); return;
    case Construct::Strong: push_text("*"); return;
    case Construct::Strikethrough: push_text("+"); return;
    case Construct::Superscript:
    case Construct::Subscript: return;
    case Construct::Link:
        if (auto link = pop(CaptureKind::Link)) end_link(std::move(*link));
        return;
    case Construct::Image:
        if (auto image = pop(CaptureKind::Image)) end_image(std::move(*image));
        return;
    case Construct::FrontMatter:
        if (auto metadata = pop(CaptureKind::Metadata)) {
            sink() += front_matter_keywords(metadata->text, metadata->front_matter);
        }
        return;
    }
}

std::string OrgEmitter::finish() {
    // A construct left open keeps its text.
    while (!captures_.empty()) {
        // Goes from the innermost capture outwards: the text is moved out before the pop destroys
        // it, then added to the next one out, and so reaches `out_`.
        std::string text = std::move(captures_.back().text);
        captures_.pop_back();
        sink() += text;
    }
    if (!footnotes_.empty()) {
        // All captures are closed here, so sink() is `out_` and the footnotes follow the body
        // after a blank line.
        ensure_newline();
        out_ += '\n';
        for (const auto& [label, text] : footnotes_) out_ += "[fn:" + label + "] " + text + "\n";
    }
    // Runs after the footnotes are added, because their text can hold placeholders as well.
    resolve_anchor_links();
    // Keeps just the length, since a view would not survive the changes below. Output of nothing
    // but blanks gives an empty string, other output ends in one newline.
    const std::size_t end = platform::unicode::trim_end(out_).size();
    if (end == 0) return {};
    out_.resize(end);
    out_ += '\n';
    // "snake_case" and "x^2" were text: the note asks for braced scripts only.
    if (bare_scripts_) out_.insert(0, "#+OPTIONS: ^:{}\n");
    // A member is not moved by a plain return, hence the move. The emitter has given its text away
    // and is used up after this call.
    return std::move(out_);
}

}  // namespace md_import

namespace md_import {

// "#anchor" targets become the heading they name ("*Title"); an anchor no
// heading has stays as written.
void OrgEmitter::resolve_anchor_links() {
    if (anchors_.empty()) return;
    std::string out;
    out.reserve(out_.size());
    std::size_t at = 0;
    while (true) {
        const std::size_t open = out_.find(anchor_open, at);
        if (open == std::string::npos) break;
        const std::size_t close = out_.find(anchor_close, open);
        const std::string_view digits =
            close == std::string::npos ? std::string_view{} : std::string_view(out_).substr(open + anchor_open.size(), close - open - anchor_open.size());
        // This value means no valid index; it stays when the closing character is absent or
        // something other than a short number stands between the two.
        std::size_t index = anchors_.size();
        // Fewer than ten digits fit an unsigned long, so stoul cannot throw.
        if (!digits.empty() && digits.size() < 10 && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            index = std::stoul(std::string(digits));
        out.append(out_, at, open - at);
        if (index >= anchors_.size()) {
            // The character came from the document's own text. It is kept, and the search goes on
            // right after it, so a real placeholder further on is still found.
            out += anchor_open;
            at = open + anchor_open.size();
            continue;
        }
        const auto heading = heading_titles_.find(anchors_[index]);
        // With a heading "Setup", the anchor "setup" becomes "*Setup", Org's search for a heading
        // of that title.
        out += heading != heading_titles_.end() ? "*" + heading->second : "#" + anchors_[index];
        at = close + anchor_close.size();
    }
    // Adds what follows the last placeholder, or the whole text when there was none.
    out.append(out_, at);
    out_ = std::move(out);
}

}  // namespace md_import
