// The keyboard-driven list over a delegate: selection moves, confirm and
// cancel, sections, the measured row and the search field.

#include "component/list/list.hpp"

#include <gtest/gtest.h>

#include "base/actions.hpp"
#include "input_test_support.hpp"

namespace list_test {

namespace {

using base::IndexPath;
using component::ListEvent;
using component::ListState;
using platform::AnyElement;
using platform::App;
using platform::Window;

// Rows of `counts[section]` items, 10 px high; with `varied`, row r is (r + 1) × 10 px.
struct RowsDelegate final : component::ListDelegate {
    // One number per section; a zero makes a section without rows.
    std::vector<std::size_t> counts{3};
    bool varied = false;
    // One entry per confirm, holding its `secondary` flag, so both the number and the kind of
    // confirms can be checked.
    std::vector<bool> confirmed;
    std::vector<std::string> searches;
    std::size_t sections_count(const App&) const override { return counts.size(); }
    std::size_t items_count(std::size_t section, const App&) const override { return counts[section]; }
    // The selected row gets another id, which lets a test see the selection in the painted frame
    // as well as in the state.
    std::optional<AnyElement> render_item(IndexPath ix, bool selected, Window&, App&) override {
        return AnyElement(platform::div()
                              .id(selected ? "selected-row" : "row")
                              .h(platform::px(varied ? 10.0f * static_cast<float>(ix.row + 1) : 10.0f))
                              .child(AnyElement(ix.to_string())));
    }
    void confirm(bool secondary, Window&, App&) override { confirmed.push_back(secondary); }
    // Records the query, then hands over to the base class, so the search itself behaves as it
    // does for a delegate without its own.
    platform::Task<void> perform_search(std::string_view query, Window& w, App& app) override {
        searches.emplace_back(query);
        return component::ListDelegate::perform_search(query, w, app);
    }
};

// A list with a recording delegate, shown in a window and focused, with its events collected in
// order. The subscription and the body both capture `this`, so the fixture must not move. `rows`
// is a plain pointer into the delegate and is valid as long as the list entity keeps it.
struct ListFixture {
    component_test::RootedWindow w;
    platform::Entity<ListState> list;
    std::vector<ListEvent> events;
    platform::Subscription subscription;
    int outer_cancels = 0;
    RowsDelegate* rows = nullptr;  // owned by the list

    explicit ListFixture(std::vector<std::size_t> counts = {3}, bool selectable = true, bool searchable = false) {
        list = w.t.app.new_entity<ListState>([&](ListState::Cx& cx) {
            auto delegate = std::make_unique<RowsDelegate>();
            delegate->counts = counts;
            // Taken before the delegate is moved into the list, as the unique pointer is empty
            // afterwards.
            rows = delegate.get();
            ListState s = ListState::make(std::move(delegate), *w.window, cx);
            s.selectable(selectable).searchable(searchable);
            return s;
        });
        subscription = w.t.app.subscribe<ListEvent>(list.id(), [this](const ListEvent& e, App&) {
            events.push_back(e);
            return true;
        });
        // The surrounding div handles the same cancel action, so `outer_cancels` counts the
        // cancels that the list lets through to its parents.
        w.show([this](Window&, App&) {
            return AnyElement(platform::div()
                                  .h(platform::px(300))
                                  .on_action<ui::Cancel>([this](const ui::Cancel&, Window&, App&) { ++outer_cancels; })
                                  .child(component::List(list).into_element()));
        });
        // Done after the first frame, so that the list is already in the tree when it takes the
        // focus and key presses reach it.
        list.read(w.t.app).focus_handle().focus(*w.window);
        w.t.run_until_parked();
    }
    RowsDelegate& delegate() { return *rows; }
    std::optional<IndexPath> selected() { return list.read(w.t.app).selected_index(); }
    // Takes one or more keystrokes separated by spaces, as in "down down down".
    void keys(const char* k) {
        w.window->simulate_keystrokes(k);
        w.t.run_until_parked();
    }
};

IndexPath at(std::uint64_t section, std::uint64_t row) { return IndexPath{section, row, 0}; }

TEST(List, ArrowsWrapAroundThreeRows) {
    ListFixture f;
    f.keys("down");
    EXPECT_EQ(f.selected(), at(0, 0));
    // Up from row 0 wraps to row 2, the last of three, and the next down wraps back to row 0. Each
    // of the moves emits its own Select event.
    f.keys("up");
    EXPECT_EQ(f.selected(), at(0, 2));
    f.keys("down");
    EXPECT_EQ(f.selected(), at(0, 0));
    EXPECT_EQ(f.events, (std::vector<ListEvent>{ListEvent::Select(at(0, 0)), ListEvent::Select(at(0, 2)),
                                                ListEvent::Select(at(0, 0))}));
    EXPECT_TRUE(f.w.has("selected-row"));

    ListFixture g;
    g.keys("up");  // nothing selected: up takes the last row
    EXPECT_EQ(g.selected(), at(0, 2));
    g.keys("enter");
    EXPECT_EQ(g.events.back(), ListEvent::Confirm(at(0, 2)));
}

TEST(List, WithoutRowsShowsTheEmptyViewAndIgnoresKeys) {
    ListFixture f({0});
    // The inbox icon has to be the only one painted within the list's bounds.
    EXPECT_EQ(f.w.icons_in(f.w.at("list")), std::vector<std::string>{"icons/inbox.svg"});
    f.keys("down");
    f.keys("up");
    f.keys("enter");
    EXPECT_EQ(f.selected(), std::nullopt);
    EXPECT_TRUE(f.events.empty());
}

// With 2, 0 and 1 rows, three downs visit (0, 0), (0, 1) and (2, 0). One more wraps to (0, 0), and
// up from there wraps back to (2, 0), so the empty section is skipped in both directions.
TEST(List, ASectionWithoutRowsIsPassedOver) {
    ListFixture f({2, 0, 1});
    const auto& entries = *f.list.read(f.w.t.app).rows_cache().entries();
    // The empty section adds neither header nor footer: 4 entries for the first section and 3 for
    // the last.
    EXPECT_EQ(entries.size(), 7u);  // header, 2 rows, footer; header, 1 row, footer
    f.keys("down down down");
    EXPECT_EQ(f.selected(), at(2, 0));
    f.keys("down");
    EXPECT_EQ(f.selected(), at(0, 0));
    f.keys("up");
    EXPECT_EQ(f.selected(), at(2, 0));
}

TEST(List, EveryRowTakesTheMeasuredRowsSize) {
    ListFixture f;
    f.delegate().varied = true;
    // Entry 0 is the section's header, so entry 1 is the first row.
    auto item_height = [&] { return f.list.read(f.w.t.app).rows_cache().entries_sizes()->at(1).height; };
    EXPECT_FLOAT_EQ(item_height(), 10);
    // Row 2 is (2 + 1) × 10 = 30 px high, and the first row is then given 30 as well, although it
    // would render itself at 10.
    f.list.update(f.w.t.app, [](ListState& s, ListState::Cx& cx) { s.set_item_to_measure_index(at(0, 2), cx); });
    f.w.t.run_until_parked();
    EXPECT_FLOAT_EQ(item_height(), 30);
    // An index past the rows measures the first row.
    f.list.update(f.w.t.app, [](ListState& s, ListState::Cx& cx) { s.set_item_to_measure_index(at(0, 7), cx); });
    f.w.t.run_until_parked();
    EXPECT_FLOAT_EQ(item_height(), 10);
}

TEST(List, ClicksSelectAndConfirm) {
    ListFixture f;
    platform::Point second = f.w.at(platform::ElementId("list-item-" + at(0, 1).to_string())).center();
    f.w.window->simulate_click(second);
    f.w.t.run_until_parked();
    EXPECT_EQ(f.selected(), at(0, 1));
    // The platform modifier turns a click into a secondary confirm, hence the `true` recorded
    // after the plain click's `false`.
    platform::Modifiers cmd;
    cmd.platform = true;
    f.w.window->simulate_click(f.w.at(platform::ElementId("list-item-" + at(0, 0).to_string())).center(), cmd);
    f.w.t.run_until_parked();
    EXPECT_EQ(f.delegate().confirmed, (std::vector<bool>{false, true}));
    EXPECT_EQ(f.events.back(), ListEvent::Confirm(at(0, 0)));
}

TEST(List, NotSelectableIgnoresArrowsAndClicks) {
    ListFixture f({3}, false);
    f.keys("down");
    f.w.window->simulate_click(f.w.at(platform::ElementId("list-item-" + at(0, 1).to_string())).center());
    f.w.t.run_until_parked();
    EXPECT_EQ(f.selected(), std::nullopt);
    EXPECT_TRUE(f.events.empty());
    // A click on a list that is not selectable does not confirm either, so the delegate hears
    // nothing.
    EXPECT_TRUE(f.delegate().confirmed.empty());
}

TEST(List, CancelClearsTheSelectionAndGoesOn) {
    ListFixture f;
    f.keys("down");
    f.keys("escape");
    EXPECT_EQ(f.selected(), std::nullopt);
    EXPECT_EQ(f.events.back(), ListEvent::Cancel());
    // The list handles escape but does not stop it: the surrounding div gets the action once as
    // well.
    EXPECT_EQ(f.outer_cancels, 1);
}

TEST(List, SearchRunsOncePerTrimmedQueryAndLoadsFor100ms) {
    using namespace std::chrono_literals;
    ListFixture f({3}, true, true);
    auto query = f.list.read(f.w.t.app).query_input();
    auto loading = [&] { return query.read(f.w.t.app).loading; };
    // Edits the query field's state directly and drains the work, which is enough for the search
    // to start; the test clock does not move here.
    auto type = [&](const char* text) {
        query.update(f.w.t.app, [&](ListState::QueryInput& q, ListState::QueryInput::Cx& cx) {
            q.edit(cx, [&](input::InputCore& c) { c.replace_text(text); });
        });
        f.w.t.run_until_parked();
    };
    type("abc");
    EXPECT_EQ(f.delegate().searches, std::vector<std::string>{"abc"});
    EXPECT_EQ(f.selected(), at(0, 0));
    EXPECT_EQ(f.list.read(f.w.t.app).last_query(), "abc");
    EXPECT_TRUE(loading());
    // At 99 ms the field still shows loading, and the one further millisecond completes the 100
    // and ends it.
    f.w.t.advance_clock(99ms);
    EXPECT_TRUE(loading());
    f.w.t.advance_clock(1ms);
    EXPECT_FALSE(loading());

    // Moves off the row that the search selected, so a repeated search would be seen putting the
    // selection back on the first row.
    f.keys("down");
    type("  abc ");  // the same query after trimming: nothing happens
    EXPECT_EQ(f.delegate().searches.size(), 1u);
    EXPECT_FALSE(loading());
    EXPECT_EQ(f.selected(), at(0, 1));
}

}  // namespace

}  // namespace list_test
