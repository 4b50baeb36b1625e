/*
 * Tests the delayed scheduler on a test clock, first alone and then driving the tree-sitter
 * highlighter. Time moves only through advance_clock, so each test can stop 1 ms before the 150 ms
 * delay ends or go past it. Ownership is the other theme: dropping a handle, or the adapter that
 * has a parse waiting, must cancel the work.
 */
#include "component/highlighter/app_scheduler.hpp"

#include "highlight_test_support.hpp"

#include "platform/test_app.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace app_scheduler_test {

namespace {

using component::FoldRange;
using component::TreeSitterInputHighlighter;
using platform::Rope;
using namespace std::chrono_literals;

// Repeats a whole 26-byte function, so the text stays valid Rust and may run up to 25 bytes over
// the request: 300'000 gives 11'539 copies, 300'014 bytes.
std::string long_rust(std::size_t bytes) {
    std::string text;
    while (text.size() < bytes) text += "fn f() {\n    let x = 1;\n}\n";
    return text;
}

// Even without a budget the long texts below are parsed on the delayed path, as the missing tree
// at 149 ms shows.
component::InputHighlighterOptions unbounded() {
    component::InputHighlighterOptions options;
    options.sync_parse_budget = std::nullopt;
    return options;
}

TEST(AppHighlightScheduler, RunsWorkThenResultAfterDelay) {
    platform::TestApp t;
    component::AppHighlightScheduler scheduler(t.app);
    std::vector<std::string> log;
    // The handle has to stay in scope: the next test shows that resetting it cancels both
    // callbacks.
    auto handle = scheduler.schedule(150ms, [&] { log.push_back("work"); }, [&] { log.push_back("apply"); });
    t.run_until_parked();
    t.advance_clock(149ms);
    EXPECT_TRUE(log.empty());
    t.advance_clock(1ms);
    EXPECT_EQ(log, (std::vector<std::string>{"work", "apply"}));
}

TEST(AppHighlightScheduler, DroppedHandleRunsNothing) {
    platform::TestApp t;
    component::AppHighlightScheduler scheduler(t.app);
    int runs = 0;
    auto handle = scheduler.schedule(150ms, [&] { ++runs; }, [&] { ++runs; });
    t.advance_clock(100ms);
    handle.reset();
    // The clock reaches 200 ms, well past the 150 ms at which the work would have run.
    t.advance_clock(100ms);
    EXPECT_EQ(runs, 0);
}

TEST(AppHighlightScheduler, AdapterReparsesOnceAfterLastEdit) {
    platform::TestApp t;
    auto scheduler = std::make_shared<component::AppHighlightScheduler>(t.app);
    auto adapter = TreeSitterInputHighlighter::create("rust", scheduler, unbounded());
    Rope rope(long_rust(300'000));
    int deliveries = 0;
    std::vector<FoldRange> folds;
    auto sink = [&](std::vector<FoldRange> f) {
        ++deliveries;
        folds = std::move(f);
    };
    adapter->update(std::nullopt, rope, true, sink);
    // Updates land at 0, 100 and 200 ms, and each restarts the delay. The parse is therefore due
    // at 350 ms; without the restart a delivery would already show at 150 ms.
    for (int i = 0; i < 2; ++i) {
        t.advance_clock(100ms);
        auto edit = highlight_test::replace(rope, 0, 0, " ");
        adapter->update(edit, rope, true, sink);
    }
    t.advance_clock(149ms);
    EXPECT_EQ(deliveries, 0);
    EXPECT_FALSE(adapter->highlighter().tree());
    t.advance_clock(1ms);
    EXPECT_EQ(deliveries, 1);
    EXPECT_FALSE(adapter->has_pending_parse());
    ASSERT_TRUE(adapter->highlighter().tree());
    EXPECT_FALSE(adapter->highlighter().stale());
    // The inserted spaces only lengthen the first row, so the first function still folds from row
    // 0 to row 2.
    EXPECT_EQ(folds.front(), FoldRange::make(0, 2));
    highlight_test::NameResolver resolver;
    EXPECT_EQ(highlight_test::capture_at(adapter->highlighter(), resolver, rope.to_string(), "fn"), "keyword");
}

TEST(AppHighlightScheduler, DroppedAdapterCancelsItsParse) {
    platform::TestApp t;
    auto scheduler = std::make_shared<component::AppHighlightScheduler>(t.app);
    int deliveries = 0;
    {
        auto adapter = TreeSitterInputHighlighter::create("rust", scheduler, unbounded());
        adapter->update(std::nullopt, Rope(long_rust(300'000)), true, [&](std::vector<FoldRange>) { ++deliveries; });
        t.advance_clock(50ms);
    }
    t.advance_clock(200ms);
    EXPECT_EQ(deliveries, 0);
}

}  // namespace

}  // namespace app_scheduler_test
