// Radio targets: "<<<text>>>" definitions and the words they turn into links.
#include "org_core/link_resolver.hpp"

#include "link_resolver/patterns.hpp"
#include "platform/regex.hpp"

#include <algorithm>

namespace link_resolver {

namespace {

using platform::regex::Captures;
using platform::regex::Regex;

bool inside_any(std::size_t offset, const std::vector<ByteRange>& ranges) {
    return std::any_of(ranges.begin(), ranges.end(),
                       [&](const ByteRange& r) { return r.start <= offset && offset < r.end; });
}

}  // namespace

std::vector<RadioTarget> find_radio_targets(std::string_view text) {
    std::vector<RadioTarget> targets;
    patterns::radio_definition().for_each(text, [&](const Captures& m) {
        targets.push_back(RadioTarget{std::string(m.get(1)), m.start(), m.end()});
        return true;
    });
    return targets;
}

std::vector<ByteRange> find_radio_target_references(std::string_view text, std::string_view name) {
    // The name comes from the document: escaped, and matched with limits.
    auto re = Regex::compile("(?i)\\b" + platform::regex::escape(name) + "\\b", platform::regex::Limits::Limited);
    if (!re.ok()) return {};

    std::vector<ByteRange> excluded;
    for (const auto& link : find_link_ranges(text)) excluded.push_back({link.start, link.end});
    for (const auto& span : patterns::radio_definition().find_all(text)) excluded.push_back({span.start, span.end});

    std::vector<ByteRange> references;
    for (const auto& span : re->find_all(text)) {
        if (!inside_any(span.start, excluded)) references.push_back({span.start, span.end});
    }
    return references;
}

std::string preprocess_radio_targets(std::string_view text) {
    const auto targets = find_radio_targets(text);
    if (targets.empty()) return std::string(text);

    struct Note {
        ByteRange range;
        const std::string* target;
    };
    std::vector<Note> notes;
    for (const auto& target : targets) {
        for (const auto& range : find_radio_target_references(text, target.text)) notes.push_back({range, &target.text});
    }
    if (notes.empty()) return std::string(text);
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
