/*
 * Keeps the syntax tree, injected layers and folds of an edited text current, and answers queries
 * for styles and fold ranges. An update first tries a parse within a time budget, if the text is
 * short enough; otherwise it copies what it needs into a snapshot, schedules a background parse
 * and applies the outcome in a foreground callback. At most one such parse is held as pending, and
 * a shared cancel flag links it to both callbacks. Fold queries read the current tree, or the
 * provider where the language has one, and are cut to the text's lines.
 */
#include "component/highlighter/input_adapter.hpp"

#include "component/highlighter/registry.hpp"

#include <algorithm>
#include <limits>

namespace component {

using highlighter::SyntaxHighlighter;

// The pending background re-parse. Dropping it sets the cancel flag, so a parse
// still running stops at its next progress report, and drops the scheduled
// continuation.
struct TreeSitterInputHighlighter::Pending {
    std::shared_ptr<std::atomic<bool>> cancel;
    std::unique_ptr<HighlightScheduler::Handle> handle;
    ~Pending() {
        // Set before the handle goes, so a parse already running sees the flag even if dropping
        // the handle does not stop it.
        cancel->store(true);
        handle.reset();
    }
};

std::unique_ptr<TreeSitterInputHighlighter> TreeSitterInputHighlighter::create(
    std::string_view language, std::shared_ptr<HighlightScheduler> scheduler, InputHighlighterOptions options) {
    auto config = LanguageRegistry::singleton().language(language);
    // A language needs a grammar or a provider; with neither there is nothing to highlight with
    // and the caller gets nullptr.
    if (!config || (!config->language && !config->provider)) return nullptr;
    std::unique_ptr<TreeSitterInputHighlighter> adapter(new TreeSitterInputHighlighter());
    adapter->highlighter_ = std::make_shared<SyntaxHighlighter>(SyntaxHighlighter::make(language));
    adapter->scheduler_ = std::move(scheduler);
    adapter->options_ = options;
    return adapter;
}

TreeSitterInputHighlighter::~TreeSitterInputHighlighter() = default;

InputHighlighterFactory input_highlighter_factory(std::shared_ptr<HighlightScheduler> scheduler) {
    return [scheduler](std::string_view language) { return TreeSitterInputHighlighter::create(language, scheduler); };
}

// The foreground callback raises the same flag when it runs, so a finished parse stops counting as
// pending although pending_ still holds it.
bool TreeSitterInputHighlighter::has_pending_parse() const { return pending_ && !pending_->cancel->load(); }

std::string TreeSitterInputHighlighter::language() const { return highlighter_->language(); }

void TreeSitterInputHighlighter::set_fold_node_types(std::optional<std::vector<std::string>> types) {
    fold_node_types_ = std::move(types);
}

namespace {

struct BackgroundResult {
    highlighter::Tree tree;
    std::vector<highlighter::InjectionLayer> layers;
    std::optional<std::vector<highlighter::InjectionSite>> sites;
    std::vector<FoldRange> folds;
};

}  // namespace

void TreeSitterInputHighlighter::update(const std::optional<TSInputEdit>& edit, const platform::Rope& text,
                                        bool folding, FoldCandidatesSink on_fold_candidates) {
    auto& h = *highlighter_;
    // Nothing changed: a re-parse already on its way stays on its way.
    if (text == h.text() && (has_pending_parse() || (h.tree() && !h.stale()))) return;
    // Longer texts skip the synchronous parse: the existing tree is only adjusted for the edit,
    // and the parsing is left to the background.
    if (text.len() > options_.sync_parse_limit) {
        h.edit_tree(edit, text);
    } else if (h.update(edit, text, options_.sync_parse_budget)) {
        // The tree now matches the text, so an older background parse must not come back and be
        // applied over it.
        pending_.reset();
        return;
    }
    if (!scheduler_) return;

    // Holds all the background callback reads, so that it never touches the adapter or its
    // highlighter, which may change or be destroyed meanwhile.
    struct Snapshot {
        std::string language;
        std::optional<highlighter::Tree> tree;
        std::optional<highlighter::InjectionParseData> injections;
        platform::Rope text;
        std::optional<std::vector<std::string>> fold_node_types;
        bool folding = false;
        std::shared_ptr<std::atomic<bool>> cancel;
    };
    auto snapshot = std::make_shared<Snapshot>();
    snapshot->language = h.language();
    snapshot->tree = h.tree();
    snapshot->injections = h.injection_parse_data();
    snapshot->text = text;
    snapshot->fold_node_types = fold_node_types_;
    snapshot->folding = folding;
    // Each run has its own flag; cancelling the superseded parse leaves the new one alone.
    snapshot->cancel = std::make_shared<std::atomic<bool>>(false);
    const platform::Rope compare = text;

    // Stays empty until the background callback reaches its end. The foreground callback takes an
    // empty value to mean a failed or cancelled parse and applies nothing.
    auto result = std::make_shared<std::optional<BackgroundResult>>();
    auto background = [snapshot, result] {
        auto config = LanguageRegistry::singleton().language(snapshot->language);
        if (!config || !config->language) return;
        auto parser = highlighter::new_parser();
        if (!ts_parser_set_language(parser.get(), config->language)) return;
        highlighter::ParseLimits limits;
        auto cancel = snapshot->cancel;
        limits.stop = [cancel] { return cancel->load(); };
        bool cancelled = false;
        auto tree = highlighter::parse_rope(parser.get(), snapshot->text,
                                            snapshot->tree ? &*snapshot->tree : nullptr, limits, &cancelled);
        // The flag is read once more because a cancel can arrive after the parser's last progress
        // report.
        if (!tree || cancelled || cancel->load()) return;
        BackgroundResult out;
        if (snapshot->injections) {
            // Runs without a deadline, so the search for layers is not cut short. The injection
            // data is moved out of the snapshot, which means this callback can do its work only
            // once.
            auto injections = SyntaxHighlighter::compute_injection_layers(
                std::move(*snapshot->injections), tree, snapshot->text, std::nullopt,
                snapshot->tree ? &*snapshot->tree : nullptr);
            out.layers = std::move(injections.layers);
            out.sites = std::move(injections.sites);
        }
        if (snapshot->folding) {
            out.folds = extract_fold_ranges_in_range(tree, 0, std::numeric_limits<std::size_t>::max(),
                                                     snapshot->fold_node_types);
        }
        // Moved last, since the injected layers and the folds above are computed from this tree.
        out.tree = std::move(tree);
        *result = std::move(out);
    };
    // A weak pointer keeps a scheduled callback from prolonging the highlighter's life; if it is
    // gone by then, the result is dropped.
    std::weak_ptr<SyntaxHighlighter> weak = highlighter_;
    auto foreground = [weak, result, compare, snapshot, sink = std::move(on_fold_candidates)] {
        // Comes before the early return so that a failed parse also stops being pending. Otherwise
        // update would keep returning early for the same text, waiting for a result that never
        // comes.
        snapshot->cancel->store(true);
        auto highlighter = weak.lock();
        if (!highlighter || !*result) return;
        auto& r = **result;
        highlighter->apply_background_tree(std::move(r.tree), compare, std::move(r.layers), std::move(r.sites));
        // The folds describe the parsed text; the text may have moved on since.
        if (sink) sink(clamp_fold_ranges(std::move(r.folds), highlighter->text()));
    };
    auto pending = std::make_unique<Pending>();
    // The destructor of Pending stores through this pointer, so it has to be set before anything
    // can destroy the object, a throwing schedule call included.
    pending->cancel = snapshot->cancel;
    pending_.reset();  // the superseded parse is cancelled before the new one is scheduled
    pending->handle = scheduler_->schedule(options_.background_delay, std::move(background), std::move(foreground));
    pending_ = std::move(pending);
}

highlighter::StyledSegments TreeSitterInputHighlighter::styles(highlighter::ByteRange range,
                                                               const platform::HighlightStyleResolver& resolver) const {
    return highlighter_->styles(range, resolver);
}

std::vector<FoldRange> TreeSitterInputHighlighter::fold_ranges() const {
    return fold_ranges_for_edit(0, std::numeric_limits<std::size_t>::max());
}

std::vector<FoldRange> TreeSitterInputHighlighter::fold_ranges_for_edit(std::size_t start, std::size_t end) const {
    if (const auto& provider = highlighter_->provider()) {
        const auto& text = highlighter_->text();
        const std::size_t first = text.offset_to_line(std::min(start, text.len()));
        const std::size_t last = text.offset_to_line(std::min(end, text.len()));
        std::vector<FoldRange> folds;
        for (auto [s, e] : provider->fold_ranges_meeting(text, first, last)) {
            // A fold must span at least two lines: 4..6 is kept and 4..5 is not. The same minimum
            // holds in collect and clamp_fold_ranges.
            if (e >= s + 2) folds.push_back(FoldRange::make(s, e));
        }
        return clamp_fold_ranges(std::move(folds), text);
    }
    const auto& tree = highlighter_->tree();
    if (!tree) return {};
    return clamp_fold_ranges(extract_fold_ranges_in_range(*tree, start, end, fold_node_types_), highlighter_->text());
}

namespace {

// Visits a node before its named children, so outer folds are pushed ahead of inner ones. Nodes
// outside start..end are cut off with their subtrees.
void collect(TSNode node, std::size_t start, std::size_t end, const std::optional<std::vector<std::string>>& types,
             std::vector<FoldRange>& out) {
    if (ts_node_end_byte(node) < start || ts_node_start_byte(node) > end) return;
    std::size_t s = ts_node_start_point(node).row;
    TSPoint end_point = ts_node_end_point(node);
    std::size_t e = end_point.row;
    // With given types the node's last row belongs to the fold. A node from row 3 to row 6, column
    // 1, folds 3..7, but 3..6 when it ends at column 0 or when no types are given.
    if (types && end_point.column != 0) ++e;
    // Also ends the descent, as a child cannot cover more rows than its parent. The first test
    // keeps the unsigned difference from wrapping.
    if (e < s || e - s < 2) return;
    if (!types || std::find(types->begin(), types->end(), ts_node_type(node)) != types->end()) {
        out.push_back(FoldRange::make(s, e));
    }
    uint32_t count = ts_node_named_child_count(node);
    for (uint32_t i = 0; i < count; ++i) collect(ts_node_named_child(node, i), start, end, types, out);
}

}  // namespace

std::vector<FoldRange> extract_fold_ranges_in_range(const highlighter::Tree& tree, std::size_t start,
                                                    std::size_t end,
                                                    const std::optional<std::vector<std::string>>& types) {
    std::vector<FoldRange> out;
    if (!tree) return out;
    TSNode root = tree.root();
    uint32_t count = ts_node_named_child_count(root);
    // Starts below the root, so the whole text is never offered as one fold.
    for (uint32_t i = 0; i < count; ++i) collect(ts_node_named_child(root, i), start, end, types, out);
    // The sort must be stable: of several folds starting on one line the loop below keeps the
    // first, which is the outermost because collect pushed it first.
    std::stable_sort(out.begin(), out.end(),
                     [](const FoldRange& a, const FoldRange& b) { return a.start_line < b.start_line; });
    std::vector<FoldRange> unique;
    for (const auto& range : out) {
        if (unique.empty() || unique.back().start_line != range.start_line) unique.push_back(range);
    }
    return unique;
}

std::vector<FoldRange> clamp_fold_ranges(std::vector<FoldRange> ranges, const platform::Rope& text) {
    // A fold ends on the line after its last one; a last line without a line
    // feed has none after it, so its fold ends at the line count instead.
    const std::size_t len = text.len();
    const bool open_last_line = len > 0 && text.byte_at(len - 1) != '\n';
    // With a line_count of 3 the limit is 3 if the last line is open and 2 if the text ends in a
    // line feed.
    const std::size_t last_line = text.line_count() - (open_last_line ? 0 : 1);
    std::vector<FoldRange> out;
    for (auto range : ranges) {
        range.end_line = std::min(range.end_line, last_line);
        // Tested after the end is cut. With a limit of 5, a fold 2..9 becomes 2..5 and stays,
        // while 4..9 becomes 4..5 and is dropped as too short.
        if (range.start_line > last_line || range.end_line < range.start_line + 2) continue;
        out.push_back(range);
    }
    return out;
}

}  // namespace component
