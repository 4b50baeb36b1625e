#pragma once
// The syntax highlighter of a text input in code-editor mode. The input tells it
// every edit and asks it for the styles of the lines it paints and for the line
// ranges that may fold. A text of up to 256 KiB is re-parsed at once within a
// 2 ms budget (injection layers included); a longer text, or one whose parse ran
// out of budget, is re-parsed in the background 150 ms after the last change,
// and that result is taken only if the text has not changed meanwhile.

#include "base/input/editor/providers.hpp"
#include "component/highlighter/highlighter.hpp"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace component {

// A foldable range of lines, zero-based, start <= end.
struct FoldRange {
    std::size_t start_line = 0;
    std::size_t end_line = 0;
    static FoldRange make(std::size_t start_line, std::size_t end_line) { return {start_line, end_line}; }
    bool operator==(const FoldRange&) const = default;
};

// How a delayed re-parse runs: after `delay` on the UI thread, `background` runs
// on a worker thread, then `foreground` on the UI thread. Dropping the handle
// before `foreground` has run cancels what has not run yet. Bound to the UI
// framework's executor by the text input; tests use a fake clock.
class HighlightScheduler {
public:
    class Handle {
    public:
        virtual ~Handle() = default;
    };
    virtual ~HighlightScheduler() = default;
    virtual std::unique_ptr<Handle> schedule(std::chrono::milliseconds delay, std::function<void()> background,
                                             std::function<void()> foreground) = 0;
};

struct InputHighlighterOptions {
    std::size_t sync_parse_limit = 262'144;
    // None: the synchronous parse always runs to its end (for tests).
    std::optional<std::chrono::nanoseconds> sync_parse_budget = std::chrono::milliseconds(2);
    std::chrono::milliseconds background_delay{150};
};

// Receives the fold ranges of a finished background parse (the input's
// apply_highlighter_fold_candidates); not called once the input is gone.
using FoldCandidatesSink = std::function<void(std::vector<FoldRange>)>;

// Implements the code editor's InputHighlighter; the overloads taking the
// editor's types convert and forward to the ones below.
class TreeSitterInputHighlighter final : public input::InputHighlighter {
public:
    // None for a language the registry lacks or one with neither grammar nor
    // syntax provider ("text").
    static std::unique_ptr<TreeSitterInputHighlighter> create(std::string_view language,
                                                              std::shared_ptr<HighlightScheduler> scheduler,
                                                              InputHighlighterOptions options = {});
    ~TreeSitterInputHighlighter() override;

    std::string language() const override;
    void set_fold_node_types(std::optional<std::vector<std::string>> types) override;
    void update(const std::optional<TSInputEdit>& edit, const platform::Rope& text, bool folding,
                FoldCandidatesSink on_fold_candidates);
    highlighter::StyledSegments styles(highlighter::ByteRange range,
                                       const platform::HighlightStyleResolver& resolver) const;
    std::vector<FoldRange> fold_ranges() const;
    std::vector<FoldRange> fold_ranges_for_edit(std::size_t start, std::size_t end) const;

    // A background re-parse is scheduled or running and has not delivered yet.
    bool has_pending_parse() const;

    // ---- the code editor's interface
    // Where the folds of a background parse go when the editor drives the update.
    void set_fold_candidates_sink(FoldCandidatesSink sink);
    void set_input_fold_candidates_sink(std::function<void(std::vector<input::FoldRange>)> sink) override;
    // The scheduler given at creation starts the background parse; window and app are not needed.
    void update(const std::optional<input::InputEdit>& edit, const platform::Rope& text, bool folding,
                platform::Window& window, platform::App& cx) override;
    std::vector<std::pair<input::ByteRange, input::HighlightStyle>> styles(
        input::ByteRange range, const input::HighlightStyleResolver& resolver) const override;
    std::vector<input::FoldRange> fold_ranges(const platform::Rope& text) const override;
    std::vector<input::FoldRange> fold_ranges_for_edit(std::size_t start, std::size_t end,
                                                       const platform::Rope& text) const override;
    const highlighter::SyntaxHighlighter& highlighter() const { return *highlighter_; }

private:
    struct Pending;
    TreeSitterInputHighlighter() = default;

    std::optional<std::vector<std::string>> fold_node_types_;
    std::shared_ptr<highlighter::SyntaxHighlighter> highlighter_;
    std::shared_ptr<HighlightScheduler> scheduler_;
    InputHighlighterOptions options_;
    std::unique_ptr<Pending> pending_;
    FoldCandidatesSink fold_candidates_sink_;
};

using InputHighlighterFactory = std::function<std::unique_ptr<TreeSitterInputHighlighter>(std::string_view)>;
InputHighlighterFactory input_highlighter_factory(std::shared_ptr<HighlightScheduler> scheduler);

// Fold ranges of the named nodes touching [start, end] that span at least three
// lines; of ranges starting on one line only the outermost is kept.
std::vector<FoldRange> extract_fold_ranges_in_range(const highlighter::Tree& tree, std::size_t start,
                                                    std::size_t end,
                                                    const std::optional<std::vector<std::string>>& types);

// Drops or shortens fold ranges that reach past the last line of `text`.
std::vector<FoldRange> clamp_fold_ranges(std::vector<FoldRange> ranges, const platform::Rope& text);

// The code editor's capture-name resolver over a theme's highlight styles.
class InputStyleResolver final : public input::HighlightStyleResolver {
public:
    explicit InputStyleResolver(std::shared_ptr<const platform::HighlightStyleResolver> source)
        : source_(std::move(source)) {}
    std::optional<input::HighlightStyle> style(std::string_view name) const override;
    const std::shared_ptr<const platform::HighlightStyleResolver>& source() const { return source_; }

private:
    std::shared_ptr<const platform::HighlightStyleResolver> source_;
};

}  // namespace component
