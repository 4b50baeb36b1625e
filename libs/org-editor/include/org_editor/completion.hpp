#pragma once
// Org keyword, drawer and source-language completion for the Org editor's
// input. Stateless; it reads only the text before the cursor on the cursor's
// line and answers at once (a finished task, never an error). Letter case is
// folded in ASCII only, so the replaced range keeps its byte length and always
// starts on a character boundary. UI thread, like every completion provider.

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/input/editor/providers.hpp"

namespace org_editor {

// One row of the completion table.
struct OrgCompletionRow {
    std::string_view label;
    std::string_view insert_text;  // the label, then a line break or a blank
    std::uint32_t rank;
};

enum class OrgCompletionContext : std::uint8_t { Drawer, Keyword, Language };

// The rows offered in a context, in table order (3 drawers, 30 keywords, 22 languages).
const std::vector<OrgCompletionRow>& completion_rows(OrgCompletionContext context);

class OrgCompletionProvider final : public input::CompletionProvider {
public:
    // The items for the line prefix before `offset`, sorted by sort text.
    static std::vector<lsp::CompletionItem> items_at(const platform::Rope& text, std::size_t offset);

    input::ProviderTask<lsp::CompletionResponse> completions(const platform::Rope& text, std::size_t offset,
                                                             const lsp::CompletionContext& context,
                                                             platform::Window& window, platform::App& cx) override;
    // One of " # + : _", or a non-empty run of letters and digits.
    bool is_completion_trigger(std::size_t offset, std::string_view typed, platform::App& cx) override;
};

}  // namespace org_editor
