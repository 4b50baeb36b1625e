#pragma once
// The completion popup of a code editor: the items the completion provider
// offered, drawn just below the cursor, with the selected item's
// documentation beside the list (below it near the window's right edge).
//
// The editor state decides when completion is open and what the items and the
// typed word are; the overlay host mirrors that here (`sync`). The menu draws,
// moves through the rows with the keys the editor hands it, applies the chosen
// item to the editor, and closes itself by telling the editor state through a
// foreground task. It holds the editor weakly. UI thread only.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/input/state.hpp"
#include "component/input/text_input_state.hpp"
#include "component/input/popovers/menu_delegate.hpp"
#include "component/list/list.hpp"
#include "platform/action.hpp"
#include "platform/context.hpp"
#include "platform/subscription.hpp"
#include "platform/text.hpp"

namespace component {

class CompletionMenu;

using SharedCompletionItem = std::shared_ptr<const lsp::CompletionItem>;

// One row: the label with its matched prefix coloured, then the detail.
struct CompletionMenuItem {
    SharedCompletionItem item;
    std::size_t ix = 0;
    std::shared_ptr<const std::string> query;
    bool selected = false;
    std::vector<platform::AnyElement> children;
    // The shaped label and detail kept between frames; none: shaped anew.
    std::shared_ptr<platform::TextLayoutCache> label_layout, detail_layout;

    // How many leading bytes of the label are coloured: the filter text's
    // length when the item has one, else the query's, at most the label's,
    // never ending inside a character.
    static std::size_t highlight_length(const lsp::CompletionItem& item, std::string_view query);

    platform::AnyElement render(platform::Window& window, platform::App& app) &&;
    platform::AnyElement into_element() && { return platform::component(std::move(*this)); }
};

class ContextMenuDelegate final : public SharedItemsDelegate<lsp::CompletionItem, CompletionMenu> {
public:
    using SharedItemsDelegate::SharedItemsDelegate;

    void set_query(std::shared_ptr<const std::string> query) { query_ = std::move(query); }
    void set_items(std::vector<lsp::CompletionItem> items);
    // The row, or none past the end.
    std::optional<CompletionMenuItem> row(std::size_t ix) const;
    std::optional<platform::AnyElement> render_item(base::IndexPath ix, bool selected, platform::Window& window,
                                                    platform::App& app) override;

private:
    struct RowLayouts {
        std::shared_ptr<platform::TextLayoutCache> label, detail;
    };

    std::shared_ptr<const std::string> query_ = std::make_shared<const std::string>();
    // By row: the rows in view are shaped once, not on every frame. An entry
    // left from other items only misses (the cache checks what it shaped).
    std::unordered_map<std::size_t, RowLayouts> layouts_;
};

class CompletionMenu {
public:
    using Cx = platform::Context<CompletionMenu>;

    static platform::Entity<CompletionMenu> create(const platform::Entity<EditorState>& editor,
                                                   platform::Window& window, platform::App& app);

    // The row that sizes every row: the longest by label and detail, the
    // later of equals; 0 without items.
    static std::size_t row_to_measure(const std::vector<lsp::CompletionItem>& items);
    // The start is kept from the first update after opening.
    void update_query(std::size_t start, std::string query);
    void show(std::vector<lsp::CompletionItem> items, platform::Window& window, Cx& cx);
    void hide(Cx& cx);
    void select_item(const lsp::CompletionItem& item, platform::Window& window, Cx& cx);
    // The keys the editor hands over while the menu is open, with the editor's
    // cursor and typed word as they are now; false: not taken. Return after a
    // word typed in full (letter case aside) closes the menu and is not taken.
    bool handle_action(const platform::Action& action, const input::MenuKeyContext& editor,
                       platform::Window& window, Cx& cx);
    // The overlay host's step when the editor's completion changed.
    void sync(bool open, std::vector<lsp::CompletionItem> items, std::optional<std::size_t> start,
              std::string query, std::size_t cursor, platform::Window& window, Cx& cx);

    bool is_open() const { return open_; }
    const std::optional<std::size_t>& start() const { return start_; }
    const std::string& query() const { return *query_; }
    std::size_t cursor() const { return cursor_; }
    const platform::Entity<ListState>& list() const { return list_; }
    const ContextMenuDelegate& delegate(const platform::App& app) const;

    platform::AnyElement render(platform::Window& window, Cx& cx);

private:
    CompletionMenu() = default;

    std::optional<std::size_t> start_;
    std::vector<platform::Subscription> subscriptions_;
    std::shared_ptr<const std::string> query_ = std::make_shared<const std::string>();
    platform::WeakEntity<EditorState> editor_;
    platform::Entity<ListState> list_;
    std::size_t cursor_ = 0;
    // The row of `row_to_measure` among the items shown.
    std::size_t measured_row_ = 0;
    bool open_ = false;
};

}  // namespace component
