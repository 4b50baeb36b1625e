#pragma once
// The interfaces through which highlighting, completion, hover, definitions,
// code actions, document colours and semantic tokens reach a code editor. All
// run on the UI thread; slow answers come back as tasks of the UI framework,
// and a failed answer is an error result that the editor drops.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/input/editor/fold_range.hpp"
#include "base/input/editor/lsp_types.hpp"
#include "base/input/input_edit.hpp"
#include "base/input/syntax_context.hpp"
#include "platform/entity.hpp"
#include "platform/result.hpp"
#include "platform/task.hpp"

namespace platform {
class App;
class Window;
}  // namespace platform

namespace input {

// A task that has already finished with `value`.
template <class T>
platform::Task<T> ready_task(T value) {
    auto state = std::make_shared<platform::detail::TaskState<T>>();
    state->done = true;
    state->result.emplace(std::move(value));
    return platform::Task<T>(std::move(state));
}

template <class T>
using ProviderTask = platform::Task<platform::Result<T>>;

// A style the highlighter paints a capture with; resolved by name.
struct HighlightStyle {
    std::optional<std::uint32_t> color;       // 0xRRGGBBAA
    std::optional<std::uint32_t> background;
    std::optional<float> weight;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    bool operator==(const HighlightStyle&) const = default;
};

class HighlightStyleResolver {
public:
    virtual ~HighlightStyleResolver() = default;
    virtual std::optional<HighlightStyle> style(std::string_view name) const = 0;
};

class NoHighlightStyles final : public HighlightStyleResolver {
public:
    std::optional<HighlightStyle> style(std::string_view) const override { return std::nullopt; }
};

class SyntaxContextProvider {
public:
    virtual ~SyntaxContextProvider() = default;
    virtual SyntaxContext context_at(const Rope& text, std::size_t offset) const = 0;
};

class InputHighlighter {
public:
    virtual ~InputHighlighter() = default;
    virtual std::string language() const = 0;
    // None: every suitable node yields a fold range.
    virtual void set_fold_node_types(std::optional<std::vector<std::string>> kinds) = 0;
    virtual void update(const std::optional<InputEdit>& edit, const Rope& text, bool folding, platform::Window& window,
                        platform::App& cx) = 0;
    virtual std::vector<std::pair<ByteRange, HighlightStyle>> styles(ByteRange range,
                                                                     const HighlightStyleResolver& resolver) const = 0;
    virtual std::vector<FoldRange> fold_ranges(const Rope& text) const = 0;
    virtual std::vector<FoldRange> fold_ranges_for_edit(std::size_t start, std::size_t end, const Rope& text) const = 0;
    // Where the fold ranges of a re-parse that finishes later (in the background)
    // go. A highlighter that never parses later may ignore it.
    virtual void set_input_fold_candidates_sink(std::function<void(std::vector<FoldRange>)> sink) { (void)sink; }
};

class CompletionProvider {
public:
    virtual ~CompletionProvider() = default;
    virtual ProviderTask<lsp::CompletionResponse> completions(const Rope& text, std::size_t offset,
                                                              const lsp::CompletionContext& context,
                                                              platform::Window& window, platform::App& cx) = 0;
    virtual ProviderTask<lsp::InlineCompletionResponse> inline_completion(const Rope& text, std::size_t offset,
                                                                          const lsp::InlineCompletionContext& context,
                                                                          platform::Window& window, platform::App& cx);
    virtual std::chrono::milliseconds inline_completion_debounce() const { return std::chrono::milliseconds(300); }
    virtual ProviderTask<bool> resolve_completions(const std::vector<std::size_t>& indices,
                                                   std::shared_ptr<std::vector<lsp::CompletionItem>> items,
                                                   platform::App& cx);
    virtual bool is_completion_trigger(std::size_t offset, std::string_view typed, platform::App& cx) = 0;
};

class CodeActionProvider {
public:
    virtual ~CodeActionProvider() = default;
    virtual std::string id() const = 0;
    virtual ProviderTask<std::vector<lsp::CodeAction>> code_actions(const platform::AnyEntity& editor, ByteRange range,
                                                                    platform::Window& window, platform::App& cx) = 0;
    // The provider applies the action itself, through the editor's entity.
    virtual ProviderTask<void> perform_code_action(const platform::AnyEntity& editor, const lsp::CodeAction& action,
                                                   bool push_to_history, platform::Window& window,
                                                   platform::App& cx) = 0;
};

class HoverProvider {
public:
    virtual ~HoverProvider() = default;
    virtual ProviderTask<std::optional<lsp::Hover>> hover(const Rope& text, std::size_t offset,
                                                          platform::Window& window, platform::App& cx) = 0;
};

class DefinitionProvider {
public:
    virtual ~DefinitionProvider() = default;
    virtual ProviderTask<std::vector<lsp::LocationLink>> definitions(const Rope& text, std::size_t offset,
                                                                     platform::Window& window, platform::App& cx) = 0;
};

class DocumentColorProvider {
public:
    virtual ~DocumentColorProvider() = default;
    virtual ProviderTask<std::vector<lsp::ColorInformation>> document_colors(const Rope& text, platform::Window& window,
                                                                            platform::App& cx) = 0;
};

class SemanticTokenProvider {
public:
    virtual ~SemanticTokenProvider() = default;
    virtual lsp::SemanticTokensLegend legend() const = 0;
    virtual ProviderTask<lsp::SemanticTokens> semantic_tokens(const Rope& text, ByteRange range,
                                                              platform::Window& window, platform::App& cx) = 0;
};

// Where a followed definition goes when it is not a place in this buffer.
struct DefinitionTarget {
    std::string uri;
    lsp::Range selection_range;
    bool is_web = false;  // the scheme is http or https
};

class DefinitionOpener {
public:
    virtual ~DefinitionOpener() = default;
    // Whether the opener can take targets of this URI at all.
    virtual bool handles(const DefinitionTarget&) const { return true; }
    virtual void prepare(const DefinitionTarget&) {}
    // True when the opener handled the navigation.
    virtual bool open_definition(const DefinitionTarget& target, platform::Window& window, platform::App& cx) = 0;
};

}  // namespace input
