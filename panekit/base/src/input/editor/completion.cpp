/*
 * Tracks one completion session, from the query sent to the list shown, and turns a chosen item
 * into a text edit, taking its own edit first, then its insert text, then its label.
 */
#include "base/input/editor/completion.hpp"

#include <algorithm>

#include "platform/unicode.hpp"

namespace input {

std::optional<std::string> CompletionState::begin_request(const InputCore& core, std::size_t range_end,
                                                          std::size_t cursor) {
    // The first request fixes the start and later ones reuse it, so the query grows as the cursor
    // moves on. A cursor before the start gives no request and leaves the state as it was.
    std::size_t start = completion_start.value_or(range_end);
    if (cursor < start) return std::nullopt;
    ByteRange clipped = core.range_from_utf16(core.range_to_utf16({start, cursor}));
    std::string query(platform::unicode::trim(core.text.slice_string(clipped.start, clipped.end)));
    completion_start = start;
    completion_query = query;
    return query;
}

void CompletionState::apply_answer(std::vector<lsp::CompletionItem> items) {
    if (items.empty()) {
        completion_open = false;
        completion_items.clear();
        // Forgetting the start lets the next request begin at its own range_end.
        completion_start.reset();
    } else {
        completion_items = std::move(items);
        completion_open = true;
    }
    ++completion_revision;
}

bool CompletionState::dismiss() {
    // The start is dropped even when no list is open; the result tells only whether one was
    // closed.
    completion_start.reset();
    if (!completion_open) return false;
    completion_open = false;
    return true;
}

void CompletionState::item_inserted() { completion_start.reset(); }

CompletionEdit completion_edit(const Rope& text, const lsp::CompletionItem& item, std::size_t start, std::size_t end) {
    // Clamping end first and start to it keeps both ordered and inside the text: 9 and 20 in a
    // text of length 7 both become 7.
    end = std::min(end, text.len());
    start = std::min(start, end);
    if (item.text_edit) {
        if (auto* plain = std::get_if<lsp::TextEdit>(&*item.text_edit)) {
            std::size_t a = position_to_offset(text, plain->range.start), b = position_to_offset(text, plain->range.end);
            return {{std::min(a, b), std::max(a, b)}, plain->new_text};
        }
        const auto& ir = std::get<lsp::InsertReplaceEdit>(*item.text_edit);
        std::size_t a = position_to_offset(text, ir.replace.start), b = position_to_offset(text, ir.replace.end);
        return {{std::min(a, b), std::max(a, b)}, ir.new_text};
    }
    if (item.insert_text) return {{end, end}, *item.insert_text};
    return {{start, end}, item.label};
}

}  // namespace input
