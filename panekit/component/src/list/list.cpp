/*
 * Runs a searchable, sectioned list whose content comes from a delegate. Typing in the query field
 * starts a delegate search, while key actions and clicks move or confirm the selection, which is
 * kept both here and in the delegate. Each render measures one row, refreshes the flat row cache
 * from the delegate's counts, and only then carries out a pending scroll and builds the virtual
 * list. Keyboard steps use that same cache, so they move over the rows of the latest render. The
 * outer element hands its options to the state before showing it.
 */
#include "component/list/list.hpp"

#include <chrono>

#include "base/actions.hpp"
#include "base/scrollbar_element.hpp"
#include "base/virtual_list_element.hpp"
#include "component/i18n.hpp"
#include "component/icon.hpp"
#include "component/input/input.hpp"
#include "component/theme/theme.hpp"
#include "platform/unicode.hpp"

namespace component {

using platform::AnyElement;
using platform::App;
using platform::Window;

AnyElement ListDelegate::render_empty(Window&, App& app) {
    const Theme& theme = Theme::global(app);
    return AnyElement(platform::div().flex_row().size_full().items(platform::Align::center)
                          .justify(platform::Justify::center)
                          .child(Icon::build(IconName::Inbox)
                                     .size(ComponentSize::Custom(3 * 16))
                                     .style([] {
                                         platform::StyleRefinement s;
                                         s.width = s.height = platform::rems(3);
                                         return s;
                                     }())
                                     .color(theme.colors.muted_foreground.opacity(0.6f))
                                     .into_element()));
}

// The returned task is already done and has its result filled in, so a delegate without a search
// of its own leaves start_search nothing to wait for.
platform::Task<void> ListDelegate::perform_search(std::string_view, Window&, App&) {
    auto state = std::make_shared<platform::detail::TaskState<void>>();
    state->done = true;
    state->result.emplace();
    return platform::Task<void>(std::move(state));
}

ListState ListState::make(std::unique_ptr<ListDelegate> delegate, Window& window, Cx& cx) {
    ListState s;
    s.delegate_ = std::move(delegate);
    // Input events arrive without a window, so the id is kept and on_query_input_event looks the
    // window up again, giving up if it is gone.
    s.window_id_ = window.id();
    std::string placeholder = i18n::translate("List.search_placeholder");
    s.query_input_ = cx.app().new_entity<QueryInput>([&](QueryInput::Cx& icx) {
        return QueryInput::make(window, icx).with_placeholder(placeholder);
    });
    // The handler works on the ListState passed to it and must not capture s, a local that is
    // handed back by value.
    s.query_subscription_ = cx.template subscribe<input::InputEvent>(
        s.query_input_, [](ListState& self, const input::InputEvent& e, Cx& lcx) { self.on_query_input_event(e, lcx); });
    s.focus_handle_ = window.focus_handle();
    return s;
}

// Keeps the list's and the delegate's idea of the selection equal. It emits no event; callers that
// want Select or Confirm reported emit it themselves.
void ListState::set_selected_index(std::optional<base::IndexPath> ix, Window& window, Cx& cx) {
    selected_index_ = ix;
    delegate_->set_selected_index(ix, window, cx.app());
    cx.notify();
}

// Only records the wish to scroll. The path can be turned into a row position once render has
// brought the cache up to date, and a second request before then replaces the first.
void ListState::scroll_to_selected_item(Cx& cx) {
    if (!selected_index_) return;
    deferred_scroll_ = {*selected_index_, virtual_list::ScrollStrategy::Nearest};
    cx.notify();
}

void ListState::set_item_to_measure_index(base::IndexPath ix, Cx& cx) {
    item_to_measure_index_ = ix;
    cx.notify();
}

void ListState::on_action_select_next(Window& window, Cx& cx) {
    if (rows_cache_.entries()->empty()) return;
    // The step wraps from the last item to the first. The result is dropped when the list is not
    // selectable.
    base::IndexPath ix = rows_cache_.next(selected_index_);
    if (!selectable_) return;
    set_selected_index(ix, window, cx);
    scroll_to_selected_item(cx);
    // The event goes out after the selection is stored here and in the delegate, so both already
    // agree with the index it carries.
    cx.emit(ListEvent::Select(ix));
    cx.notify();
}

void ListState::on_action_select_prev(Window& window, Cx& cx) {
    if (rows_cache_.entries()->empty()) return;
    base::IndexPath ix = rows_cache_.prev(selected_index_);
    if (!selectable_) return;
    set_selected_index(ix, window, cx);
    scroll_to_selected_item(cx);
    cx.emit(ListEvent::Select(ix));
    cx.notify();
}

void ListState::on_action_confirm(bool secondary, Window& window, Cx& cx) {
    if (rows_cache_.entries()->empty() || !selected_index_) return;
    base::IndexPath ix = *selected_index_;
    // The delegate is told the index again right before confirm, which passes no index of its own;
    // confirm therefore acts on the row that the event below names.
    delegate_->set_selected_index(ix, window, cx.app());
    cx.notify();
    delegate_->confirm(secondary, window, cx.app());
    cx.emit(ListEvent::Confirm(ix));
    cx.notify();
}

void ListState::on_action_cancel(Window& window, Cx& cx) {
    // A popover around the list closes on the same key.
    cx.app().propagate();
    // Clearing the selection needs both flags, but the Cancel event is emitted in either case.
    if (reset_on_cancel_ && selectable_) {
        selected_index_.reset();
        delegate_->set_selected_index(std::nullopt, window, cx.app());
        cx.notify();
    }
    cx.emit(ListEvent::Cancel());
    cx.notify();
}

void ListState::on_query_input_event(const input::InputEvent& event, Cx& cx) {
    if (event.kind != input::InputEvent::Kind::Change) return;
    Window* window = cx.app().window(window_id_);
    if (!window) return;
    std::string query(platform::unicode::trim(query_input_.read(cx.app()).core().text.to_string()));
    // Comparing the trimmed text with the last finished query means that going from "ab" to "ab "
    // starts nothing. Before any search has finished last_query_ is unset, so even an empty query
    // goes through.
    if (last_query_ && *last_query_ == query) return;
    query_input_.update(cx.app(), [](QueryInput& q, QueryInput::Cx& qcx) { q.set_loading(true, qcx); });
    if (selectable_) {
        // The selection is reset before the search begins, judged by the rows of the latest
        // render: it goes to section 0, row 0, or is cleared when there were no rows.
        if (!rows_cache_.entries()->empty()) {
            set_selected_index(base::IndexPath{}, *window, cx);
            scroll_to_selected_item(cx);
        } else {
            set_selected_index(std::nullopt, *window, cx);
        }
    }
    start_search(std::move(query), *window, cx);
}

void ListState::start_search(std::string query, Window& window, Cx& cx) {
    // The delegate receives a view of this function's own string, which ends when the function
    // returns. A search that goes on working later has to take a copy.
    platform::Task<void> work = delegate_->perform_search(query, window, cx.app());
    // The callbacks below can outlive the list or its field. Weak handles let them do so without
    // keeping either alive, and an update on a vanished entity is simply ignored.
    auto weak = cx.weak_entity();
    auto input = query_input_.downgrade();
    // After the search: back to the top, remember the query, and 100 ms
    // later the field leaves its loading state.
    auto finish = [weak, input, query](App& app) {
        (void)weak.update(app, [&](ListState& s, Cx& lcx) {
            s.scroll_handle_.scroll_to_item(0, virtual_list::ScrollStrategy::Nearest);
            s.last_query_ = query;
            // The timer's task is kept in loading_task_ so that a newer search can drop it.
            // Otherwise the timer of the earlier search could end the loading state while the
            // newer one is still running.
            s.loading_task_ = lcx.app().spawn_after(std::chrono::milliseconds(100), [input](App& a) {
                (void)input.update(a, [](QueryInput& q, QueryInput::Cx& qcx) { q.set_loading(false, qcx); });
            });
        });
    };
    // Replacing the task cancels the previous search wherever it waits.
    loading_task_ = platform::Task<void>();
    search_task_ = std::move(work);
    // Both branches lead to the same finish. A search that is already done goes through spawn, and
    // the handle stays in finish_task_, where the next such search replaces it.
    if (search_task_.is_ready()) {
        finish_task_ = cx.app().spawn([finish](App& app) { finish(app); });
    } else {
        App* app = &cx.app();
        search_task_.on_ready([finish, app](const auto&) { finish(*app); });
    }
}

// One row stands for all: its size is given to every item in the cache, so items are expected to
// be equally tall. The row is really rendered and laid out within the viewport size, and without
// any usable item the size is empty.
platform::Size ListState::measure_item(Window& window, Cx& cx) {
    const App& app = cx.app();
    std::size_t sections = delegate_->sections_count(app);
    std::optional<base::IndexPath> ix;
    const base::IndexPath& want = item_to_measure_index_;
    // The section is checked first so that the delegate is never asked for the row count of a
    // section it lacks. With two sections, a wanted index in section 3 falls back to section 0,
    // row 0, provided that section has items.
    if (want.section < sections && want.row < delegate_->items_count(want.section, app)) ix = want;
    else if (sections > 0 && delegate_->items_count(0, app) > 0) ix = base::IndexPath{};
    if (!ix) return {};
    AnyElement row = render_list_item(*ix, window, cx);
    platform::LayoutId id = row.request_layout(window, cx.app());
    window.compute_layout(id, window.viewport_size(), {});
    return window.layout_bounds(id).size;
}

AnyElement ListState::render_list_item(base::IndexPath ix, Window& window, Cx& cx) {
    // Only section and row decide; any further part of the index path is left out of the
    // comparison.
    bool selected = selected_index_ && selected_index_->section == ix.section && selected_index_->row == ix.row;
    platform::AccessibilityInfo info;
    info.role = "list-item";
    if (selected) info.states.push_back("selected");
    info.position_in_set = ix.row + 1;
    info.set_size = rows_cache_.total_items();
    platform::Div row = platform::div()
                            .id(platform::ElementId("list-item-" + ix.to_string()))
                            .w(platform::percent(100))
                            .overflow_hidden()
                            .accessibility(std::move(info));
    // When the delegate gives no item, the row remains as an empty full-width element and still
    // takes clicks.
    if (auto item = delegate_->render_item(ix, selected, window, cx.app())) row = std::move(row).child(std::move(*item));
    if (selectable_) {
        auto weak = cx.weak_entity();
        row = std::move(row).on_click([weak, ix](const platform::ClickEvent& e, Window& w, App& app) {
            (void)weak.update(app, [&](ListState& s, Cx& lcx) {
                // The selection has to be set first, because on_action_confirm takes its row from
                // selected_index_. A click thus reports Confirm but no Select, and holding the
                // platform modifier makes it a secondary confirm.
                s.set_selected_index(ix, w, lcx);
                s.on_action_confirm(e.down.modifiers.platform, w, lcx);
            });
        });
    }
    return AnyElement(std::move(row));
}

AnyElement ListState::render(Window& window, Cx& cx) {
    App& app = cx.app();
    RowsCache::Measured measured;
    measured.item = measure_item(window, cx);
    std::vector<std::size_t> counts;
    std::size_t sections = delegate_->sections_count(app);
    counts.reserve(sections);
    for (std::size_t s = 0; s < sections; ++s) counts.push_back(delegate_->items_count(s, app));
    // This must come before the deferred scroll and the body, since both read positions, sizes and
    // totals from the cache.
    rows_cache_.prepare_if_needed(counts, measured);

    // The exchange empties the request, so it is served once. If the item no longer exists the
    // request is dropped, not retried on a later render.
    if (auto deferred = std::exchange(deferred_scroll_, std::nullopt)) {
        // position_of counts headers and footers as well, which is the numbering the virtual list
        // scrolls by.
        if (auto at = rows_cache_.position_of(deferred->first)) scroll_handle_.scroll_to_item(*at, deferred->second);
    }

    auto weak = cx.weak_entity();
    platform::Div root = platform::div()
                             .flex_col()
                             .key_context("List")
                             .id("list-state")
                             .track_focus(focus_handle_)
                             .size_full()
                             .overflow_hidden();

    bool query_empty = true;
    if (searchable_) {
        if (options_.search_placeholder) {
            std::string placeholder = *options_.search_placeholder;
            query_input_.update(app, [&](QueryInput& q, QueryInput::Cx&) { q.placeholder = placeholder; });
        }
        // This looks at the untrimmed text, so a query of spaces alone counts as filled and
        // render_initial is not asked for.
        query_empty = query_input_.read(app).core().text.empty();
        const Theme& theme = Theme::global(app);
        float pad = options_.size.kind == ComponentSize::Kind::Small ? 0.375f : 0.5f;
        root = std::move(root).child(
            platform::div()
                .style([&](platform::StyleRefinement& s) {
                    s.padding_left = s.padding_right = platform::rems(pad);
                    s.border_bottom = 1;
                    s.border_color = theme.colors.border;
                })
                .child(Input(query_input_)
                           .size(options_.size)
                           .prefix(Icon::build(IconName::Search).color(theme.colors.muted_foreground).into_element())
                           .appearance(false)
                           .cleanable(true)
                           .style([](platform::StyleRefinement& s) {
                               s.padding_top = s.padding_right = s.padding_bottom = s.padding_left = platform::px(0);
                           })
                           .into_element()));
    }

    // Adapts a function taking the state, action, window and context into an action handler. It
    // holds the list weakly, so an action that arrives after the list is gone does nothing.
    auto on = [weak](auto f) {
        return [weak, f](const auto& action, Window& w, App& a) {
            (void)weak.update(a, [&](ListState& s, Cx& lcx) { f(s, action, w, lcx); });
        };
    };
    root = std::move(root)
               .on_action<ui::Cancel>(on([](ListState& s, const ui::Cancel&, Window& w, Cx& c) { s.on_action_cancel(w, c); }))
               .on_action<ui::Confirm>(on([](ListState& s, const ui::Confirm& a, Window& w, Cx& c) {
                   s.on_action_confirm(a.secondary, w, c);
               }))
               .on_action<ui::SelectDown>(
                   on([](ListState& s, const ui::SelectDown&, Window& w, Cx& c) { s.on_action_select_next(w, c); }))
               .on_action<ui::SelectUp>(
                   on([](ListState& s, const ui::SelectUp&, Window& w, Cx& c) { s.on_action_select_prev(w, c); }));

    // The initial view takes the place of the whole body, scrollbar included. The root already
    // carries its action handlers here, so keys still reach the list.
    if (searchable_ && query_empty) {
        if (auto initial = delegate_->render_initial(window, app)) return AnyElement(std::move(root).child(std::move(*initial)));
    }

    platform::Div body = platform::div().flex_col().flex_grow(1).size_full().overflow_hidden();
    if (options_.max_height) {
        body = std::move(body).max_h(*options_.max_height);
        // In a box of no set height (a popup sized by its content) the rows
        // give the height, up to the maximum.
        if (options_.max_height->unit == platform::Length::Unit::px) {
            // Sums every entry's height and the vertical padding, then caps the sum. Five rows of
            // 30 with padding of 4 above and below make 158, which stands under a maximum of 300;
            // twenty such rows make 608 and are cut to 300.
            float content = 0;
            for (const auto& size : *rows_cache_.entries_sizes()) content += size.height;
            const float rem = window.rem_size();
            auto edge = [rem](const std::optional<platform::Length>& l) {
                // Pixels count as they are and rems are converted; an unset edge or one in another
                // unit adds nothing.
                return l && l->unit == platform::Length::Unit::px ? l->value
                       : l && l->unit == platform::Length::Unit::rem ? l->value * rem
                                                                      : 0.0f;
            };
            content += edge(options_.padding_top) + edge(options_.padding_bottom);
            // With no items there is no row height to go by, so the empty view gets the full
            // maximum.
            if (rows_cache_.total_items() == 0) content = options_.max_height->value;
            body = std::move(body).h(platform::px(std::min(content, options_.max_height->value)));
        }
    }
    if (rows_cache_.total_items() == 0) {
        body = std::move(body).child(delegate_->render_empty(window, app));
    } else {
        // The row builder holds this shared pointer, so its entries stay matched to the sizes
        // passed alongside even if the cache is rebuilt afterwards.
        auto entries = rows_cache_.entries();
        ListOptions opts = options_;
        body = std::move(body).child(
            virtual_list::virtual_list(cx.entity(), "virtual-list", virtual_list::Axis::Vertical,
                                       rows_cache_.entries_sizes(),
                                       [entries](ListState& s, virtual_list::IndexRange r, Window& w, Cx& c) {
                                           std::vector<AnyElement> out;
                                           out.reserve(r.end - r.start);
                                           for (std::size_t i = r.start; i < r.end; ++i) {
                                               platform::Div cell = platform::div();
                                               // An index past the entries, or a header or footer
                                               // the delegate leaves out, still yields an empty
                                               // cell. The result thus has exactly one element for
                                               // each index in the range.
                                               if (i < entries->size()) {
                                                   const RowEntry& e = (*entries)[i];
                                                   std::optional<AnyElement> child;
                                                   if (e.is_entry()) child = s.render_list_item(e.index, w, c);
                                                   else if (e.kind == RowEntry::Kind::SectionHeader)
                                                       child = s.delegate_->render_section_header(e.index.section, w, c.app());
                                                   else child = s.delegate_->render_section_footer(e.index.section, w, c.app());
                                                   if (child) cell = std::move(cell).child(std::move(*child));
                                               }
                                               out.push_back(AnyElement(std::move(cell)));
                                           }
                                           return out;
                                       })
                .track_scroll(scroll_handle_)
                .style([opts](platform::StyleRefinement& st) {
                    st.padding_top = opts.padding_top.value_or(platform::px(0));
                    st.padding_right = opts.padding_right.value_or(platform::px(0));
                    st.padding_bottom = opts.padding_bottom.value_or(platform::px(0));
                    st.padding_left = opts.padding_left.value_or(platform::px(0));
                    st.width = platform::percent(100);
                    st.height = platform::percent(100);
                }));
    }
    if (options_.scrollbar_visible) {
        body = std::move(body).child(
            scrollbar::Scrollbar(std::make_shared<virtual_list::VirtualListScrollHandle>(scroll_handle_))
                .id("list-scrollbar")
                .vertical());
    }
    return AnyElement(std::move(root).child(std::move(body)));
}

AnyElement List::render(Window&, App& app) && {
    ListOptions options = std::move(options_);
    // Padding and maximum height move from the outer style into the options, where they override
    // values set there, and shape the scrolling body. The exchange clears them from style_, so
    // that the outer box does not apply the same padding a second time.
    if (style_.padding_top) options.padding_top = std::exchange(style_.padding_top, std::nullopt);
    if (style_.padding_right) options.padding_right = std::exchange(style_.padding_right, std::nullopt);
    if (style_.padding_bottom) options.padding_bottom = std::exchange(style_.padding_bottom, std::nullopt);
    if (style_.padding_left) options.padding_left = std::exchange(style_.padding_left, std::nullopt);
    if (style_.max_height) options.max_height = std::exchange(style_.max_height, std::nullopt);
    state_.update(app, [&](ListState& s, ListState::Cx&) { s.set_options(std::move(options)); });
    platform::AccessibilityInfo info;
    info.role = "list";
    platform::StyleRefinement rest = style_;
    return AnyElement(platform::div()
                          .id("list")
                          .accessibility(std::move(info))
                          .size_full()
                          .style([&](platform::StyleRefinement& s) { s.refine(rest); })
                          .child(platform::view(state_)));
}

}  // namespace component
