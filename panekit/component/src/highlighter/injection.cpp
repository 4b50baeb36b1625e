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

constexpr std::string_view log_target = "component::highlighter::injection";
using Clock = std::chrono::steady_clock;

using RangeKey = std::pair<std::string, std::vector<std::pair<std::uint32_t, std::uint32_t>>>;

RangeKey range_key(const std::string& language, const std::vector<TSRange>& ranges) {
    RangeKey key{language, {}};
    for (const auto& r : ranges) key.second.emplace_back(r.start_byte, r.end_byte);
    return key;
}

std::uint64_t range_length(const TSRange& r) { return r.end_byte > r.start_byte ? r.end_byte - r.start_byte : 0; }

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

struct Resolved {
    std::string name;
    SharedQuery query;
};

struct CombinedRanges {
    std::vector<TSRange> ranges;
    std::uint64_t total_bytes = 0;
};

}  // namespace

std::optional<std::pair<std::uint32_t, std::uint32_t>> bounding_byte_range(const std::vector<TSRange>& ranges) {
    if (ranges.empty()) return std::nullopt;
    std::uint32_t start = UINT32_MAX, end = 0;
    for (const auto& r : ranges) {
        start = std::min(start, r.start_byte);
        end = std::max(end, r.end_byte);
    }
    return std::make_pair(start, end);
}

bool should_include_injection_range(std::string_view language, const TSRange& range, const platform::Rope& text) {
    if (language != "markdown_inline") return true;
    if (range.end_byte <= range.start_byte) return false;
    std::string bytes = text.slice_string(range.start_byte, std::min<std::size_t>(range.end_byte, text.len()));
    return bytes.find_first_of("!$()*<>[]_~`") != std::string::npos;
}

std::optional<InjectionLayer> SyntaxHighlighter::parse_injection_layer(
    const std::string& language, SharedQuery query, std::vector<TSRange> ranges, const Tree* old_tree,
    const platform::Rope& text, std::optional<Clock::time_point> deadline, bool* out_of_time) {
    auto config = component::LanguageRegistry::singleton().language(language);
    if (!config || !config->language) return std::nullopt;
    auto parser = new_parser();
    if (!ts_parser_set_language(parser.get(), config->language)) return std::nullopt;
    if (!ts_parser_set_included_ranges(parser.get(), ranges.data(), static_cast<uint32_t>(ranges.size()))) {
        return std::nullopt;
    }
    ParseLimits limits;
    limits.cpu_budget = InjectionLimits::layer_parse_budget;
    limits.deadline = deadline;
    bool cancelled = false;
    Tree tree = parse_rope(parser.get(), text, old_tree, limits, &cancelled);
    if (cancelled && deadline && Clock::now() > *deadline && out_of_time) *out_of_time = true;
    if (cancelled || !tree) return std::nullopt;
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

InjectionResult SyntaxHighlighter::compute_injection_layers(InjectionParseData data, const Tree& tree,
                                                           const platform::Rope& text,
                                                           std::optional<Clock::time_point> deadline) {
    InjectionResult result;
    if (!data.query || !tree) return result;
    std::map<RangeKey, Tree> old_trees;
    std::unordered_map<std::string, SharedQuery> queries;
    for (auto& layer : data.reusable_layers) {
        queries.emplace(layer.language, layer.query);
        old_trees.emplace(range_key(layer.language, layer.ranges), std::move(layer.tree));
    }
    std::unordered_map<std::string, std::optional<Resolved>> resolutions;
    std::map<std::string, CombinedRanges> combined;
    std::size_t separate_parses = 0;

    auto out_of_time = [&] { return deadline && Clock::now() > *deadline; };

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
                    platform::log::error(log_target, "failed to build injection query for {:?}: {:?}",
                                         config->name, compiled.error().full_message());
                }
            }
        }
        return resolutions.emplace(name, std::move(resolved)).first->second;
    };

    const Query& query = *data.query;
    auto cursor = new_query_cursor();
    ts_query_cursor_exec(cursor.get(), query.get(), tree.root());
    TSQueryMatch match;
    while (ts_query_cursor_next_match(cursor.get(), &match)) {
        if (out_of_time()) {
            result.incomplete = true;
            return result;
        }
        if (!query.satisfies(match, text)) continue;
        std::optional<std::string> name;
        bool is_combined = false;
        for (const auto& property : query.properties(match.pattern_index)) {
            if (property.key == "injection.language" && property.value) name = property.value;
            if (property.key == "injection.combined") is_combined = true;
        }
        if (!is_combined && separate_parses >= InjectionLimits::max_separate_injections) continue;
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

        std::vector<TSRange> ranges;
        if (data.content_capture) {
            for (uint16_t c = 0; c < match.capture_count; ++c) {
                if (match.captures[c].index != *data.content_capture) continue;
                TSRange r = node_range(match.captures[c].node);
                if (should_include_injection_range(resolved->name, r, text)) ranges.push_back(r);
            }
        }
        if (ranges.empty()) continue;
        sort_ranges(ranges);

        if (is_combined) {
            auto& group = combined[resolved->name];
            for (const auto& r : ranges) {
                if (group.ranges.size() >= InjectionLimits::max_ranges ||
                    group.total_bytes + range_length(r) > InjectionLimits::max_bytes) break;
                group.ranges.push_back(r);
                group.total_bytes += range_length(r);
            }
            continue;
        }
        std::uint64_t total = 0;
        for (const auto& r : ranges) total += range_length(r);
        if (ranges.size() > InjectionLimits::max_ranges || total > InjectionLimits::max_bytes) continue;
        auto old = old_trees.find(range_key(resolved->name, ranges));
        bool timed_out = false;
        auto layer = parse_injection_layer(resolved->name, resolved->query, std::move(ranges),
                                           old == old_trees.end() ? nullptr : &old->second, text, deadline,
                                           &timed_out);
        if (timed_out) {
            result.incomplete = true;
            return result;
        }
        if (layer) result.layers.push_back(std::move(*layer));
        ++separate_parses;
    }

    for (auto& [language, group] : combined) {
        if (out_of_time()) {
            result.incomplete = true;
            return result;
        }
        sort_ranges(group.ranges);
        std::vector<TSRange> ranges;
        if (language == "markdown_inline" && group.ranges.size() >= 2) {
            // Inline regions form one document: the gaps between them are included.
            if (range_length(group.ranges.front()) > InjectionLimits::max_bytes) continue;
            ranges.push_back(group.ranges.front());
            std::uint64_t total = range_length(group.ranges.front());
            for (std::size_t i = 1; i < group.ranges.size(); ++i) {
                const TSRange& next = group.ranges[i];
                const TSRange& previous = ranges.back();
                std::vector<TSRange> add;
                if (previous.end_byte < next.start_byte) {
                    add.push_back(TSRange{previous.end_point, next.start_point, previous.end_byte, next.start_byte});
                }
                add.push_back(next);
                std::uint64_t extra = 0;
                for (const auto& r : add) extra += range_length(r);
                if (ranges.size() + add.size() > InjectionLimits::max_ranges ||
                    total + extra > InjectionLimits::max_bytes) break;
                for (const auto& r : add) ranges.push_back(r);
                total += extra;
            }
        } else {
            ranges = group.ranges;
        }
        auto query_for = queries.find(language);
        if (query_for == queries.end()) continue;
        auto old = old_trees.find(range_key(language, ranges));
        bool timed_out = false;
        auto layer = parse_injection_layer(language, query_for->second, std::move(ranges),
                                           old == old_trees.end() ? nullptr : &old->second, text, deadline,
                                           &timed_out);
        if (timed_out) {
            result.incomplete = true;
            return result;
        }
        if (layer) result.layers.push_back(std::move(*layer));
    }

    std::stable_sort(result.layers.begin(), result.layers.end(),
                     [](const InjectionLayer& a, const InjectionLayer& b) { return a.start_byte < b.start_byte; });
    return result;
}

}  // namespace highlighter
