// Property keys for completion and property searches for sparse trees.
#include "org_core/org_ops/lines.hpp"
#include "org_core/properties.hpp"
#include "properties/patterns.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <set>
#include <string>

namespace properties {

namespace {

constexpr std::array<std::string_view, 14> kStandardKeys = {
    "ID",      "CUSTOM_ID",    "CATEGORY", "ARCHIVE",     "COLUMNS", "EXPORT_TITLE", "EXPORT_AUTHOR",
    "EXPORT_DATE", "LOGGING", "COOKIE_DATA", "ORDERED", "NOBLOCKING", "UNNUMBERED",   "EFFORT",
};

// Headings whose own drawer holds a property of the key whose value passes.
std::vector<std::size_t> search_drawers(std::string_view text, std::string_view key,
                                        const std::function<bool(std::string_view)>& accepts) {
    // Filled in text order, which sparse_tree_property_search relies on when it walks the result
    // beside the headings.
    std::vector<std::size_t> out;
    for (const Heading& h : collect_heading_offsets_and_levels(text)) {
        const auto drawer = find_property_drawer_for_heading(text, h.offset);
        if (!drawer) continue;
        // A drawer may repeat a key: a later entry can still match when an earlier one does not,
        // and the break keeps the heading from being listed twice.
        for (const Property& p : drawer->properties) {
            if (detail::same_key(p.key, key) && accepts(p.value)) {
                out.push_back(h.offset);
                break;
            }
        }
    }
    return out;
}

// Line indices by binary search over the line feeds.
class LineIndex {
public:
    explicit LineIndex(std::string_view text) {
        for (std::size_t i = text.find('\n'); i != std::string_view::npos; i = text.find('\n', i + 1)) feeds_.push_back(i);
    }
    std::size_t of(std::size_t offset) const {
        return static_cast<std::size_t>(std::lower_bound(feeds_.begin(), feeds_.end(), offset) - feeds_.begin());
    }

private:
    std::vector<std::size_t> feeds_;
};

}  // namespace

// Scans drawers directly, without asking which heading owns them. Keys are told apart by exact
// spelling, so "Effort" and "EFFORT" are both kept.
std::vector<std::string> collect_property_keys(std::string_view text) {
    std::vector<std::string> keys;
    std::set<std::string, std::less<>> seen;
    detail::drawer_re().for_each(text, [&](const platform::regex::Captures& m) {
        // The offset is 0 because only the keys are used here, not their positions.
        for (const Property& p : detail::read_properties(m.get(1), 0)) {
            if (seen.insert(p.key).second) keys.push_back(p.key);
        }
        return true;
    });
    std::stable_sort(keys.begin(), keys.end());
    return keys;
}

std::vector<std::string> collect_property_keys_with_standard(std::string_view text) {
    std::vector<std::string> keys = collect_property_keys(text);
    for (std::string_view standard : kStandardKeys) {
        // Compared with letter case folded: a text that uses "effort" keeps that spelling and gets
        // no second "EFFORT".
        const bool present = std::any_of(keys.begin(), keys.end(),
                                         [&](const std::string& k) { return detail::same_key(k, standard); });
        if (!present) keys.emplace_back(standard);
    }
    // The standard keys were appended at the end, so the list has to be sorted again.
    std::stable_sort(keys.begin(), keys.end());
    return keys;
}

// The value is compared like a key, whole and with ASCII case folded: "done" finds "DONE" but not
// "done soon".
std::vector<std::size_t> search_by_property(std::string_view text, std::string_view key, std::string_view value) {
    return search_drawers(text, key, [&](std::string_view v) { return detail::same_key(v, value); });
}

std::vector<std::size_t> search_by_property_regex(std::string_view text, std::string_view key,
                                                  std::string_view pattern) {
    // The pattern is typed by the user: run it with the matching limits.
    auto re = platform::regex::Regex::compile(pattern, platform::regex::Limits::Limited);
    // A pattern that does not compile gives an empty result, the same as one that matches nothing.
    if (!re.ok()) return {};
    return search_drawers(text, key, [&](std::string_view v) { return re->is_match(v); });
}

tags::SparseTree sparse_tree_property_search(std::string_view text, std::string_view key, std::string_view query) {
    // The size is tested first because front() and back() need a non-empty view. A query of "{^A}"
    // runs the regex "^A"; without braces the query is compared as a plain value.
    const bool braced = query.size() >= 2 && query.front() == '{' && query.back() == '}';
    const std::vector<std::size_t> found = braced ? search_by_property_regex(text, key, query.substr(1, query.size() - 2))
                                                  : search_by_property(text, key, query);
    tags::SparseTree tree;
    const LineIndex lines(text);
    // Matches under the same parent would add its line again; the set keeps one copy and also
    // yields the lines in ascending order.
    std::set<std::size_t> ancestors;
    // One pass over the headings keeps the chain of open ancestors, the same
    // chain ancestor_headings finds for each heading.
    std::vector<Heading> open;
    // One iterator is enough, since the found offsets come from the same heading scan in the same
    // order.
    auto wanted = found.begin();
    // Headings of the same or a deeper level are popped before the match test, so what stays open
    // is the true ancestor chain. For "* A", "** B", "** C", reaching C drops B and leaves A.
    for (const Heading& h : collect_heading_offsets_and_levels(text)) {
        if (wanted == found.end()) break;
        while (!open.empty() && open.back().level >= h.level) open.pop_back();
        if (h.offset == *wanted) {
            ++wanted;
            const std::string_view line = org_ops::strip_cr(org_ops::get_line_at_offset(text, h.offset));
            const std::size_t stars = line.find_first_not_of('*');
            tree.matches.push_back(tags::TagSearchMatch{std::string(line), {}, lines.of(h.offset),
                                                        stars == std::string_view::npos ? line.size() : stars,
                                                        h.offset});
            for (const Heading& a : open) ancestors.insert(lines.of(a.offset));
        }
        // Headings that did not match are pushed too, as they may be ancestors of a later match.
        open.push_back(h);
    }
    tree.ancestor_lines.assign(ancestors.begin(), ancestors.end());
    return tree;
}

}  // namespace properties
