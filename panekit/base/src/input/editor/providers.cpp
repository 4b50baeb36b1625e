/*
 * Fallback bodies for two provider calls: both ignore their arguments and wrap a fixed result with
 * ready_task, starting no work of their own.
 */
#include "base/input/editor/providers.hpp"

namespace input {

ProviderTask<lsp::InlineCompletionResponse> CompletionProvider::inline_completion(
    const Rope&, std::size_t, const lsp::InlineCompletionContext&, platform::Window&, platform::App&) {
    return ready_task(platform::Result<lsp::InlineCompletionResponse>(lsp::InlineCompletionResponse{}));
}

ProviderTask<bool> CompletionProvider::resolve_completions(const std::vector<std::size_t>&,
                                                           std::shared_ptr<std::vector<lsp::CompletionItem>>,
                                                           platform::App&) {
    // Nothing is resolved: the shared items stay as they were.
    return ready_task(platform::Result<bool>(false));
}

}  // namespace input
