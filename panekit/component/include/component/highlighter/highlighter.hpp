#pragma once
// The syntax highlighter of one text in one language: the text, a parser, the
// parse tree, the compiled highlight query and the injection layers (regions
// in another language, each with its own tree). Fed every change with its edit;
// parses incrementally, optionally within a time budget, and hands out styled
// segments of any byte range.

#include "component/highlighter/language_config.hpp"
#include "component/highlighter/tree_sitter.hpp"

#include "platform/highlight_style.hpp"
#include "platform/result.hpp"
#include "platform/rope.hpp"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace highlighter {

struct ByteRange {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const ByteRange&) const = default;
};

using StyledSegments = std::vector<std::pair<ByteRange, platform::HighlightStyle>>;

// One injected region, parsed with its own language.
struct InjectionLayer {
    std::vector<TSRange> ranges;  // ascending
    std::string language;
    SharedQuery query;  // the language's highlights query alone
    Tree tree;
    std::uint32_t start_byte = 0;
    std::uint32_t end_byte = 0;
};

// A layer of the previous computation offered for reuse. Its tree has been
// edited with every edit since it was parsed, and its ranges moved with them, so
// a region that changed in place is re-parsed, never taken from a stale tree.
struct ReusableInjectionLayer {
    std::vector<TSRange> ranges;
    std::string language;
    SharedQuery query;
    Tree tree;
};

// One match of the injection query: where a region of another language is,
// whether or not it got a layer (the limits below pick, in document order,
// which do). `start_byte`/`end_byte` span every node of the match, so an edit
// of the language name touches it as much as one of the content.
struct InjectionSite {
    std::string language;
    std::vector<TSRange> ranges;  // ascending, content only
    bool combined = false;
    std::uint32_t start_byte = 0;
    std::uint32_t end_byte = 0;
};

struct InjectionParseData {
    std::vector<ReusableInjectionLayer> reusable_layers;
    std::optional<std::uint32_t> content_capture;
    std::optional<std::uint32_t> language_capture;
    SharedQuery query;
    // The sites of the tree the layers came from, moved by every edit since,
    // and the byte ranges those edits touched. With them and that old tree
    // the query runs only where the host changed, and a layer whose region
    // did not change is kept without parsing; without them all is found again.
    std::optional<std::vector<InjectionSite>> sites;
    std::vector<ByteRange> edited;
};

// Limits of one injection computation.
struct InjectionLimits {
    static constexpr std::size_t max_language_name_bytes = 64;
    static constexpr std::size_t max_separate_injections = 512;
    static constexpr std::size_t max_ranges = 4096;
    static constexpr std::size_t max_bytes = 512 * 1024;
    // Processor time of one layer's parse.
    static constexpr std::chrono::milliseconds layer_parse_budget{20};
};

struct InjectionResult {
    std::vector<InjectionLayer> layers;
    std::vector<InjectionSite> sites;
    // The overall deadline ran out before every injection was parsed.
    bool incomplete = false;
};

class SyntaxHighlighter {
public:
    // Never fails: a language that cannot be built falls back to "text" with a warning.
    static SyntaxHighlighter make(std::string_view language);
    static platform::Result<SyntaxHighlighter> build_for_language(std::string_view language);

    SyntaxHighlighter(SyntaxHighlighter&&) noexcept = default;
    SyntaxHighlighter& operator=(SyntaxHighlighter&&) noexcept = default;

    // True when the highlighter now describes `text` (tree and layers). False when
    // the parse ran out of `timeout` or produced no tree; the text is stored and the
    // old tree is kept edited to the new positions. The budget covers the injection
    // layers too: a parse whose layers do not fit keeps its new tree and the
    // previous layers (edited) and returns false.
    bool update(const std::optional<TSInputEdit>& edit, const platform::Rope& text,
                std::optional<std::chrono::nanoseconds> timeout = std::nullopt);
    // Moves to `text` without parsing.
    void edit_tree(const std::optional<TSInputEdit>& edit, const platform::Rope& text);
    // Installs a tree and layers computed elsewhere, only if `text` is still the
    // text; without their sites the next update finds every injection again.
    void apply_background_tree(Tree tree, const platform::Rope& text,
                               std::vector<InjectionLayer> layers,
                               std::optional<std::vector<InjectionSite>> sites = std::nullopt);
    StyledSegments styles(ByteRange range, const platform::HighlightStyleResolver& resolver) const;

    // Whether tree and layers lag behind the text (after edit_tree or a cancelled update).
    bool stale() const { return stale_; }

    const std::string& language() const { return language_; }
    const platform::Rope& text() const { return text_; }
    const std::optional<Tree>& tree() const { return tree_; }
    const SharedQuery& injection_query() const { return injection_query_; }
    std::optional<std::uint32_t> injection_content_capture() const { return injection_content_capture_; }
    std::optional<std::uint32_t> injection_language_capture() const { return injection_language_capture_; }
    const std::vector<InjectionLayer>& injection_layers() const { return injection_layers_; }
    bool has_grammar() const { return query_ != nullptr; }
    const std::shared_ptr<const SyntaxProvider>& provider() const { return provider_; }

    // What a computation elsewhere needs to find and parse the injections again.
    std::optional<InjectionParseData> injection_parse_data() const;

    // The layers of `tree`. Given the tree it was parsed from (edited to the
    // new text), and the sites in `data`, only the changed part is searched.
    static InjectionResult compute_injection_layers(
        InjectionParseData data, const Tree& tree, const platform::Rope& text,
        std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt,
        const Tree* old_tree = nullptr);
    static std::optional<InjectionLayer> parse_injection_layer(
        const std::string& language, SharedQuery query, std::vector<TSRange> ranges,
        const Tree* old_tree, const platform::Rope& text,
        std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt,
        bool* out_of_time = nullptr);

private:
    struct CaptureEntry {
        std::string_view name;
        std::uint32_t start;
        std::uint32_t end;
    };
    SyntaxHighlighter() = default;
    // Contiguous styled segments over `range` from captures in order (later ones
    // override the fields of those they lie inside).
    StyledSegments segments_of(const std::vector<CaptureEntry>& entries, ByteRange range,
                               const platform::HighlightStyleResolver& resolver) const;
    // Moves layers and sites through the edit; without the edit's points
    // (a whole-text replacement) every position is looked up in `new_text`.
    void edit_layers(const TSInputEdit& edit, const platform::Rope& new_text, bool edit_has_points);

    platform::Rope text_;
    std::string language_;
    Parser parser_;
    SharedQuery query_;
    std::shared_ptr<const SyntaxProvider> provider_;
    SharedQuery injection_query_;
    std::optional<std::uint32_t> injection_content_capture_;
    std::optional<std::uint32_t> injection_language_capture_;
    std::optional<Tree> tree_;
    std::vector<InjectionLayer> injection_layers_;
    std::optional<std::vector<InjectionSite>> injection_sites_;
    std::vector<ByteRange> edited_since_sites_;
    bool stale_ = false;
};

std::optional<std::pair<std::uint32_t, std::uint32_t>> bounding_byte_range(const std::vector<TSRange>& ranges);
bool should_include_injection_range(std::string_view language, const TSRange& range,
                                    const platform::Rope& text);

}  // namespace highlighter
