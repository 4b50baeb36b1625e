// Radio targets: "<<<text>>>" definitions and the words they turn into links.
#include "org_core/link_resolver.hpp"

#include "link_resolver/patterns.hpp"
#include "org_ops/markup_context.hpp"
#include "platform/regex.hpp"

#include <algorithm>

namespace link_resolver {

namespace {

using platform::regex::Captures;
using platform::regex::Regex;

using org_ops::detail::Interval;
using org_ops::detail::IntervalSet;

// The colon must be followed by a blank or the end of the line, so ": text" counts but ":END:"
// does not.
bool is_fixed_width_line(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] != ':') return false;
    return first + 1 == line.size() || line[first + 1] == ' ' || line[first + 1] == '\t';
}

// The ranges may be out of order and overlap: reference_exclusion puts links and definitions
// behind the verbatim ranges.
IntervalSet as_set(const std::vector<ByteRange>& ranges) {
    std::vector<Interval> intervals;
    intervals.reserve(ranges.size());
    for (const ByteRange& r : ranges) intervals.push_back({r.start, r.end});
    return IntervalSet(std::move(intervals));
}

// Definitions and links, where no reference starts, joined with the verbatim text.
IntervalSet reference_exclusion(std::string_view text, const std::vector<ByteRange>& verbatim) {
    std::vector<ByteRange> excluded = verbatim;
    for (const auto& link : find_link_ranges(text)) excluded.push_back({link.start, link.end});
    for (const auto& span : patterns::radio_definition().find_all(text)) excluded.push_back({span.start, span.end});
    return as_set(excluded);
}

std::vector<RadioTarget> targets_outside(std::string_view text, const IntervalSet& verbatim) {
    std::vector<RadioTarget> targets;
    patterns::radio_definition().for_each(text, [&](const Captures& m) {
        // Only the start of the definition is tested against the verbatim text.
        if (!verbatim.contains(m.start()))
            targets.push_back(RadioTarget{std::string(m.get(1)), m.start(), m.end()});
        return true;
    });
    return targets;
}

// Matches whole words in any case: "cat" finds "Cat" but not the start of "category". A name whose
// pattern does not compile has no references.
std::vector<ByteRange> references_outside(std::string_view text, std::string_view name, const IntervalSet& excluded) {
    // The name comes from the document: escaped, and matched with limits.
    auto re = Regex::compile("(?i)\\b" + platform::regex::escape(name) + "\\b", platform::regex::Limits::Limited);
    if (!re.ok()) return {};
    std::vector<ByteRange> references;
    for (const auto& span : re->find_all(text)) {
        if (!excluded.contains(span.start)) references.push_back({span.start, span.end});
    }
    return references;
}

}  // namespace

std::vector<ByteRange> radio_target_excluded_ranges(std::string_view text) {
    std::vector<ByteRange> ranges;
    const org_ops::detail::LineIndex lines(text);
    const std::vector<char> in_block = org_ops::detail::verbatim_block_lines(lines);
    for (std::size_t i = 0; i < lines.count(); ++i) {
        if (!in_block[i] && !is_fixed_width_line(lines.text(i))) continue;
        // The range takes in the line feed, so neighbouring lines meet and join below: in ": a"
        // and ": b" on two lines, 0 to 4 and 4 to 7 become 0 to 7. The last line may have no line
        // feed, hence the limit.
        const std::size_t end = std::min(text.size(), lines.end(i) + 1);
        if (!ranges.empty() && ranges.back().end == lines.start(i)) ranges.back().end = end;
        else ranges.push_back({lines.start(i), end});
    }
    for (const auto& s : org_ops::detail::code_spans_in(text, {0, text.size()}))
        if (s.kind == org_ops::EmphasisKind::Code || s.kind == org_ops::EmphasisKind::Verbatim)
            ranges.push_back({s.start, s.end});
    // Code spans were added behind the line ranges, so the list must be sorted before the merge,
    // which compares each range only with the last one kept. The larger end is taken because a
    // span may lie inside a longer range: 0 to 10 with 3 to 6 stays 0 to 10.
    std::sort(ranges.begin(), ranges.end(), [](const ByteRange& a, const ByteRange& b) { return a.start < b.start; });
    std::vector<ByteRange> out;
    for (const ByteRange& r : ranges) {
        if (!out.empty() && r.start <= out.back().end) out.back().end = std::max(out.back().end, r.end);
        else out.push_back(r);
    }
    return out;
}

std::vector<RadioTarget> find_radio_targets(std::string_view text) {
    // A cheap test first: without "<<<" there is no definition, and the blocks and code spans need
    // not be worked out.
    if (text.find("<<<") == std::string_view::npos) return {};
    return targets_outside(text, as_set(radio_target_excluded_ranges(text)));
}

std::vector<ByteRange> find_radio_target_references(std::string_view text, std::string_view name) {
    return references_outside(text, name, reference_exclusion(text, radio_target_excluded_ranges(text)));
}

// Turns each reference into a link to its target, spelled as in the definition: "<<<cat>>> a Cat"
// becomes "<<<cat>>> a [[cat]]". The definition itself is excluded and stays. A text without
// targets or references comes back unchanged.
std::string preprocess_radio_targets(std::string_view text) {
    if (text.find("<<<") == std::string_view::npos) return std::string(text);
    const std::vector<ByteRange> verbatim = radio_target_excluded_ranges(text);
    const auto targets = targets_outside(text, as_set(verbatim));
    if (targets.empty()) return std::string(text);
    const IntervalSet excluded = reference_exclusion(text, verbatim);

    struct Note {
        ByteRange range;
        // Points into the strings held by "targets", which must outlive the notes and not change
        // while they are in use.
        const std::string* target;
    };
    std::vector<Note> notes;
    for (const auto& target : targets) {
        for (const auto& range : references_outside(text, target.text, excluded)) notes.push_back({range, &target.text});
    }
    if (notes.empty()) return std::string(text);
    // References were collected target by target, but the rewrite below goes through the text once
    // from front to back. The stable sort keeps definition order among equal starts, so with "cat"
    // defined before "cat food" the shorter one is linked. A target defined twice gives each
    // reference twice, and the second copy is skipped as an overlap.
    std::stable_sort(notes.begin(), notes.end(),
                     [](const Note& a, const Note& b) { return a.range.start < b.range.start; });

    std::string out;
    std::size_t pos = 0;
    for (const auto& note : notes) {
        // A reference overlapping one already rewritten stays plain text.
        if (note.range.start < pos) continue;
        out.append(text.substr(pos, note.range.start - pos));
        out.append("[[").append(*note.target).append("]]");
        pos = note.range.end;
    }
    out.append(text.substr(pos));
    return out;
}

}  // namespace link_resolver
