/*
 * Keeps a syntax tree and its injection layers in step with a text and turns their query captures
 * into styled segments. A highlighter is built from a registry config and then fed through
 * update(), or through edit_tree() and apply_background_tree() when the parse is done elsewhere.
 * Edits first move the old tree, layers and injection sites to new offsets, so that they remain
 * usable if a parse runs out of time; stale_ records that case. styles() reads this state, or asks
 * a provider, and hands the captures to segments_of(), which cuts the range into segments.
 */
#include "component/highlighter/highlighter.hpp"

#include "component/highlighter/registry.hpp"

#include "platform/log.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace highlighter {

namespace {
constexpr std::string_view highlighter_log_target = "component::highlighter";

using Clock = std::chrono::steady_clock;
}  // namespace

platform::Result<SyntaxHighlighter> SyntaxHighlighter::build_for_language(std::string_view name) {
    auto config = component::LanguageRegistry::singleton().language(name);
    if (!config) {
        return platform::Error(fmt::format("language {:?} is not registered in `LanguageRegistry`", name));
    }
    SyntaxHighlighter highlighter;
    highlighter.language_ = config->name;
    highlighter.parser_ = new_parser();
    // A config without a grammar relies on its provider. query_ stays null, which makes update()
    // store the text and parse nothing.
    if (!config->language) {
        highlighter.provider_ = config->provider;
        return highlighter;
    }

    if (!ts_parser_set_language(highlighter.parser_.get(), config->language)) {
        return platform::Error("parse set_language");
    }
    std::string source;
    source.reserve(config->injections_text().size() + config->locals_text().size() +
                   config->highlights_text().size() + 2);
    source += config->injections_text();
    source += '\n';
    // Patterns that start below this offset come from the injections text. If that text has 100
    // bytes, the newline is byte 100 and the locals begin at 101, so no later pattern falls below
    // the mark.
    std::size_t injections_end = config->injections_text().size();
    source += config->locals_text();
    source += '\n';
    source += config->highlights_text();
    auto query = Query::compile(config->language, source);
    if (!query) return platform::Error("new query", query.error());
    std::shared_ptr<Query> main = std::move(query).value();

    std::uint32_t injection_patterns = 0;
    for (std::uint32_t p = 0; p < main->pattern_count(); ++p) {
        if (main->start_byte_for_pattern(p) < injections_end) injection_patterns = p + 1;
    }
    if (!config->injections_text().empty()) {
        // The injections are compiled again as a query of their own, for finding embedded
        // languages. A failure here is not reported: injection_query_ stays null and the main
        // language is still highlighted.
        auto injections = Query::compile(config->language, config->injections_text());
        if (injections) {
            highlighter.injection_query_ = std::move(injections).value();
            highlighter.injection_content_capture_ = highlighter.injection_query_->capture_index("injection.content");
            highlighter.injection_language_capture_ = highlighter.injection_query_->capture_index("injection.language");
        }
    }
    // Injection patterns stay in the main query but are switched off, so they add nothing to the
    // captures that styles() reads.
    for (std::uint32_t p = 0; p < injection_patterns; ++p) main->disable_pattern(p);
    highlighter.query_ = std::move(main);
    return highlighter;
}

// Falls back in steps instead of reporting an error: the requested language, then text, then a
// highlighter with neither query nor provider. The last still takes updates, and its styles()
// returns the range as one unstyled segment.
SyntaxHighlighter SyntaxHighlighter::make(std::string_view language) {
    auto built = build_for_language(language);
    if (built) return std::move(built).value();
    platform::log::warn(highlighter_log_target, "SyntaxHighlighter init failed, fallback to use `text`, {}",
                        built.error().full_message());
    auto text = build_for_language("text");
    if (text) return std::move(text).value();
    SyntaxHighlighter plain;  // "text" replaced by a config that does not build
    plain.language_ = "text";
    plain.parser_ = new_parser();
    return plain;
}

namespace {

// Where an offset of the old text lands after the edit.
std::uint32_t edited_offset(std::uint32_t offset, const TSInputEdit& edit) {
    // This test must come first: for an insertion start_byte equals old_end_byte, and an offset
    // exactly there has to stay put.
    if (offset <= edit.start_byte) return offset;
    if (offset >= edit.old_end_byte) return offset - edit.old_end_byte + edit.new_end_byte;
    // If bytes 10 to 20 are replaced by 10 to 12, offset 25 becomes 17 above, while here 15 is cut
    // to 12 and 11 stays.
    return std::min(offset, edit.new_end_byte);
}

// Where a position of the old text lands after the edit, moved the way the
// parser moves its trees: unchanged before the edit, shifted by the edit's rows
// (and columns on its last row) after it. Only a position inside the replaced
// bytes is looked up in the text. Walking the rope for every range of every
// layer and site made this the largest part of a re-highlight on big files.
TSPoint edited_point(std::uint32_t offset, TSPoint point, const TSInputEdit& edit, const platform::Rope& new_text) {
    if (offset <= edit.start_byte) return point;
    if (offset >= edit.old_end_byte) {
        // With an old end of (3, 8) and a new end of (5, 2), a point at (7, 4) moves to (9, 4),
        // keeping its column. A point at (3, 10) shares the row where the edit ended, so its
        // column moves too, to (5, 4).
        if (point.row > edit.old_end_point.row) {
            return {point.row - edit.old_end_point.row + edit.new_end_point.row, point.column};
        }
        return {edit.new_end_point.row, point.column - edit.old_end_point.column + edit.new_end_point.column};
    }
    return point_at(new_text, edited_offset(offset, edit));
}

}  // namespace

void SyntaxHighlighter::edit_layers(const TSInputEdit& edit, const platform::Rope& new_text, bool edit_has_points) {
    auto move_ranges = [&](std::vector<TSRange>& ranges) {
        for (auto& range : ranges) {
            // Saved because edited_point needs the old offsets after the range has been
            // overwritten.
            const std::uint32_t old_start = range.start_byte, old_end = range.end_byte;
            range.start_byte = edited_offset(old_start, edit);
            range.end_byte = std::max(range.start_byte, edited_offset(old_end, edit));
            if (edit_has_points) {
                range.start_point = edited_point(old_start, range.start_point, edit, new_text);
                range.end_point = edited_point(old_end, range.end_point, edit, new_text);
            } else {
                range.start_point = point_at(new_text, range.start_byte);
                range.end_point = point_at(new_text, range.end_byte);
            }
        }
    };
    for (auto& layer : injection_layers_) {
        layer.tree.edit(edit);
        move_ranges(layer.ranges);
        if (auto bounds = bounding_byte_range(layer.ranges)) {
            layer.start_byte = bounds->first;
            layer.end_byte = bounds->second;
        }
    }
    // styles() stops at the first layer that starts past its range, so the order by start_byte
    // must be restored after the move.
    std::stable_sort(injection_layers_.begin(), injection_layers_.end(),
                     [](const InjectionLayer& a, const InjectionLayer& b) { return a.start_byte < b.start_byte; });
    if (injection_sites_) {
        for (auto& site : *injection_sites_) {
            move_ranges(site.ranges);
            site.start_byte = edited_offset(site.start_byte, edit);
            site.end_byte = std::max(site.start_byte, edited_offset(site.end_byte, edit));
        }
        // These are the bytes changed since the sites were found, in offsets of the current text.
        // Older ranges are moved before this edit's own is added: after a range 10 to 12,
        // inserting 5 bytes at 0 gives 15 to 17 and then 0 to 5. Adding first would shift the new
        // range by its own edit.
        for (auto& r : edited_since_sites_) {
            r.start = edited_offset(static_cast<std::uint32_t>(r.start), edit);
            r.end = std::max(r.start, static_cast<std::size_t>(edited_offset(static_cast<std::uint32_t>(r.end), edit)));
        }
        edited_since_sites_.push_back({edit.start_byte, edit.new_end_byte});
    }
}

// Brings the tree and layers up to the text within one time budget. False means that the parse or
// the injection pass did not finish; the earlier results, moved to the new offsets, then stay in
// use.
bool SyntaxHighlighter::update(const std::optional<TSInputEdit>& edit, const platform::Rope& text,
                               std::optional<std::chrono::nanoseconds> timeout) {
    if (text == text_) return true;
    if (!query_) {
        text_ = text;
        return true;
    }
    const auto started = Clock::now();
    // With no edit given, the whole new text is described as inserted at byte 0. Its points stay
    // zero, so edit_layers is told to look points up in the text instead.
    const TSInputEdit applied = edit ? *edit : [&] {
        TSInputEdit whole{};
        whole.new_end_byte = static_cast<uint32_t>(text.len());
        return whole;
    }();
    std::optional<Tree> old_tree = std::move(tree_);
    // A moved-from optional still holds a value, so reset() is needed to make tree_ empty.
    tree_.reset();
    if (old_tree) old_tree->edit(applied);
    if (!edit) injection_sites_.reset();  // no edit to follow: every injection is found again
    edit_layers(applied, text, edit.has_value());

    ParseLimits limits;
    // Counted from the start of the call, so the injection pass gets only the time that the main
    // parse has left.
    if (timeout) limits.deadline = started + *timeout;
    bool cancelled = false;
    Tree tree = parse_rope(parser_.get(), text, old_tree ? &*old_tree : nullptr, limits, &cancelled);
    // Stored even when the parse was cancelled, because the old tree and layers have already been
    // moved to this text's offsets.
    text_ = text;
    if (cancelled || !tree) {
        tree_ = std::move(old_tree);
        stale_ = true;
        return false;
    }
    tree_ = std::move(tree);
    if (!injection_query_) {
        injection_layers_.clear();
        stale_ = false;
        return true;
    }
    auto result = compute_injection_layers(*injection_parse_data(), *tree_, text_, limits.deadline,
                                           old_tree ? &*old_tree : nullptr);
    if (result.incomplete) {
        // Out of budget: the previous layers (edited) stay until the re-parse elsewhere.
        stale_ = true;
        return false;
    }
    injection_layers_ = std::move(result.layers);
    injection_sites_ = std::move(result.sites);
    // The list is relative to the sites, so it is emptied when they are replaced. The incomplete
    // path above keeps both, and the next pass still knows what changed.
    edited_since_sites_.clear();
    stale_ = false;
    return true;
}

// Follows a text change without parsing. If the text changed but there is no tree or no edit, the
// sites cannot be moved along and are dropped.
void SyntaxHighlighter::edit_tree(const std::optional<TSInputEdit>& edit, const platform::Rope& text) {
    if (tree_ && edit) {
        tree_->edit(*edit);
        edit_layers(*edit, text, true);
    } else if (!(text == text_)) {
        injection_sites_.reset();
    }
    // Must run before text_ is overwritten. Without a query there is nothing to parse again, so
    // stale_ becomes false.
    if (!(text == text_)) stale_ = query_ != nullptr;
    text_ = text;
}

void SyntaxHighlighter::apply_background_tree(Tree tree, const platform::Rope& text,
                                              std::vector<InjectionLayer> layers,
                                              std::optional<std::vector<InjectionSite>> sites) {
    // A result for a text that has changed since is dropped, because its offsets would not fit
    // text_; stale_ then keeps its value.
    if (!(text == text_)) return;
    tree_ = std::move(tree);
    injection_layers_ = std::move(layers);
    injection_sites_ = std::move(sites);
    edited_since_sites_.clear();
    stale_ = false;
}

std::optional<InjectionParseData> SyntaxHighlighter::injection_parse_data() const {
    if (!injection_query_) return std::nullopt;
    InjectionParseData data;
    data.content_capture = injection_content_capture_;
    data.language_capture = injection_language_capture_;
    data.query = injection_query_;
    for (const auto& layer : injection_layers_) {
        data.reusable_layers.push_back({layer.ranges, layer.language, layer.query, layer.tree});
    }
    data.sites = injection_sites_;
    data.edited = edited_since_sites_;
    return data;
}

StyledSegments SyntaxHighlighter::styles(ByteRange range, const platform::HighlightStyleResolver& resolver) const {
    if (provider_) {
        std::vector<CaptureEntry> entries;
        auto captures = provider_->captures(text_, range.start, range.end);
        for (const auto& c : captures) {
            entries.push_back({c.name, static_cast<std::uint32_t>(std::min<std::size_t>(c.start, UINT32_MAX)),
                               static_cast<std::uint32_t>(std::min<std::size_t>(c.end, UINT32_MAX))});
        }
        return segments_of(entries, range, resolver);
    }
    if (!tree_ || !query_) return {{range, {}}};
    const auto range_start = static_cast<uint32_t>(std::min<std::size_t>(range.start, UINT32_MAX));
    const auto range_end = static_cast<uint32_t>(std::min<std::size_t>(range.end, UINT32_MAX));

    // Layer captures: within a layer a capture may not start inside the previous
    // kept one unless its pattern allows overlap.
    std::vector<CaptureEntry> layer_entries;
    for (const auto& layer : injection_layers_) {
        if (layer.end_byte <= range_start) continue;
        if (layer.start_byte >= range_end) break;
        auto cursor = new_query_cursor();
        // The cursor returns matches that touch the range, so a capture may reach beyond it;
        // segments_of() clips it.
        ts_query_cursor_set_byte_range(cursor.get(), range_start, range_end);
        ts_query_cursor_exec(cursor.get(), layer.query->get(), layer.tree.root());
        std::uint32_t last_end = 0;
        TSQueryMatch match;
        uint32_t capture_index = 0;
        while (ts_query_cursor_next_capture(cursor.get(), &match, &capture_index)) {
            if (!layer.query->satisfies(match, text_)) continue;
            const TSQueryCapture& capture = match.captures[capture_index];
            std::uint32_t s = ts_node_start_byte(capture.node), e = ts_node_end_byte(capture.node);
            bool overlap = layer.query->has_property(match.pattern_index, "highlight.allow-overlap");
            if (!overlap) {
                // After a kept capture 10 to 20, one that starts at 15 is skipped and one that
                // starts at 20 is kept. A capture that allows overlap leaves last_end alone and so
                // hides nothing after it.
                if (s < last_end) continue;
                last_end = e;
            }
            layer_entries.push_back({layer.query->capture_name(capture.index), s, e});
        }
    }

    // Main captures: several captures of one node take the first one's name.
    std::vector<CaptureEntry> entries;
    {
        auto cursor = new_query_cursor();
        ts_query_cursor_set_byte_range(cursor.get(), range_start, range_end);
        ts_query_cursor_exec(cursor.get(), query_->get(), tree_->root());
        TSQueryMatch match;
        uint32_t capture_index = 0;
        while (ts_query_cursor_next_capture(cursor.get(), &match, &capture_index)) {
            if (!query_->satisfies(match, text_)) continue;
            const TSQueryCapture& capture = match.captures[capture_index];
            std::uint32_t s = ts_node_start_byte(capture.node), e = ts_node_end_byte(capture.node);
            // A locals capture (no scope tracking is done) never names the node for the
            // highlight captures after it, or "every identifier is a reference" would
            // take the place of every identifier highlight.
            if (!entries.empty() && entries.back().start == s && entries.back().end == e &&
                entries.back().name.rfind("local.", 0) != 0) {
                // A node captured as function and then as variable yields two entries named
                // function. Only the entry just before is compared.
                entries.push_back({entries.back().name, s, e});
            } else {
                entries.push_back({query_->capture_name(capture.index), s, e});
            }
        }
    }
    // Layer entries go last so that, at an equal start, segments_of() merges their styles after
    // those of the main language.
    entries.insert(entries.end(), layer_entries.begin(), layer_entries.end());
    return segments_of(entries, range, resolver);
}

// Sweeps over the capture edges and merges the styles active between two of them. For range 0 to
// 10 with differently styled captures X at 2 to 8 and Y at 4 to 6, the segments are 0-2 plain, 2-4
// X, 4-6 X then Y, 6-8 X and 8-10 plain.
StyledSegments SyntaxHighlighter::segments_of(const std::vector<CaptureEntry>& entries, ByteRange range,
                                              const platform::HighlightStyleResolver& resolver) const {
    struct Styled {
        std::size_t start, end;
        platform::HighlightStyle style;
    };
    std::vector<Styled> styled;
    for (const auto& entry : entries) {
        std::size_t a = std::max<std::size_t>(range.start, entry.start);
        // The outer max keeps the end from falling before the start: for range 10 to 20, an entry
        // at 2 to 6 becomes 10 to 10 and is dropped below as empty.
        std::size_t b = std::max(a, std::min<std::size_t>(range.end, entry.end));
        // Starts clip left and ends clip right, so a capture edge inside a multi-byte character
        // takes in the whole character.
        std::size_t start = text_.clip_offset(a, platform::Rope::Bias::Left);
        std::size_t end = text_.clip_offset(b, platform::Rope::Bias::Right);
        if (start >= end) continue;
        // A name without a style is kept with a default one, and its end still separates segments
        // in emit.
        styled.push_back({start, end, resolver.style(entry.name).value_or(platform::HighlightStyle{})});
    }
    if (styled.empty()) return {{range, {}}};

    // Sweep over start and end events; at one position ends come before starts.
    struct Event {
        std::size_t position;
        bool is_end;
        std::optional<std::size_t> entry;
    };
    std::vector<Event> events;
    events.reserve(styled.size() * 2 + 2);
    for (std::size_t i = 0; i < styled.size(); ++i) {
        events.push_back({styled[i].start, false, i});
        events.push_back({styled[i].end, true, i});
    }
    events.push_back({range.start, false, std::nullopt});
    // This marker makes the sweep emit the unstyled tail after the last capture.
    events.push_back({range.end, true, std::nullopt});
    // The sort must be stable: captures with the same start enter active in entry order, which is
    // the order of merging.
    std::stable_sort(events.begin(), events.end(), [](const Event& x, const Event& y) {
        if (x.position != y.position) return x.position < y.position;
        return x.is_end && !y.is_end;
    });
    std::vector<std::size_t> ends;
    for (const auto& s : styled) ends.push_back(s.end);
    std::sort(ends.begin(), ends.end());

    StyledSegments output;
    std::size_t cur = range.start;
    std::vector<std::size_t> active;
    auto emit = [&](std::size_t start, std::size_t end, platform::HighlightStyle style) {
        // Joins neighbours of equal style unless a capture ends between them. With A at 0 to 10
        // and an unstyled B at 4 to 6, the pieces 0-4 and 4-6 become 0-6, but 6-10 stays apart
        // because B ends at 6.
        if (!output.empty() && output.back().first.end == start && output.back().second == style &&
            !std::binary_search(ends.begin(), ends.end(), start)) {
            output.back().first.end = end;
        } else {
            output.push_back({{start, end}, std::move(style)});
        }
    };
    for (const auto& event : events) {
        if (event.position > cur) {
            platform::HighlightStyle merged;
            for (std::size_t i : active) merged.merge(styled[i].style);
            emit(cur, event.position, std::move(merged));
            cur = event.position;
        }
        if (!event.entry) continue;
        if (event.is_end) {
            auto it = std::find(active.begin(), active.end(), *event.entry);
            if (it != active.end()) active.erase(it);
        } else {
            active.push_back(*event.entry);
        }
    }
    if (output.empty()) return {{range, {}}};
    return output;
}

}  // namespace highlighter
