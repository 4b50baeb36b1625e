/*
 * Entry points for acting on a window's selection from outside the gesture: gathering its text,
 * switching scope, ending the drag and clearing. They work on the window's live state and have no
 * effect without one, except that a scope is stored for the state to come. Owner callbacks are
 * collected inside the state's update and run only after it.
 */
#include "base/text/selection/text_selection.hpp"

#include <algorithm>
#include <tuple>
#include <vector>

#include "base/text/selection/window_selection_state.hpp"
#include "base/text/selection/word_boundary.hpp"

namespace selection {

namespace {

// Empty text counts as white space, so an item without a copy handler adds no line.
bool only_white_space(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        auto d = platform::unicode::decode_at(text, i);
        auto kind = text_boundary::char_type(d.code_point);
        if (kind != text_boundary::CharType::Whitespace && kind != text_boundary::CharType::Newline) return false;
        // A decoded length of 0 would leave the index in place and loop forever, so it advances by
        // at least one byte.
        i += std::max<std::size_t>(d.length, 1);
    }
    return true;
}

}  // namespace

std::string TextSelection::selected_text(platform::Window& window) {
    auto state = WindowSelectionState::existing(window);
    if (!state) return {};
    platform::App& app = window.app();
    std::vector<std::tuple<std::uint64_t, std::uint64_t, CopyItem>> items;  // (order, id, item)
    (void)state->downgrade().update(app, [&](WindowSelectionState& s, WindowSelectionState::Cx&) {
        s.prune_dead_participants();
        for (const auto& [id, entry] : s.participants) {
            auto participant = entry.participant.upgrade();
            if (!participant) continue;
            const SelectableTextState& p = participant->read(app);
            // A participant with its own local selection is copied even when the window's range
            // gives it no snapshot.
            if (!p.snapshot() && !p.has_local_selection()) continue;
            std::uint64_t order = entry.registration->order;
            items.emplace_back(order, id, CopyItem{std::string(), order, p.copy_handler()});
        }
    });
    // Paint order first, then id to settle ties: (2,7), (1,9), (2,4) becomes (1,9), (2,4), (2,7).
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
    });
    // Copy handlers read their owners: only now, outside the state's update.
    std::string out;
    // Separators go only between kept items: "a", " ", "b" gives "a", a newline, "b".
    bool first = true;
    for (auto& [order, id, item] : items) {
        if (item.copy_handler) item.text = (*item.copy_handler)(app);
        if (only_white_space(item.text)) continue;
        if (!first) out += '\n';
        out += item.text;
        first = false;
    }
    return out;
}

void TextSelection::activate_scope(std::uint64_t scope, platform::Window& window) {
    platform::App& app = window.app();
    auto state = WindowSelectionState::existing(window);
    if (!state) {
        // acquire takes this value when it creates the window's state; a second call before then
        // overwrites the first.
        app.default_global<PendingTextSelectionScopes>().scopes[window.id()] = scope;
        return;
    }
    ClearHandlers handlers;
    (void)state->downgrade().update(app, [&](WindowSelectionState& s, WindowSelectionState::Cx& cx) {
        // Activating the current scope again must not lose the selection.
        if (s.scope == scope) return;
        handlers = s.clear_state(cx.app());
        s.scope = scope;
        s.publish_snapshots(cx.app());
    });
    dispatch_clear_handlers(std::move(handlers), app);
}

// Stops the gesture but keeps a range that has touched text, whereas clear drops the range and
// runs the clear handlers.
void TextSelection::end(platform::Window& window) {
    auto state = WindowSelectionState::existing(window);
    if (!state) return;
    (void)state->downgrade().update(window.app(),
                                    [&](WindowSelectionState& s, WindowSelectionState::Cx& cx) { s.end(cx.app()); });
}

void TextSelection::clear(platform::Window& window) {
    auto state = WindowSelectionState::existing(window);
    if (!state) return;
    ClearHandlers handlers;
    (void)state->downgrade().update(
        window.app(), [&](WindowSelectionState& s, WindowSelectionState::Cx& cx) { handlers = s.clear_state(cx.app()); });
    dispatch_clear_handlers(std::move(handlers), window.app());
}

}  // namespace selection
