/*
 * Checks the adapter that keeps an input's syntax tree and folds up to date. Small texts are
 * parsed inside `update`; texts over the size limit, or those that use up the time budget, go to a
 * scheduler as delayed background work followed by a foreground step that installs the result. The
 * fake scheduler runs that work inline on a clock moved by hand, so delays and superseded jobs are
 * tested without threads or waiting. A job is cancelled by destroying its handle. The last tests
 * check fold extraction as a plain function on a parsed tree.
 */
#include "component/highlighter/input_adapter.hpp"

#include "highlight_test_support.hpp"

#include <gtest/gtest.h>

#include <map>

namespace input_adapter_test {

namespace {

using component::FoldRange;
using component::TreeSitterInputHighlighter;
using highlight_test::capture_at;
using highlight_test::NameResolver;
using platform::Rope;
using namespace std::chrono_literals;

// A scheduler on a fake clock: background work runs inline when its delay is due.
class FakeScheduler : public component::HighlightScheduler {
public:
    // `background_done` keeps a job whose foreground part was held back from parsing a second time
    // when it is delivered later.
    struct Job {
        std::chrono::milliseconds due;
        std::function<void()> background, foreground;
        bool background_done = false;
    };
    // Destroying the handle removes the job, whether it is still waiting or has parsed and not
    // been delivered. For a job that has finished, the erase finds nothing and does no harm. The
    // owner is a plain pointer, so the scheduler must outlive its handles.
    class FakeHandle : public Handle {
    public:
        FakeHandle(FakeScheduler* owner, int id) : owner_(owner), id_(id) {}
        ~FakeHandle() override { owner_->jobs_.erase(id_); }

    private:
        FakeScheduler* owner_;
        int id_;
    };

    std::unique_ptr<Handle> schedule(std::chrono::milliseconds delay, std::function<void()> background,
                                     std::function<void()> foreground) override {
        // Numbers are not reused, so a late handle of an old job cannot remove a newer one.
        int id = next_id_++;
        jobs_[id] = {now_ + delay, std::move(background), std::move(foreground)};
        ++scheduled;
        return std::make_unique<FakeHandle>(this, id);
    }

    // Moves the clock; due jobs run their background work, and their foreground
    // part too unless `hold_foreground`.
    void advance(std::chrono::milliseconds by, bool hold_foreground = false) {
        now_ += by;
        for (auto it = jobs_.begin(); it != jobs_.end();) {
            // The iterator moves on before the job is handled, because the job may be erased
            // below; erasing from a map leaves the iterators to other entries valid.
            auto current = it++;
            Job& job = current->second;
            // A job whose time is exactly now runs: due at 150 ms, it waits at 149 and goes at
            // 150.
            if (job.due > now_) continue;
            if (!job.background_done) {
                job.background();
                job.background_done = true;
                ++backgrounds_run;
            }
            if (!hold_foreground) {
                // The function is moved out and the job erased before the call, so the callback
                // may drop its own handle or schedule new work without touching an entry that is
                // in use.
                auto foreground = std::move(job.foreground);
                jobs_.erase(current);
                foreground();
            }
        }
    }
    // Moves no time: it runs the foreground parts held back earlier, if their jobs were not
    // cancelled in the meantime.
    void deliver() { advance(0ms); }
    std::size_t waiting() const { return jobs_.size(); }

    int scheduled = 0;
    int backgrounds_run = 0;

private:
    std::chrono::milliseconds now_{0};
    int next_id_ = 0;
    std::map<int, Job> jobs_;
};

component::InputHighlighterOptions generous() {
    component::InputHighlighterOptions options;
    options.sync_parse_budget = std::nullopt;  // no clock in the way of the rule under test
    return options;
}

std::string rust_lines(std::size_t bytes) {
    std::string text;
    while (text.size() < bytes) text += "fn f() { let x = 1; }\n";
    // The loop overshoots and this cuts the text to exactly `bytes`, which the size limit test
    // needs. The last line may end in the middle of a statement.
    text.resize(bytes, ' ');
    return text;
}

TEST(InputAdapter, FactoryRefusesTextAndUnknown) {
    auto factory = component::input_highlighter_factory(std::make_shared<FakeScheduler>());
    EXPECT_EQ(factory("text"), nullptr);
    EXPECT_EQ(factory("plaintext"), nullptr);
    EXPECT_EQ(factory("no-such"), nullptr);
    auto rust = factory("rs");
    ASSERT_NE(rust, nullptr);
    // The adapter reports the registered name and not the alias it was asked for.
    EXPECT_EQ(rust->language(), "rust");
}

// 262,144 bytes are still parsed within the call and one byte more is not. With no time budget
// set, the size alone decides.
TEST(InputAdapter, SyncLimitIsInclusive) {
    auto scheduler = std::make_shared<FakeScheduler>();
    auto at_limit = TreeSitterInputHighlighter::create("rust", scheduler, generous());
    at_limit->update(std::nullopt, Rope(rust_lines(262'144)), true, {});
    EXPECT_FALSE(at_limit->has_pending_parse());
    EXPECT_TRUE(at_limit->highlighter().tree());

    auto over = TreeSitterInputHighlighter::create("rust", scheduler, generous());
    over->update(std::nullopt, Rope(rust_lines(262'145)), true, {});
    EXPECT_TRUE(over->has_pending_parse());
    EXPECT_FALSE(over->highlighter().tree());
}

// Every edit starts the delay of 150 ms again. The updates come at 0, 50 and 100 ms, so the parse
// is due at 250: nothing runs at 249, and a single parse covers all three changes one millisecond
// later.
TEST(InputAdapter, LongTextParsesOnceAfterDebounce) {
    auto scheduler = std::make_shared<FakeScheduler>();
    auto adapter = TreeSitterInputHighlighter::create("rust", scheduler, generous());
    Rope rope(rust_lines(300'000));
    std::vector<std::vector<FoldRange>> delivered;
    auto sink = [&](std::vector<FoldRange> folds) { delivered.push_back(std::move(folds)); };
    adapter->update(std::nullopt, rope, true, sink);
    for (int i = 0; i < 2; ++i) {
        scheduler->advance(50ms);
        auto edit = highlight_test::replace(rope, 0, 0, " ");
        adapter->update(edit, rope, true, sink);
    }
    scheduler->advance(149ms);
    EXPECT_EQ(scheduler->backgrounds_run, 0);
    scheduler->advance(1ms);
    EXPECT_EQ(scheduler->backgrounds_run, 1);
    EXPECT_EQ(delivered.size(), 1u);
    EXPECT_TRUE(adapter->highlighter().tree());
    EXPECT_FALSE(adapter->highlighter().stale());
    // The two edits moved the first `fn` by two bytes, so a tree of an earlier text would not line
    // up with the text checked here.
    NameResolver resolver;
    EXPECT_EQ(capture_at(adapter->highlighter(), resolver, rope.to_string(), "fn"), "keyword");
}

TEST(InputAdapter, SmallTextCancelsPendingParse) {
    auto scheduler = std::make_shared<FakeScheduler>();
    auto adapter = TreeSitterInputHighlighter::create("rust", scheduler, generous());
    adapter->update(std::nullopt, Rope(rust_lines(300'000)), false, {});
    ASSERT_TRUE(adapter->has_pending_parse());
    adapter->update(std::nullopt, Rope("fn a() {}"), false, {});
    EXPECT_FALSE(adapter->has_pending_parse());
    // The job is gone from the scheduler, not merely ignored when it finishes.
    EXPECT_EQ(scheduler->waiting(), 0u);
}

// The first parse ends at 150 ms with its result held back, and the edit replaces it with a job
// due at 300. Delivering at 150 therefore brings nothing, neither folds nor a tree; only the
// second parse, of the current text, counts.
TEST(InputAdapter, EditDuringBackgroundParseDiscardsItsResult) {
    auto scheduler = std::make_shared<FakeScheduler>();
    auto adapter = TreeSitterInputHighlighter::create("rust", scheduler, generous());
    Rope rope(rust_lines(300'000));
    int deliveries = 0;
    auto sink = [&](std::vector<FoldRange>) { ++deliveries; };
    adapter->update(std::nullopt, rope, false, sink);
    scheduler->advance(150ms, /*hold_foreground=*/true);  // the parse ran, its result waits
    auto edit = highlight_test::replace(rope, 0, 0, "// x\n");
    adapter->update(edit, rope, false, sink);  // supersedes it
    scheduler->deliver();
    EXPECT_EQ(deliveries, 0);
    EXPECT_FALSE(adapter->highlighter().tree());
    scheduler->advance(150ms);
    EXPECT_EQ(deliveries, 1);
    EXPECT_TRUE(adapter->highlighter().tree());
}

TEST(InputAdapter, IdenticalUpdateKeepsPendingParse) {
    auto scheduler = std::make_shared<FakeScheduler>();
    auto adapter = TreeSitterInputHighlighter::create("rust", scheduler, generous());
    Rope rope(rust_lines(300'000));
    adapter->update(std::nullopt, rope, false, {});
    scheduler->advance(100ms);
    adapter->update(std::nullopt, rope, false, {});  // same text again (a repaint, a cursor move)
    // Neither an edit nor another text came with the second update, so the first job stays. Had it
    // been replaced at 100 ms, the parse would be due at 250 and not at 150.
    EXPECT_EQ(scheduler->scheduled, 1);
    scheduler->advance(50ms);  // still due at 150 ms from the change, not postponed
    EXPECT_EQ(scheduler->backgrounds_run, 1);
    EXPECT_TRUE(adapter->highlighter().tree());
}

TEST(InputAdapter, SpentBudgetGoesToBackground) {
    auto scheduler = std::make_shared<FakeScheduler>();
    component::InputHighlighterOptions options;
    // A budget of zero is spent at once. The text is only about 8,400 bytes, far below the size
    // limit, so nothing but the budget can send it to the background.
    options.sync_parse_budget = 0ns;
    auto adapter = TreeSitterInputHighlighter::create("markdown", scheduler, options);
    std::string md;
    for (int i = 0; i < 200; ++i) md += "Some *text* here.\n\n```rust\nfn a() {}\n```\n\n";
    adapter->update(std::nullopt, Rope(md), false, {});
    EXPECT_TRUE(adapter->has_pending_parse());
    scheduler->advance(150ms);
    EXPECT_FALSE(adapter->highlighter().stale());
    // Each of the 200 fences asks for a layer of its own, so more than 100 layers show that the
    // background run also finished the injections.
    EXPECT_GT(adapter->highlighter().injection_layers().size(), 100u);
}

TEST(InputAdapter, DeliveredFoldsAreClampedToCurrentText) {
    auto scheduler = std::make_shared<FakeScheduler>();
    auto adapter = TreeSitterInputHighlighter::create("rust", scheduler, generous());
    std::string code = "fn a() {\n    1;\n    2;\n}\n";
    std::string text = code;
    while (text.size() <= 262'144) text += code;
    std::vector<FoldRange> delivered;
    adapter->update(std::nullopt, Rope(text), true, [&](std::vector<FoldRange> f) { delivered = std::move(f); });
    scheduler->advance(150ms, true);
    // The text shrank to a few lines while the parse ran.
    Rope small("fn b() {\n    1;\n    2;\n}\n");
    adapter->update(std::nullopt, small, true, {});
    ASSERT_FALSE(adapter->has_pending_parse());
    scheduler->deliver();  // already superseded: nothing is delivered
    EXPECT_TRUE(delivered.empty());
    // The text has four lines, so {1, 9} is cut to {1, 4}. {5, 9} starts beyond the text and {2,
    // 3} is too short to hide anything, so both are dropped.
    auto clamped = component::clamp_fold_ranges({{0, 3}, {1, 9}, {5, 9}, {2, 3}}, small);
    EXPECT_EQ(clamped, (std::vector<FoldRange>{{0, 3}, {1, 4}}));
    // Without a final line feed the last line is folded in too.
    Rope open_end("* A\na1\n* B\nb1\nb3");
    EXPECT_EQ(component::clamp_fold_ranges({{0, 2}, {2, 5}, {2, 9}}, open_end), (std::vector<FoldRange>{{0, 2}, {2, 5}, {2, 5}}));
    EXPECT_EQ(component::clamp_fold_ranges({{0, 2}}, Rope("* A\nb")), (std::vector<FoldRange>{{0, 2}}));
}

// Without a type list every node of at least three rows may fold; with one, only nodes of the
// named types do, and an empty list names none. Of nodes starting on the same line one fold is
// kept, as for a function and its body. In the typed case the node ends on row 2 past column 0,
// which makes the end 3, where the untyped case gives 2.
TEST(FoldRanges, ExtractionTable) {
    struct Case {
        const char* name;
        std::string code;
        std::optional<std::vector<std::string>> types;
        std::vector<FoldRange> expected;
    };
    const std::vector<Case> cases = {
        {"two rows do not fold", "fn a() {\n}\n", std::nullopt, {}},
        {"three rows fold", "fn a() {\n    1;\n}\n", std::nullopt, {{0, 2}}},
        {"outermost of one start line", "fn a() {\n    1;\n    2;\n}\n", std::nullopt, {{0, 3}}},
        {"typed: end column adds a line", "fn a() {\n    1;\n}", std::vector<std::string>{"function_item"}, {{0, 3}}},
        {"untyped: end row as is", "fn a() {\n    1;\n}", std::nullopt, {{0, 2}}},
        {"empty type list folds nothing", "fn a() {\n    1;\n}\n", std::vector<std::string>{}, {}},
        {"type filter keeps children", "fn a() {\n    {\n        1;\n    }\n}\n",
         std::vector<std::string>{"block"}, {{0, 5}, {1, 4}}},
    };
    for (const auto& c : cases) {
        auto h = highlight_test::highlighted("rust", c.code);
        // Stops here because the next line dereferences the tree.
        ASSERT_TRUE(h.tree()) << c.name;
        EXPECT_EQ(component::extract_fold_ranges_in_range(*h.tree(), 0, SIZE_MAX, c.types), c.expected) << c.name;
    }
}

TEST(FoldRanges, ForEditIncludesTouchingNodes) {
    std::string code = "fn a() {\n    1;\n}\nfn b() {\n    2;\n}\n";
    auto h = highlight_test::highlighted("rust", code);
    std::size_t second = code.find("fn b");
    // A range ending exactly where the second function starts touches it.
    auto folds = component::extract_fold_ranges_in_range(*h.tree(), second - 1, second, std::nullopt);
    EXPECT_EQ(folds, (std::vector<FoldRange>{{0, 2}, {3, 5}}));
    auto only_second = component::extract_fold_ranges_in_range(*h.tree(), second + 1, second + 2, std::nullopt);
    EXPECT_EQ(only_second, (std::vector<FoldRange>{{3, 5}}));
}

}  // namespace

}  // namespace input_adapter_test
