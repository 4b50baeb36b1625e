/*
 * Reads the items out of a response whether it holds a list object or a bare vector; the returned
 * reference points into the response, which must outlive it.
 */
#include "base/input/editor/lsp_types.hpp"

namespace lsp {

const std::vector<CompletionItem>& completion_items(const CompletionResponse& response) {
    if (auto* list = std::get_if<CompletionList>(&response)) return list->items;
    return std::get<std::vector<CompletionItem>>(response);
}

const std::vector<InlineCompletionItem>& inline_completion_items(const InlineCompletionResponse& response) {
    if (auto* list = std::get_if<InlineCompletionList>(&response)) return list->items;
    return std::get<std::vector<InlineCompletionItem>>(response);
}

}  // namespace lsp
