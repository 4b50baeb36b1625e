#pragma once
// The completion menu's state and the pure steps of a completion: where the
// query starts, what an answer does to the menu, and what a chosen item edits.
// The start is forgotten whenever a completion ends (menu closed, item
// inserted, an answer without items), so typing earlier in the file later
// still starts a fresh completion.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/input/editor/lsp_types.hpp"
#include "base/input/input_core.hpp"

namespace input {

struct CompletionState {
    std::optional<std::size_t> completion_start;
    std::string completion_query;
    std::vector<lsp::CompletionItem> completion_items;
    bool completion_open = false;
    std::uint64_t completion_revision = 0;

    // A trigger whose replaced range ended at `range_end` (before the typed text), cursor at `cursor`: the query to
    // ask for (from the start, trimmed), or none when the cursor lies before the start.
    std::optional<std::string> begin_request(const InputCore& core, std::size_t range_end, std::size_t cursor);
    // An answer arrived; an answer with no items (or a failure) ends the completion.
    void apply_answer(std::vector<lsp::CompletionItem> items);
    // The menu was dismissed. True when it was open (the editor repaints).
    bool dismiss();
    // A chosen item was inserted: the completion is over.
    void item_inserted();
};

// The range and text that inserting `item` replaces; the pop-over passes the
// range from its completion start to the cursor as [start, end).
struct CompletionEdit {
    ByteRange range;
    std::string text;
};
CompletionEdit completion_edit(const Rope& text, const lsp::CompletionItem& item, std::size_t start, std::size_t end);

}  // namespace input
