#pragma once
// The kit's keyboard-driven list: `ListState` owns a `ListDelegate`, shows its
// rows in a virtual list (optionally in sections, with a vertical scrollbar
// and a search field above), keeps the selected row, moves it with
// `ui::SelectUp` / `ui::SelectDown` (wrapping), confirms it with `ui::Confirm`
// or a click and tells its owner through `ListEvent`. `ui::Cancel` clears the
// selection and still goes on to outer handlers. Key context "List".
//
// Every row has the size of one measured row, so a frame lays out one row to
// size them all and builds only the rows in view; the flattened rows are
// rebuilt only when a section's count or the measured size changes.
//
// `List` places a state with its own style and options. UI thread only.

#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "base/input/state.hpp"
#include "base/scroll_handles.hpp"
#include "component/list/cache.hpp"
#include "component/list/delegate.hpp"
#include "component/size.hpp"
#include "platform/context.hpp"
#include "platform/div.hpp"
#include "platform/subscription.hpp"
#include "platform/task.hpp"

namespace component {

struct ListOptions {
    std::optional<platform::Length> padding_top, padding_right, padding_bottom, padding_left;
    ComponentSize size = ComponentSize::Medium();
    std::optional<platform::Length> max_height;
    std::optional<std::string> search_placeholder;
    bool scrollbar_visible = true;
};

struct ListEvent {
    enum class Kind { Select, Confirm, Cancel };
    Kind kind = Kind::Select;
    base::IndexPath index;  // Select and Confirm
    static ListEvent Select(base::IndexPath ix) { return {Kind::Select, ix}; }
    static ListEvent Confirm(base::IndexPath ix) { return {Kind::Confirm, ix}; }
    static ListEvent Cancel() { return {Kind::Cancel, {}}; }
    bool operator==(const ListEvent&) const = default;
};

class ListState {
public:
    using Cx = platform::Context<ListState>;
    using QueryInput = input::InputBaseState<input::InputMode>;

    // Build inside `App::new_entity`.
    static ListState make(std::unique_ptr<ListDelegate> delegate, platform::Window& window, Cx& cx);

    ListState(ListState&&) noexcept = default;
    ListState& operator=(ListState&&) noexcept = default;

    ListDelegate& delegate() { return *delegate_; }
    const ListDelegate& delegate() const { return *delegate_; }
    const std::optional<base::IndexPath>& selected_index() const { return selected_index_; }
    const platform::Entity<QueryInput>& query_input() const { return query_input_; }
    const RowsCache& rows_cache() const { return rows_cache_; }
    const platform::FocusHandle& focus_handle() const { return focus_handle_; }
    const ListOptions& options() const { return options_; }
    const std::optional<std::string>& last_query() const { return last_query_; }

    ListState& searchable(bool on) { searchable_ = on; return *this; }
    ListState& selectable(bool on) { selectable_ = on; return *this; }
    ListState& reset_on_cancel(bool on) { reset_on_cancel_ = on; return *this; }
    void set_options(ListOptions options) { options_ = std::move(options); }

    void set_selected_index(std::optional<base::IndexPath> ix, platform::Window& window, Cx& cx);
    void scroll_to_selected_item(Cx& cx);
    void set_item_to_measure_index(base::IndexPath ix, Cx& cx);

    void on_action_select_next(platform::Window& window, Cx& cx);
    void on_action_select_prev(platform::Window& window, Cx& cx);
    void on_action_confirm(bool secondary, platform::Window& window, Cx& cx);
    void on_action_cancel(platform::Window& window, Cx& cx);
    void on_query_input_event(const input::InputEvent& event, Cx& cx);
    void start_search(std::string query, platform::Window& window, Cx& cx);

    platform::AnyElement render(platform::Window& window, Cx& cx);

private:
    ListState() = default;
    platform::AnyElement render_list_item(base::IndexPath ix, platform::Window& window, Cx& cx);
    platform::Size measure_item(platform::Window& window, Cx& cx);

    std::unique_ptr<ListDelegate> delegate_;
    std::optional<base::IndexPath> selected_index_;
    ListOptions options_;
    platform::Entity<QueryInput> query_input_;
    platform::Subscription query_subscription_;
    platform::FocusHandle focus_handle_;
    std::optional<std::string> last_query_;
    platform::Task<void> search_task_;
    platform::Task<void> finish_task_;
    platform::Task<void> loading_task_;
    std::optional<std::pair<base::IndexPath, virtual_list::ScrollStrategy>> deferred_scroll_;
    virtual_list::VirtualListScrollHandle scroll_handle_;
    RowsCache rows_cache_;
    base::IndexPath item_to_measure_index_;
    platform::WindowId window_id_ = 0;
    bool searchable_ = false;
    bool selectable_ = true;
    bool reset_on_cancel_ = true;
};

// The element that places a list with its own style: its padding and maximum
// height become the list's options, the rest styles the "list" container.
class List {
public:
    explicit List(platform::Entity<ListState> state) : state_(std::move(state)) {}

    List style(const std::function<void(platform::StyleRefinement&)>& f) && {
        f(style_);
        return std::move(*this);
    }
    List options(ListOptions o) && { options_ = std::move(o); return std::move(*this); }

    platform::AnyElement render(platform::Window& window, platform::App& app) &&;
    platform::AnyElement into_element() && { return platform::component(std::move(*this)); }

private:
    platform::Entity<ListState> state_;
    platform::StyleRefinement style_;
    ListOptions options_;
};

}  // namespace component
