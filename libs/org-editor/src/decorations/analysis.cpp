// Every analyser the decorations read, over one text.
#include "org_editor/decorations.hpp"

#include <algorithm>
#include <cstring>

#include "org_editor/link_targets.hpp"

namespace org_editor {

namespace {

std::string_view trim_leading_blanks(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    return line.substr(i);
}

// Only the all-upper and all-lower spellings count; a mixed one such as "#+TblFm:" is an ordinary
// line here.
bool is_formula_line(std::string_view trimmed) {
    return trimmed.starts_with("#+TBLFM:") || trimmed.starts_with("#+tblfm:");
}

// The byte ranges of the given (ascending) lines, without their line breaks.
std::vector<ByteRange> line_ranges(std::string_view text, const std::vector<std::size_t>& lines) {
    // One forward walk serves all wanted lines: `line` and `start` carry over from one to the
    // next, which is why the input has to be ascending.
    std::vector<ByteRange> out;
    out.reserve(lines.size());
    std::size_t line = 0, start = 0;
    for (std::size_t wanted : lines) {
        while (line < wanted) {
            const void* nl = start < text.size() ? std::memchr(text.data() + start, '\n', text.size() - start) : nullptr;
            // The wanted line lies past the end of the text, and so do all after it. The result
            // can therefore be shorter than `lines`.
            if (!nl) return out;
            start = static_cast<std::size_t>(static_cast<const char*>(nl) - text.data()) + 1;
            ++line;
        }
        const void* nl = start < text.size() ? std::memchr(text.data() + start, '\n', text.size() - start) : nullptr;
        const std::size_t end = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - text.data()) : text.size();
        out.push_back({start, end});
    }
    return out;
}

}  // namespace

// Each pair is the byte offset and the line number of the first formula line under a table.
// "|a|\n#+TBLFM: x\n#+TBLFM: y" gives the one pair (4, 1): the second formula line follows kind 2,
// not 1, and opens no group.
std::vector<std::pair<std::size_t, std::size_t>> find_formula_groups(std::string_view text) {
    std::vector<std::pair<std::size_t, std::size_t>> groups;
    // What the line before was: 0 anything else, 1 a table row, 2 a formula line of a group.
    int previous = 0;
    std::size_t start = 0;
    for (std::size_t line = 0;; ++line) {
        const void* nl = start < text.size() ? std::memchr(text.data() + start, '\n', text.size() - start) : nullptr;
        const std::size_t end = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - text.data()) : text.size();
        const std::string_view trimmed = trim_leading_blanks(text.substr(start, end - start));
        int kind = 0;
        if (is_formula_line(trimmed)) {
            if (previous == 1) groups.emplace_back(start, line);
            // A formula line with no table above stays 0, so the formula lines after it are not
            // taken for a group either.
            kind = previous != 0 ? 2 : 0;
        } else if (!trimmed.empty() && trimmed.front() == '|') {
            kind = 1;
        }
        previous = kind;
        if (!nl) break;
        start = end + 1;
    }
    return groups;
}

namespace {

// Whether some "#+LINK:" line may define abbreviations (any letter case).
bool may_hold_link_abbreviations(std::string_view text) {
    for (std::size_t at = text.find("#+"); at != std::string_view::npos; at = text.find("#+", at + 2)) {
        const std::string_view word = text.substr(at + 2, 5);
        // The size test comes first, so the indexing stays within the word; `| 0x20` folds ASCII
        // capitals to small letters.
        if (word.size() == 5 && (word[0] | 0x20) == 'l' && (word[1] | 0x20) == 'i' && (word[2] | 0x20) == 'n' &&
            (word[3] | 0x20) == 'k' && word[4] == ':')
            return true;
    }
    return false;
}

// The links that may lead to another note, and the IDs the text holds.
void find_note_links(std::string_view text, OrgTextAnalysis& a) {
    // Reads `a.links`, so the caller must have filled it before this runs.
    if (a.links.empty()) return;
    const auto abbreviations = may_hold_link_abbreviations(text) ? link_resolver::parse_link_abbreviations(text)
                                                                 : link_resolver::LinkAbbreviations{};
    for (std::size_t i = 0; i < a.links.size(); ++i) {
        const auto& link = a.links[i];
        // "[[target]]" or "[[target][description]]".
        const std::size_t target_end = link.description ? link.description->start - 2 : link.end - 2;
        // Guards the unsigned lengths below against wrapping round. For "[[a][b]]" the description
        // starts at 5, so the target ends at 3 and is the one byte from 2.
        if (link.start + 2 > target_end || target_end > text.size()) continue;
        std::string target = link_resolver::unescape_link_target(text.substr(link.start + 2, target_end - link.start - 2));
        // An abbreviation has to be expanded before the destination is judged, since the kind
        // depends on the expanded target.
        if (auto expanded = link_resolver::expand_link_abbreviation(target, abbreviations)) target = std::move(*expanded);
        LinkDestination to = link_destination(target);
        if (to.kind == LinkDestination::Kind::id || to.kind == LinkDestination::Kind::file)
            a.note_links.push_back({i, to.kind == LinkDestination::Kind::id, std::move(to.value)});
    }
    // The text's own IDs are only compared with note links, so without any the search for them is
    // saved.
    if (a.note_links.empty()) return;
    a.own_ids = link_resolver::find_ids(text);
    // links_leading_nowhere looks these up by binary search, which needs them sorted.
    std::sort(a.own_ids.begin(), a.own_ids.end());
}

}  // namespace

OrgTextAnalysis analyse_org_text(std::string_view text, org_ops::SubSuperMode mode) {
    return analyse_org_text(text, org_ops::compute_org_decorations(text, mode));
}

// Takes a scan made beforehand, as the background pass does after a rescan. The scan must belong
// to this same text, because its line numbers are turned into byte ranges of it below.
OrgTextAnalysis analyse_org_text(std::string_view text, org_ops::OrgDecorations scan) {
    OrgTextAnalysis a;
    a.scan = std::move(scan);
    for (const auto& link : link_resolver::find_link_ranges(text)) a.links.push_back(link);
    find_note_links(text, a);
    for (const auto& target : link_resolver::find_radio_targets(text))
        for (const auto& r : link_resolver::find_radio_target_references(text, target.text))
            a.radio_references.push_back({r.start, r.end});
    a.footnotes = org_ops::compute_footnote_ranges(text);
    a.rule_line_ranges = line_ranges(text, a.scan.horizontal_rule_lines);
    a.formula_groups = find_formula_groups(text);
    return a;
}

}  // namespace org_editor
