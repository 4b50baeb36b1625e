// Finding and parsing the injected regions of a parsed text.

#include "component/highlighter/highlighter.hpp"
#include "component/highlighter/registry.hpp"

#include "platform/log.hpp"
#include "platform/unicode.hpp"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace highlighter {

namespace {

constexpr std::string_view injection_log_target = "component::highlighter::injection";
using Clock = std::chrono::steady_clock;

using RangeKey = std::pair<std::string, std::vector<std::pair<std::uint32_t, std::uint32_t>>>;

// Identifies a layer by language and exact byte ranges, in order. Rows and columns are left out,
// so a region whose bytes match but whose points differ still finds its earlier tree in
// compute_injection_layers.
RangeKey range_key(const std::string& language, const std::vector<TSRange>& ranges) {
    RangeKey key{language, {}};
    for (const auto& r : ranges) key.second.emplace_back(r.start_byte, r.end_byte);
    return key;
}

// Gives 0 for an empty or inverted range. Without the test the unsigned subtraction would wrap:
// 5..3 would count as 4294967294 bytes and break every byte cap below.
std::uint64_t range_length(const TSRange& r) { return r.end_byte > r.start_byte ? r.end_byte - r.start_byte : 0; }

// Orders by start, then by end. Tree-sitter accepts included ranges only in ascending order
// without overlap, so ranges pass through here before they reach a parser.
void sort_ranges(std::vector<TSRange>& ranges) {
    std::stable_sort(ranges.begin(), ranges.end(), [](const TSRange& a, const TSRange& b) {
        if (a.start_byte != b.start_byte) return a.start_byte < b.start_byte;
        return a.end_byte < b.end_byte;
    });
}

TSRange node_range(TSNode node) {
    return TSRange{ts_node_start_point(node), ts_node_end_point(node), ts_node_start_byte(node),
                   ts_node_end_byte(node)};
}

// The name here is the registry's own, which can differ from the name written in the text. Sites
// and combined groups are keyed by it, so several spellings of one language end up together.
struct Resolved {
    std::string name;
    SharedQuery query;
};

// The total is the running sum of range_length over the ranges, kept beside them so the byte cap
// can be tested for each new range without adding up again.
struct CombinedRanges {
    std::vector<TSRange> ranges;
    std::uint64_t total_bytes = 0;
};

}  // namespace

// Works on unsorted ranges, since the start values lose to the first real range: {30..45, 10..20}
// gives (10, 45). An empty list has no bounds and gives nullopt.
std::optional<std::pair<std::uint32_t, std::uint32_t>> bounding_byte_range(const std::vector<TSRange>& ranges) {
    if (ranges.empty()) return std::nullopt;
    std::uint32_t start = UINT32_MAX, end = 0;
    for (const auto& r : ranges) {
        start = std::min(start, r.start_byte);
        end = std::max(end, r.end_byte);
    }
    return std::make_pair(start, end);
}

// Filters markdown_inline alone; other languages pass unread. An inline range without any of the
// listed characters has no markup to find, so "plain words" is dropped while "some *words*" stays.
// Empty ranges are dropped too, and the end is cut to the text length before slicing.
bool should_include_injection_range(std::string_view language, const TSRange& range, const platform::Rope& text) {
    if (language != "markdown_inline") return true;
    if (range.end_byte <= range.start_byte) return false;
    std::string bytes = text.slice_string(range.start_byte, std::min<std::size_t>(range.end_byte, text.len()));
    return bytes.find_first_of("!$()*<>[]_~`") != std::string::npos;
}

namespace {

// Parses one layer with a parser whose language is already set. Returns nullopt when the ranges
// are refused, the parse is cancelled or yields no tree, or there are no ranges. A null old_tree
// means a parse from scratch.
std::optional<InjectionLayer> parse_layer(TSParser* parser, const std::string& language, SharedQuery query,
                                          std::vector<TSRange> ranges, const Tree* old_tree, const platform::Rope& text,
                                          std::optional<Clock::time_point> deadline, bool* out_of_time) {
    // Tree-sitter refuses ranges that overlap or are out of order, so such a region gets no layer
    // instead of a wrong one.
    if (!ts_parser_set_included_ranges(parser, ranges.data(), static_cast<uint32_t>(ranges.size()))) {
        return std::nullopt;
    }
    ParseLimits limits;
    limits.cpu_budget = InjectionLimits::layer_parse_budget;
    limits.deadline = deadline;
    bool cancelled = false;
    Tree tree = parse_rope(parser, text, old_tree, limits, &cancelled);
    // A parse is cancelled either by its own budget or by the overall deadline, and only the clock
    // tells which. The flag is set just for the deadline, so one slow layer is skipped while the
    // caller carries on with the others.
    if (cancelled && deadline && Clock::now() > *deadline && out_of_time) *out_of_time = true;
    if (cancelled || !tree) return std::nullopt;
    // Must be read before the ranges are moved into the layer. An empty list makes tree-sitter
    // parse the whole text, and the missing bounds drop that tree here.
    auto bounds = bounding_byte_range(ranges);
    if (!bounds) return std::nullopt;
    InjectionLayer layer;
    layer.ranges = std::move(ranges);
    layer.language = language;
    layer.query = std::move(query);
    layer.tree = std::move(tree);
    layer.start_byte = bounds->first;
    layer.end_byte = bounds->second;
    return layer;
}

// Byte ranges sorted and joined where they overlap or touch.
std::vector<ByteRange> joined(std::vector<ByteRange> ranges) {
    std::sort(ranges.begin(), ranges.end(), [](const ByteRange& a, const ByteRange& b) { return a.start < b.start; });
    std::vector<ByteRange> out;
    for (const auto& r : ranges) {
        // {0..4, 4..9, 12..15} becomes {0..9, 12..15}. The max matters when a range lies inside
        // the one before: {0..10, 2..5} must stay 0..10. Starts and ends both rise in the result,
        // which the binary search in touches_dirty depends on.
        if (!out.empty() && r.start <= out.back().end) out.back().end = std::max(out.back().end, r.end);
        else out.push_back(r);
    }
    return out;
}

// Compares byte positions only, not rows and columns. The equal range counts checked first make
// the shared index in the loop valid for both sites.
bool same_site(const InjectionSite& a, const InjectionSite& b) {
    if (a.language != b.language || a.combined != b.combined || a.start_byte != b.start_byte ||
        a.end_byte != b.end_byte || a.ranges.size() != b.ranges.size())
        return false;
    for (std::size_t i = 0; i < a.ranges.size(); ++i)
        if (a.ranges[i].start_byte != b.ranges[i].start_byte || a.ranges[i].end_byte != b.ranges[i].end_byte) return false;
    return true;
}

}  // namespace

// Builds a fresh parser for a single layer, unlike compute_injection_layers, which keeps one
// parser per language through its run. Returns nullopt for a language the registry lacks or that
// has no grammar.
std::optional<InjectionLayer> SyntaxHighlighter::parse_injection_layer(
    const std::string& language, SharedQuery query, std::vector<TSRange> ranges, const Tree* old_tree,
    const platform::Rope& text, std::optional<Clock::time_point> deadline, bool* out_of_time) {
    auto config = component::LanguageRegistry::singleton().language(language);
    if (!config || !config->language) return std::nullopt;
    auto parser = new_parser();
    if (!ts_parser_set_language(parser.get(), config->language)) return std::nullopt;
    return parse_layer(parser.get(), language, std::move(query), std::move(ranges), old_tree, text, deadline,
                       out_of_time);
}

// Works in three steps: collect the sites, parse the separate ones in document order while
// gathering the combined ones, then parse one layer per combined language. The data is taken by
// value because its old trees and sites are moved out. Past the deadline the result comes back
// marked incomplete, with the layers made so far and no sites.
InjectionResult SyntaxHighlighter::compute_injection_layers(InjectionParseData data, const Tree& tree,
                                                           const platform::Rope& text,
                                                           std::optional<Clock::time_point> deadline,
                                                           const Tree* old_tree) {
    InjectionResult result;
    if (!data.query || !tree) return result;
    std::map<RangeKey, Tree> old_trees;
    std::unordered_map<std::string, SharedQuery> queries;
    for (auto& layer : data.reusable_layers) {
        // Takes over the queries already compiled for earlier layers, so a language seen before is
        // not compiled again. The first layer of each language supplies it; emplace ignores the
        // rest.
        queries.emplace(layer.language, layer.query);
        old_trees.emplace(range_key(layer.language, layer.ranges), std::move(layer.tree));
    }
    std::unordered_map<std::string, std::optional<Resolved>> resolutions;
    std::map<std::string, Parser> parsers;

    auto out_of_time = [&] { return deadline && Clock::now() > *deadline; };

    // Failures are cached as well, so an unknown language is looked up once per run and a query
    // that does not compile is logged once per name. The returned reference stays valid while more
    // names are added, as unordered_map does not move its elements.
    auto resolve = [&](const std::string& name) -> const std::optional<Resolved>& {
        auto found = resolutions.find(name);
        if (found != resolutions.end()) return found->second;
        std::optional<Resolved> resolved;
        auto config = component::LanguageRegistry::singleton().language(name);
        if (config && config->language) {
            auto query = queries.find(config->name);
            if (query != queries.end()) {
                resolved = Resolved{config->name, query->second};
            } else {
                auto compiled = Query::compile(config->language, config->highlights_text());
                if (compiled) {
                    SharedQuery shared = std::move(compiled).value();
                    queries.emplace(config->name, shared);
                    resolved = Resolved{config->name, shared};
                } else {
                    platform::log::error(injection_log_target, "failed to build injection query for {:?}: {:?}",
                                         config->name, compiled.error().full_message());
                }
            }
        }
        return resolutions.emplace(name, std::move(resolved)).first->second;
    };

    // Where the host changed since the sites were found: the edits, and what
    // the parser reports as changed between the old tree and the new one.
    const bool incremental = data.sites && old_tree && *old_tree;
    std::vector<ByteRange> dirty;
    if (incremental) {
        dirty = data.edited;
        uint32_t count = 0;
        TSRange* changed = ts_tree_get_changed_ranges(old_tree->get(), tree.get(), &count);
        for (uint32_t i = 0; i < count; ++i) dirty.push_back({changed[i].start_byte, changed[i].end_byte});
        // Tree-sitter allocates this array and leaves it to the caller to free.
        free(changed);
        dirty = joined(std::move(dirty));
    }
    // Finds the first dirty range that ends at or after start and asks whether it begins by end.
    // Both borders count: with 10..20 dirty, 20..25 is touched and 21..25 is not. Text typed right
    // against a region therefore makes it dirty.
    auto touches_dirty = [&](std::uint32_t start, std::uint32_t end) {
        auto it = std::lower_bound(dirty.begin(), dirty.end(), start,
                                   [](const ByteRange& d, std::uint32_t s) { return d.end < s; });
        return it != dirty.end() && it->start <= end;
    };

    // The sites: outside the changed part those found before; inside it, and
    // everywhere without them, those the query finds now.
    std::vector<InjectionSite> sites;
    if (incremental) {
        for (auto& site : *data.sites)
            if (!touches_dirty(site.start_byte, site.end_byte)) sites.push_back(std::move(site));
    }
    const Query& query = *data.query;
    // Returns false only when the deadline passes, leaving the sites found so far in the list.
    // With a range the cursor reports just the matches that meet it; without one it walks the
    // whole tree.
    auto find_sites = [&](std::optional<ByteRange> within) {
        auto cursor = new_query_cursor();
        if (within) {
            ts_query_cursor_set_byte_range(cursor.get(), static_cast<uint32_t>(within->start),
                                           static_cast<uint32_t>(within->end));
        }
        ts_query_cursor_exec(cursor.get(), query.get(), tree.root());
        TSQueryMatch match;
        while (ts_query_cursor_next_match(cursor.get(), &match)) {
            if (out_of_time()) return false;
            if (!query.satisfies(match, text)) continue;
            std::optional<std::string> name;
            bool is_combined = false;
            for (const auto& property : query.properties(match.pattern_index)) {
                if (property.key == "injection.language" && property.value) name = property.value;
                if (property.key == "injection.combined") is_combined = true;
            }
            // The span covers all captures, not just the content. With a language name at 3..7 and
            // content at 8..40 the site is 3..40, so editing the name alone makes the site dirty
            // and it is looked up anew.
            std::uint32_t start = UINT32_MAX, end = 0;
            for (uint16_t c = 0; c < match.capture_count; ++c) {
                start = std::min(start, ts_node_start_byte(match.captures[c].node));
                end = std::max(end, ts_node_end_byte(match.captures[c].node));
            }
            // Uses the same test, on the same span, that decided which old sites to keep. A match
            // is thus either kept or found again, not both.
            if (within && !touches_dirty(start, end)) continue;  // kept from before
            // A language fixed by the pattern wins over one written in the text. Only the first
            // language capture is tried; if it is empty, too long or beyond the text, the match
            // has no language and is passed over.
            if (!name && data.language_capture) {
                for (uint16_t c = 0; c < match.capture_count; ++c) {
                    if (match.captures[c].index != *data.language_capture) continue;
                    TSNode node = match.captures[c].node;
                    std::uint32_t s = ts_node_start_byte(node), e = ts_node_end_byte(node);
                    if (s < e && e <= text.len() && e - s <= InjectionLimits::max_language_name_bytes) {
                        std::string written = text.slice_string(s, e);
                        std::string_view trimmed = platform::unicode::trim(written);
                        if (!trimmed.empty()) name = std::string(trimmed);
                    }
                    break;
                }
            }
            if (!name) continue;
            const auto& resolved = resolve(*name);
            if (!resolved) continue;

            InjectionSite site;
            site.language = resolved->name;
            site.combined = is_combined;
            site.start_byte = start;
            site.end_byte = end;
            if (data.content_capture) {
                for (uint16_t c = 0; c < match.capture_count; ++c) {
                    if (match.captures[c].index != *data.content_capture) continue;
                    TSRange r = node_range(match.captures[c].node);
                    if (should_include_injection_range(resolved->name, r, text)) site.ranges.push_back(r);
                }
            }
            // Reached when the query has no content capture, the match lacks one, or the
            // markdown_inline filter dropped every range. There is nothing to parse then.
            if (site.ranges.empty()) continue;
            sort_ranges(site.ranges);
            sites.push_back(std::move(site));
        }
        return true;
    };
    if (incremental) {
        // A match that reaches two dirty ranges is found once for each; the sort and unique below
        // remove the second copy.
        for (const auto& d : dirty)
            if (!find_sites(d)) return result.incomplete = true, result;
    } else if (!find_sites(std::nullopt)) {
        return result.incomplete = true, result;
    }
    // Document order, whichever way they were found, so the limits below pick
    // the same sites as a search of the whole tree would.
    std::stable_sort(sites.begin(), sites.end(), [](const InjectionSite& a, const InjectionSite& b) {
        if (a.start_byte != b.start_byte) return a.start_byte < b.start_byte;
        return a.end_byte < b.end_byte;
    });
    // unique compares neighbours only, so it relies on the sort just above to bring equal sites
    // together.
    sites.erase(std::unique(sites.begin(), sites.end(), same_site), sites.end());

    // A layer whose region did not change keeps its tree (moved by the edits)
    // without a parse; a changed one is parsed again from its old tree.
    auto make_layer = [&](const std::string& language, const SharedQuery& layer_query, std::vector<TSRange> ranges,
                          bool& timed_out) -> std::optional<InjectionLayer> {
        auto old = old_trees.find(range_key(language, ranges));
        auto bounds = bounding_byte_range(ranges);
        // Needs the same language and ranges as an old layer and no dirty range touching the whole
        // span, gaps between the ranges included.
        if (incremental && old != old_trees.end() && bounds && !touches_dirty(bounds->first, bounds->second)) {
            InjectionLayer layer;
            layer.ranges = std::move(ranges);
            layer.language = language;
            layer.query = layer_query;
            layer.tree = old->second;
            layer.start_byte = bounds->first;
            layer.end_byte = bounds->second;
            return layer;
        }
        auto& parser = parsers[language];
        if (!parser) {
            auto config = component::LanguageRegistry::singleton().language(language);
            if (!config || !config->language) return std::nullopt;
            parser = new_parser();
            if (!ts_parser_set_language(parser.get(), config->language)) return std::nullopt;
        }
        // An old tree is passed only when its ranges equal the new ones. A region that grew or
        // shrank has another key and is parsed from scratch.
        return parse_layer(parser.get(), language, layer_query, std::move(ranges),
                           old == old_trees.end() ? nullptr : &old->second, text, deadline, &timed_out);
    };

    std::map<std::string, CombinedRanges> combined;
    std::size_t separate_parses = 0;
    for (const auto& site : sites) {
        if (out_of_time()) return result.incomplete = true, result;
        if (site.combined) {
            auto& group = combined[site.language];
            for (const auto& r : site.ranges) {
                // Ends this site's ranges but not the group: a shorter range from a later site may
                // still fit under the byte cap.
                if (group.ranges.size() >= InjectionLimits::max_ranges ||
                    group.total_bytes + range_length(r) > InjectionLimits::max_bytes) break;
                group.ranges.push_back(r);
                group.total_bytes += range_length(r);
            }
            continue;
        }
        // Continues instead of leaving the loop, because combined sites further on must still be
        // gathered.
        if (separate_parses >= InjectionLimits::max_separate_injections) continue;
        std::uint64_t total = 0;
        for (const auto& r : site.ranges) total += range_length(r);
        // A separate site over a cap is skipped whole, where a combined group is cut short. It
        // does not count towards separate_parses.
        if (site.ranges.size() > InjectionLimits::max_ranges || total > InjectionLimits::max_bytes) continue;
        const auto& resolved = resolve(site.language);
        if (!resolved) continue;
        bool timed_out = false;
        auto layer = make_layer(site.language, resolved->query, site.ranges, timed_out);
        if (timed_out) return result.incomplete = true, result;
        if (layer) result.layers.push_back(std::move(*layer));
        // Counts reused layers and failed parses too, so the cap bounds the attempts and not just
        // the layers produced.
        ++separate_parses;
    }

    for (auto& [language, group] : combined) {
        if (out_of_time()) return result.incomplete = true, result;
        sort_ranges(group.ranges);
        std::vector<TSRange> ranges;
        if (language == "markdown_inline" && group.ranges.size() >= 2) {
            // Inline regions form one document: the gaps between them are included.
            if (range_length(group.ranges.front()) > InjectionLimits::max_bytes) continue;
            ranges.push_back(group.ranges.front());
            std::uint64_t total = range_length(group.ranges.front());
            for (std::size_t i = 1; i < group.ranges.size(); ++i) {
                const TSRange& next = group.ranges[i];
                // Refers into ranges, which the pushes below may reallocate. The gap is therefore
                // copied into add first, and the reference is not used after that.
                const TSRange& previous = ranges.back();
                std::vector<TSRange> add;
                if (previous.end_byte < next.start_byte) {
                    // Regions 0..10 and 15..20 become 0..10, 10..15 and 15..20, 20 bytes in all.
                    // Regions that touch get no gap range.
                    add.push_back(TSRange{previous.end_point, next.start_point, previous.end_byte, next.start_byte});
                }
                add.push_back(next);
                std::uint64_t extra = 0;
                for (const auto& r : add) extra += range_length(r);
                // A gap and the region after it are admitted together or not at all, so the list
                // cannot end in a gap.
                if (ranges.size() + add.size() > InjectionLimits::max_ranges ||
                    total + extra > InjectionLimits::max_bytes) break;
                for (const auto& r : add) ranges.push_back(r);
                total += extra;
            }
        } else {
            ranges = group.ranges;
        }
        const auto& resolved = resolve(language);
        if (!resolved) continue;
        bool timed_out = false;
        auto layer = make_layer(language, resolved->query, std::move(ranges), timed_out);
        if (timed_out) return result.incomplete = true, result;
        if (layer) result.layers.push_back(std::move(*layer));
    }

    // Separate and combined layers were appended in two passes, so they need merging into start
    // order. On equal starts the separate layer stays first.
    std::stable_sort(result.layers.begin(), result.layers.end(),
                     [](const InjectionLayer& a, const InjectionLayer& b) { return a.start_byte < b.start_byte; });
    result.sites = std::move(sites);
    return result;
}

}  // namespace highlighter
