#include "org_core/org_ops/footnotes.hpp"

#include "org_core/org_ops/inline_markup.hpp"
#include "org_core/org_ops/line_analysers.hpp"
#include "org_core/org_ops/todo_keywords.hpp"

#include "blank_runs.hpp"
#include "markup_context.hpp"
#include "text_util.hpp"

#include "platform/numbers.hpp"
#include "platform/regex.hpp"

#include <algorithm>
#include <map>
#include <set>

namespace org_ops {

namespace {

using platform::regex::Regex;

const Regex& footnote_re() {
    static const Regex re(R"(\[fn:([A-Za-z0-9_-]*)(?::([^\]]*))?\])");
    return re;
}

std::optional<std::uint64_t> numeric_label(std::string_view label) {
    if (label.empty()) return std::nullopt;
    for (char c : label) {
        if (!detail::is_ascii_digit(c)) return std::nullopt;
    }
    return platform::numbers::parse_u64(label);
}

bool is_label_char(char c) { return detail::is_ascii_alnum(c) || c == '_' || c == '-'; }

// Source and example blocks, from the begin line's start to the end of the
// end line; a block never closed protects nothing.
std::vector<detail::Interval> protected_blocks(std::string_view text) {
    std::vector<detail::Interval> blocks;
    constexpr std::size_t kClosed = std::string_view::npos;
    std::size_t open = kClosed;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = line_end_from(text, start);
        std::string_view t = detail::trim_start(text.substr(start, end - start));
        if (detail::starts_with_folded(t, "#+begin_src") || detail::starts_with_folded(t, "#+begin_example")) {
            open = start;
        } else if (open != kClosed && (detail::starts_with_folded(t, "#+end_src") ||
                                       detail::starts_with_folded(t, "#+end_example"))) {
            blocks.push_back({open, end});
            open = kClosed;
        }
        if (end >= text.size()) break;
        start = end + 1;
    }
    return blocks;
}

bool inside_any(const std::vector<detail::Interval>& ranges, std::size_t s, std::size_t e) {
    // Few ranges and sorted by start: a binary search keeps big texts linear.
    auto it = std::upper_bound(ranges.begin(), ranges.end(), s,
                               [](std::size_t v, const detail::Interval& iv) { return v < iv.start; });
    while (it != ranges.begin()) {
        --it;
        if (e <= it->end) return true;
        if (it->end <= s) break;
    }
    return false;
}

const OrgFootnote* footnote_at(const std::vector<OrgFootnote>& notes, std::size_t cursor) {
    for (const OrgFootnote& f : notes) {
        if (f.start <= cursor && cursor <= f.end) return &f;
    }
    return nullptr;
}

// Removal range of a definition: the blank lines above it, the lines of its
// first paragraph and the line feed ending them. The line end of the line
// above and the blank lines below stay, so the paragraphs around keep apart;
// a paragraph after a blank line may be the note's own text and is kept.
detail::Interval definition_removal(std::string_view text, const OrgFootnote& d) {
    std::size_t s = line_span_at(text, d.start).start;
    while (s >= 2 && text[s - 1] == '\n' && text[s - 2] == '\n') --s;
    std::size_t e = d.definition_text ? d.definition_text->end : d.end;
    const std::size_t blank = text.find("\n\n", d.end);
    if (blank != std::string_view::npos && blank < e) e = blank;
    if (e < text.size() && text[e] == '\n') ++e;
    return {s, e};
}

// Removes the ranges (merged where they touch) and returns the smallest start.
std::size_t remove_ranges(std::string& text, std::vector<detail::Interval> ranges) {
    std::sort(ranges.begin(), ranges.end(),
              [](const detail::Interval& a, const detail::Interval& b) { return a.start < b.start; });
    std::vector<detail::Interval> merged;
    for (const auto& r : ranges) {
        if (!merged.empty() && r.start <= merged.back().end) {
            merged.back().end = std::max(merged.back().end, r.end);
        } else {
            merged.push_back(r);
        }
    }
    if (merged.empty()) return 0;
    // One copy of what stays, so that many footnotes cost one pass.
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    for (const auto& r : merged) {
        out.append(text, pos, r.start - pos);
        pos = r.end;
    }
    out.append(text, pos, std::string::npos);
    text = std::move(out);
    return merged.front().start;
}

// Appends `s` with every complete "fn:<from>" (not followed by a label
// character) written as "fn:<to>".
void append_relabelled(std::string& out, std::string_view s, std::string_view from, std::string_view to) {
    std::string needle = "fn:" + std::string(from);
    std::size_t pos = 0;
    for (std::size_t at = s.find(needle); at != std::string_view::npos; at = s.find(needle, at + 1)) {
        std::size_t after = at + needle.size();
        if (after < s.size() && is_label_char(s[after])) continue;
        out.append(s.substr(pos, at + 3 - pos)).append(to);
        pos = after;
        at = after - 1;
    }
    out.append(s.substr(pos));
}

// Drawer lines (":NAME:", ":END:") and property lines (":KEY: value").
bool is_drawer_line(std::string_view trimmed) {
    if (trimmed.size() < 2 || trimmed[0] != ':') return false;
    std::size_t i = 1;
    while (i < trimmed.size() && (detail::is_ascii_alnum(trimmed[i]) || trimmed[i] == '_' || trimmed[i] == '-' ||
                                  trimmed[i] == '+'))
        ++i;
    return i > 1 && i < trimmed.size() && trimmed[i] == ':';
}

// Where the text of a list item starts (after its bullet, counter and
// checkbox), absent on a line that is no item.
std::optional<std::size_t> list_bullet_end(std::string_view line) {
    static const Regex re(R"(^\s*(?:[-+]|\d+[.)]|\*(?=\s))\s+(?:\[@[^\]]*\]\s*)?(?:\[[ X-]\]\s*)?)");
    if (auto m = re.find(line)) return m->end;
    return std::nullopt;
}

// Inside "[[target][description]]" or a plain "scheme://..." word.
bool inside_link(std::string_view line, std::size_t col) {
    for (std::size_t open = line.find("[["); open != std::string_view::npos && open < col;
         open = line.find("[[", open + 2)) {
        const std::size_t close = line.find("]]", open + 2);
        if (close == std::string_view::npos) break;
        if (col < close + 2) return true;
        open = close;
    }
    std::size_t word = col;
    while (word > 0 && !detail::is_blank(line[word - 1])) --word;
    std::size_t word_end = col;
    while (word_end < line.size() && !detail::is_blank(line[word_end])) ++word_end;
    return col > word && col < word_end && line.substr(word, word_end - word).find("://") != std::string_view::npos;
}

// A heading takes a reference in its title only: after the stars, the TODO
// keyword and the priority, and before the tags.
bool heading_allows_reference(std::string_view text, std::string_view line, std::size_t col) {
    std::size_t i = 0;
    while (i < line.size() && line[i] == '*') ++i;
    while (i < line.size() && line[i] == ' ') ++i;
    std::size_t word_end = i;
    while (word_end < line.size() && line[word_end] != ' ') ++word_end;
    if (parse_todo_keywords(text).is_keyword(line.substr(i, word_end - i))) {
        i = word_end;
        while (i < line.size() && line[i] == ' ') ++i;
    }
    if (line.substr(i, 2) == "[#" && i + 3 < line.size() && line[i + 3] == ']') {
        i += 4;
        while (i < line.size() && line[i] == ' ') ++i;
    }
    if (col < i) return false;
    static const Regex tags_re(R"([ \t]+(:[\w@#%:]+:)[ \t]*$)");
    if (auto m = tags_re.captures(line)) {
        if (col >= m->span(1)->start) return false;
    }
    return true;
}

}  // namespace

std::vector<OrgFootnote> compute_footnote_ranges(std::string_view text) {
    std::vector<OrgFootnote> notes;
    if (text.find("[fn:") == std::string_view::npos) return notes;

    std::vector<detail::Interval> code;
    for (const EmphasisSpan& s : compute_inline_emphasis_ranges(text)) {
        if (s.kind == EmphasisKind::Code || s.kind == EmphasisKind::Verbatim) code.push_back({s.start, s.end});
    }
    std::vector<detail::Interval> blocks = protected_blocks(text);

    footnote_re().for_each(text, [&](const platform::regex::Captures& m) {
        std::size_t s = m.start();
        std::size_t e = m.end();
        if (inside_any(code, s, e) || inside_any(blocks, s, e)) return true;
        OrgFootnote f;
        f.label = std::string(m.get(1));
        f.start = s;
        f.end = e;
        if (m.has(2)) {
            f.inline_text = TextRange{m.span(2)->start, m.span(2)->end};
            f.kind = f.label.empty() ? FootnoteKind::AnonymousInline : FootnoteKind::NamedInline;
        } else if ((s == 0 || text[s - 1] == '\n') && e < text.size() && text[e] == ' ') {
            f.kind = FootnoteKind::Definition;
        } else {
            f.kind = FootnoteKind::Reference;
        }
        notes.push_back(std::move(f));
        return true;
    });

    // Definition texts: up to the next definition, a "*" line, two blank lines
    // in a row or the end, without trailing white space.
    std::optional<std::size_t> next_def;
    for (std::size_t i = notes.size(); i-- > 0;) {
        OrgFootnote& d = notes[i];
        if (d.kind != FootnoteKind::Definition) continue;
        std::size_t t = d.end + 1;
        if (t >= text.size()) {
            d.definition_text = TextRange{d.end, d.end};
        } else {
            std::size_t stop = text.size();
            std::size_t line = t;
            bool first = true;
            bool prev_blank = false;
            for (;;) {
                if (next_def && line >= *next_def) { stop = line; break; }
                std::size_t end = line_end_from(text, line);
                std::string_view content = text.substr(line, end - line);
                bool blank = detail::trim(content).empty();
                if (!first) {
                    if (!content.empty() && content[0] == '*') { stop = line; break; }
                    if (blank && prev_blank) { stop = line; break; }
                    // A comment or keyword after a blank line is the note's
                    // own (its "# Local Variables:" block), not the definition's.
                    if (prev_blank && !content.empty() && content[0] == '#') { stop = line; break; }
                    prev_blank = blank;
                }
                first = false;
                if (end >= text.size()) break;
                line = end + 1;
            }
            std::string_view body = detail::trim_end(text.substr(t, stop - t));
            d.definition_text = TextRange{t, t + body.size()};
        }
        next_def = d.start;
    }
    return notes;
}

std::optional<std::size_t> footnote_jump(std::string_view text, std::size_t cursor) {
    auto notes = compute_footnote_ranges(text);
    const OrgFootnote* f = footnote_at(notes, cursor);
    if (!f) return std::nullopt;
    for (const OrgFootnote& g : notes) {
        if (g.label != f->label) continue;
        bool partner = f->kind == FootnoteKind::Reference ? g.kind != FootnoteKind::Reference
                                                          : g.kind == FootnoteKind::Reference;
        if (partner) return g.start;
    }
    return std::nullopt;
}

bool footnote_allowed_at(std::string_view text, std::size_t cursor) {
    cursor = std::min(cursor, text.size());
    const LineSpan line = line_span_at(text, cursor);
    // At a line start a reference would become a definition, or take a
    // heading's or an item's place.
    if (cursor == line.start) return false;
    if (line_setting_at(text, cursor) == LineSetting::Literal) return false;
    const std::string_view content = strip_cr(line_text(text, line));
    const std::size_t col = cursor - line.start;
    if (col > content.size()) return false;  // between a carriage return and its line feed
    if (org_heading_level(content)) return heading_allows_reference(text, content, col);
    const std::string_view trimmed = detail::trim_start(content);
    // Keywords, block lines, drawers, properties and planning lines take no footnote.
    if (detail::starts_with(trimmed, "#") || is_drawer_line(trimmed) || detail::starts_with(trimmed, "SCHEDULED:") ||
        detail::starts_with(trimmed, "DEADLINE:") || detail::starts_with(trimmed, "CLOSED:"))
        return false;
    if (const auto item = list_bullet_end(content); item && col < *item) return false;
    if (inside_link(content, col)) return false;
    for (const OrgFootnote& f : compute_footnote_ranges(text)) {
        if (f.start >= cursor) break;
        if (cursor >= f.end) continue;
        // Only the text of an inline footnote takes a reference of its own.
        if (!f.inline_text || cursor < f.inline_text->start || cursor > f.inline_text->end) return false;
    }
    for (const EmphasisSpan& e : compute_inline_emphasis_ranges(text.substr(0, line.end))) {
        if ((e.kind == EmphasisKind::Code || e.kind == EmphasisKind::Verbatim) && e.start < cursor && cursor < e.end)
            return false;
    }
    return true;
}

Edit insert_footnote(std::string_view text, std::size_t cursor) {
    cursor = std::min(cursor, text.size());
    if (!footnote_allowed_at(text, cursor)) return std::nullopt;
    std::set<std::uint64_t> used;
    for (const OrgFootnote& f : compute_footnote_ranges(text)) {
        if (auto n = numeric_label(f.label)) used.insert(*n);
    }
    std::uint64_t n = used.empty() ? 1 : *used.rbegin() + 1;
    if (!used.empty() && *used.rbegin() == UINT64_MAX) {
        // One more than the largest would wrap round; take the smallest free
        // number instead so the new note never joins an existing one.
        n = 1;
        for (std::uint64_t u : used) {
            if (u != n) break;
            ++n;
        }
    }
    std::string label = std::to_string(n);
    std::string out(text);
    out.insert(cursor, "[fn:" + label + "]");
    if (out.empty() || out.back() != '\n') out += '\n';
    out += "\n[fn:" + label + "] ";
    // The cursor waits for the definition's text; the note still ends in a line feed.
    std::size_t c = out.size();
    out += '\n';
    return EditResult{std::move(out), c};
}

Edit delete_footnote(std::string_view text, std::size_t cursor) {
    auto notes = compute_footnote_ranges(text);
    const OrgFootnote* f = footnote_at(notes, cursor);
    if (!f) return std::nullopt;
    std::string out(text);
    if (f->kind == FootnoteKind::AnonymousInline) {
        out.erase(f->start, f->end - f->start);
        return EditResult{std::move(out), f->start};
    }
    std::vector<detail::Interval> ranges;
    for (const OrgFootnote& g : notes) {
        // Anonymous inline notes share the empty label but belong to no one.
        if (g.label != f->label || g.kind == FootnoteKind::AnonymousInline) continue;
        ranges.push_back(g.kind == FootnoteKind::Definition ? definition_removal(text, g)
                                                             : detail::Interval{g.start, g.end});
    }
    const std::size_t c = std::min(remove_ranges(out, std::move(ranges)), out.size());
    return EditResult{std::move(out), c};
}

Edit renumber_footnotes(std::string_view text) {
    auto notes = compute_footnote_ranges(text);
    if (notes.empty()) return std::nullopt;
    std::vector<std::string> order;
    std::set<std::string> seen;
    for (const OrgFootnote& f : notes) {
        if (numeric_label(f.label) && seen.insert(f.label).second) order.push_back(f.label);
    }
    if (order.empty()) return std::nullopt;
    std::vector<std::pair<std::string, std::string>> mapping;
    std::set<std::string> mapped;
    for (std::size_t i = 0; i < order.size(); ++i) {
        std::string fresh = std::to_string(i + 1);
        if (fresh != order[i]) {
            mapping.emplace_back(order[i], fresh);
            mapped.insert(order[i]);
        }
    }
    if (mapping.empty()) return EditResult{std::string(text), 0};

    // First every footnote with a new label gets a temporary one, then each
    // temporary label its final one, so that 1 -> 2 and 2 -> 1 cannot collide.
    static constexpr std::string_view temp = "__fn_temp_";
    std::string marked;
    marked.reserve(text.size() + mapping.size() * 16);
    std::size_t pos = 0;
    for (const OrgFootnote& f : notes) {
        marked.append(text.substr(pos, f.start - pos));
        std::string_view match = text.substr(f.start, f.end - f.start);
        if (mapped.count(f.label)) {
            append_relabelled(marked, match, f.label, std::string(temp) + f.label);
        } else {
            marked.append(match);
        }
        pos = f.end;
    }
    marked.append(text.substr(pos));

    std::map<std::string, std::string, std::less<>> final_label(mapping.begin(), mapping.end());
    const std::string prefix = "fn:" + std::string(temp);
    std::string out;
    out.reserve(marked.size());
    pos = 0;
    for (std::size_t at = marked.find(prefix); at != std::string::npos; at = marked.find(prefix, at + 1)) {
        std::size_t label_start = at + prefix.size();
        std::size_t label_end = label_start;
        while (label_end < marked.size() && is_label_char(marked[label_end])) ++label_end;
        auto it = final_label.find(std::string_view(marked).substr(label_start, label_end - label_start));
        if (it == final_label.end()) continue;
        out.append(marked, pos, at + 3 - pos).append(it->second);
        pos = label_end;
        at = label_end - 1;
    }
    out.append(marked, pos, std::string::npos);
    return EditResult{std::move(out), 0};
}

Edit sort_footnote_definitions(std::string_view text) {
    auto notes = compute_footnote_ranges(text);
    std::vector<const OrgFootnote*> defs;
    for (const OrgFootnote& f : notes) {
        if (f.kind == FootnoteKind::Definition) defs.push_back(&f);
    }
    if (defs.empty()) return std::nullopt;

    std::map<std::string, std::size_t> rank;
    auto take = [&](const std::string& label) {
        if (!label.empty()) rank.try_emplace(label, rank.size());
    };
    for (const OrgFootnote& f : notes) {
        if (f.kind != FootnoteKind::Definition) take(f.label);
    }
    for (const OrgFootnote* d : defs) {
        std::string_view body = text.substr(d->definition_text->start, d->definition_text->end - d->definition_text->start);
        footnote_re().for_each(body, [&](const platform::regex::Captures& m) {
            take(std::string(m.get(1)));
            return true;
        });
    }
    std::vector<const OrgFootnote*> sorted = defs;
    if (!rank.empty()) {
        auto key = [&](const OrgFootnote* d) {
            auto it = rank.find(d->label);
            return it == rank.end() ? rank.size() : it->second;
        };
        std::stable_sort(sorted.begin(), sorted.end(),
                         [&](const OrgFootnote* a, const OrgFootnote* b) { return key(a) < key(b); });
    }
    bool same_labels = true;
    for (std::size_t i = 0; i < defs.size(); ++i) same_labels = same_labels && sorted[i]->label == defs[i]->label;
    if (same_labels) return EditResult{std::string(text), 0};

    std::vector<std::string> blocks;
    std::vector<detail::Interval> removals;
    for (const OrgFootnote* d : sorted) {
        std::size_t s = line_span_at(text, d->start).start;
        std::size_t e = d->definition_text->end;
        if (e < text.size() && text[e] == '\n') ++e;
        blocks.emplace_back(text.substr(s, e - s));
    }
    for (const OrgFootnote* d : defs) {
        // The definitions move to the end as one run: the blank lines after
        // each go too.
        detail::Interval r = definition_removal(text, *d);
        while (r.end < text.size() && text[r.end] == '\n') ++r.end;
        removals.push_back(r);
    }

    std::string out(text);
    remove_ranges(out, std::move(removals));
    while (out.size() > 2 && out.compare(out.size() - 3, 3, "\n\n\n") == 0) out.pop_back();

    bool has_heading = false;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = line_end_from(out, start);
        std::string_view line = detail::trim(strip_cr(std::string_view(out).substr(start, end - start)));
        if (line == "* Footnotes" || line == "* FOOTNOTES") {
            has_heading = true;
            if (end == out.size()) out += '\n';
            break;
        }
        if (end >= out.size()) break;
        start = end + 1;
    }

    std::string insertion;
    if (!has_heading) {
        if (out.size() >= 2 && out.compare(out.size() - 2, 2, "\n\n") == 0) {
        } else if (!out.empty() && out.back() == '\n') {
            insertion += '\n';
        } else {
            insertion += "\n\n";
        }
    }
    for (const std::string& b : blocks) {
        insertion += b;
        if (b.empty() || b.back() != '\n') insertion += '\n';
    }
    out += insertion;
    detail::collapse_blank_runs(out, nullptr);
    return EditResult{std::move(out), 0};
}

}  // namespace org_ops
