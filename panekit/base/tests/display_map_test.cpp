#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "base/input/editor/display_map.hpp"

namespace input {
namespace display_map_test {
namespace {

platform::Font mono() {
    platform::Font f;
    f.family = "Mono";
    return f;
}

// A text of `n` lines "l0".."l{n-1}", no soft wrap.
std::string numbered_lines(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        if (i) s += '\n';
        s += "l" + std::to_string(i);
    }
    return s;
}

struct Folds : ::testing::Test {
    Rope text{numbered_lines(20)};
    DisplayMap map{nullptr, mono(), 10};

    void SetUp() override { map.ensure_text_prepared(text); }

    std::vector<bool> visible_lines() {
        std::vector<bool> v;
        for (std::size_t line = 0; line < text.line_count(); ++line)
            v.push_back(map.buffer_line_to_display_row_range(line).has_value());
        return v;
    }
    std::vector<std::size_t> hidden() {
        std::vector<std::size_t> h;
        auto v = visible_lines();
        for (std::size_t i = 0; i < v.size(); ++i)
            if (!v[i]) h.push_back(i);
        return h;
    }
    void edit(ByteRange range, std::string inserted) {
        Rope old = text;
        text.replace(range.start, range.end, inserted);
        map.adjust_folds_for_edit(old, range, inserted);
        map.on_text_changed(text, range, inserted);
    }
};

using Lines = std::vector<std::size_t>;

TEST_F(Folds, HideTheLinesStrictlyBetweenStartAndEnd) {
    struct Case {
        std::vector<FoldRange> folds;
        Lines hidden;
    } cases[] = {
        {{{3, 7}}, {4, 5, 6}},
        {{{3, 4}}, {}},
        {{{3, 3}}, {}},
        {{{17, 19}}, {18}},
        {{{17, 40}}, {18, 19}},                  // end beyond the text: everything after the start
        {{{2, 10}, {5, 12}}, {3, 4, 5, 6, 7, 8, 9, 10, 11}},  // overlap: one block
        {{{2, 10}, {4, 6}}, {3, 4, 5, 6, 7, 8, 9}},          // nested
        {{{2, 5}, {5, 8}}, {3, 4, 6, 7}},                     // end line of one is the start of the next
    };
    for (const auto& c : cases) {
        map.clear_folds();
        for (auto f : c.folds) map.fold_range(f.start_line, f.end_line);
        EXPECT_EQ(hidden(), c.hidden) << c.folds.size() << " folds from " << c.folds[0].start_line;
        std::size_t rows = text.line_count() - c.hidden.size();
        EXPECT_EQ(map.display_row_count(), rows);
    }
}

TEST_F(Folds, CloseNeedsACandidateButFoldRangeDoesNot) {
    map.set_folded(3, true);
    EXPECT_TRUE(map.fold_map().folded().empty());
    map.set_fold_candidates({{8, 12}, {3, 7}, {3, 9}});
    EXPECT_EQ(map.fold_candidate_at(3), (FoldRange{3, 7}));  // first of equal starts stays
    map.set_folded(3, true);
    map.set_folded(3, true);  // no second fold at one start
    EXPECT_EQ(map.save_folds(), (std::vector<FoldRange>{{3, 7}}));
    map.toggle_fold(3);
    EXPECT_TRUE(map.save_folds().empty());
    map.fold_range(10, 15);
    EXPECT_EQ(hidden(), (Lines{11, 12, 13, 14}));
}

TEST_F(Folds, OpeningTheOuterFoldShowsTheInnerStillClosed) {
    map.set_fold_candidates({{2, 12}, {4, 8}});
    map.set_folded(4, true);
    map.set_folded(2, true);
    EXPECT_EQ(hidden(), (Lines{3, 4, 5, 6, 7, 8, 9, 10, 11}));
    map.set_folded(2, false);
    EXPECT_EQ(hidden(), (Lines{5, 6, 7}));
}

TEST_F(Folds, LosingTheCandidateOpensTheFold) {
    map.set_fold_candidates({{3, 7}, {10, 14}});
    map.set_folded(3, true);
    map.set_folded(10, true);
    map.set_fold_candidates({{10, 14}});
    EXPECT_EQ(map.save_folds(), (std::vector<FoldRange>{{10, 14}}));
    EXPECT_EQ(hidden(), (Lines{11, 12, 13}));
}

TEST_F(Folds, RowLookupsAroundAFold) {
    map.fold_range(3, 7);
    EXPECT_EQ(map.buffer_line_to_display_row(3), 3u);
    EXPECT_EQ(map.buffer_line_to_display_row(5), 3u);  // hidden: the fold's start line
    EXPECT_EQ(map.buffer_line_to_display_row(7), 4u);
    EXPECT_EQ(map.display_row_to_buffer_line(4), 7u);
    EXPECT_EQ(map.buffer_line_to_display_row(500), map.display_row_count() - 1);
    // A row past the end is the last row, not the first.
    EXPECT_EQ(map.display_row_to_buffer_line(500), 19u);
    EXPECT_EQ(map.display_row_column_to_offset(500, 1), text.line_to_offset(19) + 1);
    EXPECT_EQ(map.display_row_column_to_offset(4, 99), text.line_to_offset(7) + 2);
    map.clear_folds();
    EXPECT_EQ(map.display_row_to_buffer_line(500), 19u);
    EXPECT_EQ(map.display_row_column_to_offset(1000, 0), text.line_to_offset(19));
}

TEST_F(Folds, EditsMoveAndDropFolds) {
    map.set_fold_candidates({{3, 7}, {12, 15}});
    map.set_folded(3, true);
    map.set_folded(12, true);

    // Typing on the start line without a new line keeps the fold.
    edit({text.line_to_offset(3) + 1, text.line_to_offset(3) + 1}, "xy");
    EXPECT_EQ(map.save_folds().size(), 2u);
    EXPECT_EQ(map.fold_map().candidates(), (std::vector<FoldRange>{{12, 15}}));  // the edited line's candidate awaits the highlighter

    // Two lines inserted above move both folds down by two.
    edit({text.line_to_offset(1), text.line_to_offset(1)}, "a\nb\n");
    EXPECT_EQ(map.save_folds(), (std::vector<FoldRange>{{5, 9}, {14, 17}}));
    EXPECT_EQ(map.fold_map().candidates(), (std::vector<FoldRange>{{14, 17}}));
    EXPECT_EQ(hidden(), (Lines{6, 7, 8, 15, 16}));

    // A line break on the start line removes that fold only.
    edit({text.line_to_offset(5) + 1, text.line_to_offset(5) + 1}, "\n");
    EXPECT_EQ(map.save_folds(), (std::vector<FoldRange>{{15, 18}}));

    // Deleting lines above pulls the fold up.
    edit({text.line_to_offset(0), text.line_to_offset(3)}, "");
    EXPECT_EQ(map.save_folds(), (std::vector<FoldRange>{{12, 15}}));
    EXPECT_EQ(hidden(), (Lines{13, 14}));
}

// A closed fold opens only when an edit reaches the lines it hides; its end
// line, the next heading of a section, stays visible and editable.
TEST(FoldAcrossAnEdit, OpensOnlyWhenTheHiddenLinesAreTouched) {
    struct At {
        std::size_t line, column;
    };
    struct Case {
        const char* what;
        At from, to;
        std::string inserted;
        std::vector<FoldRange> folds;
        Lines hidden;
    };
    const std::vector<FoldRange> kept{{3, 7}};
    const Lines hides{4, 5, 6};
    const Case cases[] = {
        {"typing at the start of the end line", {7, 0}, {7, 0}, "x", kept, hides},
        {"typing at the end of the end line", {7, 2}, {7, 2}, "x", kept, hides},
        {"a line break at the end of the end line", {7, 2}, {7, 2}, "\n", kept, hides},
        {"a line break before the end line's text", {7, 0}, {7, 0}, "\n", kept, hides},
        {"deleting on the end line", {7, 0}, {7, 2}, "", kept, hides},
        {"typing in the next section's body", {8, 1}, {8, 1}, "x", kept, hides},
        {"typing on the folded line itself", {3, 2}, {3, 2}, "x", kept, hides},
        // What made the fold may be gone (a heading's stars): the fold goes too.
        {"typing before the folded line's first word", {3, 0}, {3, 0}, "x", {}, {}},
        {"deleting the folded line's text", {3, 0}, {3, 2}, "", {}, {}},
        {"a line break on the folded line", {3, 2}, {3, 2}, "\n", {}, {}},
        {"typing in the hidden text", {5, 1}, {5, 1}, "x", {}, {}},
        {"joining the last hidden line and the end line", {6, 2}, {7, 0}, "", {}, {}},
        {"replacing from the folded line to the end line", {3, 1}, {7, 1}, "x", {}, {}},
        {"a line added above", {1, 0}, {1, 0}, "a\n", {{4, 8}}, {5, 6, 7}},
    };
    for (const Case& c : cases) {
        Rope text{numbered_lines(20)};
        DisplayMap map{nullptr, mono(), 10};
        map.ensure_text_prepared(text);
        map.set_fold_candidates({{3, 7}});
        map.set_folded(3, true);
        const ByteRange range{text.line_to_offset(c.from.line) + c.from.column,
                              text.line_to_offset(c.to.line) + c.to.column};
        const Rope old = text;
        text.replace(range.start, range.end, c.inserted);
        map.adjust_folds_for_edit(old, range, c.inserted);
        map.on_text_changed(text, range, c.inserted);
        EXPECT_EQ(map.save_folds(), c.folds) << c.what;
        Lines hidden;
        for (std::size_t line = 0; line < text.line_count(); ++line)
            if (!map.buffer_line_to_display_row_range(line)) hidden.push_back(line);
        EXPECT_EQ(hidden, c.hidden) << c.what;
    }
}

TEST_F(Folds, RangesFromAnOlderTextAreClampedToThisOne) {
    map.restore_folds({{30, 40}, {15, 90}, {2, 4}});
    EXPECT_EQ(map.save_folds(), (std::vector<FoldRange>{{2, 4}, {15, 20}}));
    map.set_fold_candidates({{25, 30}, {18, 60}, {9, 3}});
    EXPECT_EQ(map.fold_map().candidates(), (std::vector<FoldRange>{{18, 20}}));
    map.fold_range(50, 60);
    map.add_fold_candidate(50, 60);
    EXPECT_EQ(map.fold_map().candidates().size(), 1u);
}

TEST_F(Folds, MergingCandidatesForAnEditKeepsFolds) {
    map.set_fold_candidates({{1, 4}, {6, 9}, {12, 14}});
    map.set_folded(6, true);
    map.fold_map_mut().merge_candidates_for_edit(5, 7, {{7, 10}, {5, 5}});
    EXPECT_EQ(map.fold_map().candidates(), (std::vector<FoldRange>{{1, 4}, {5, 5}, {7, 10}, {12, 14}}));
    EXPECT_EQ(map.save_folds(), (std::vector<FoldRange>{{6, 9}}));
    // A kept candidate wins over a fresh one with its start; among fresh ones the first given.
    map.fold_map_mut().merge_candidates_for_edit(5, 5, {{12, 20}, {5, 8}, {5, 6}, {0, 2}});
    EXPECT_EQ(map.fold_map().candidates(), (std::vector<FoldRange>{{0, 2}, {1, 4}, {5, 8}, {7, 10}, {12, 14}}));
}

TEST(FoldCandidates, MergesAgreeWithASortedMergeOverRandomEdits) {
    // Edits shift the candidates below them, and one whose line count does
    // not match its lines can pull them above earlier ones. Every merge gives
    // what it gives when the order is judged afresh: into a list in order
    // (equal starts allowed) the fresh ones go where no kept one has their
    // start; a list out of order is sorted whole, the first of each start kept.
    std::mt19937 rng(11);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    auto less = [](const FoldRange& x, const FoldRange& y) { return x.start_line < y.start_line; };
    auto same = [](const FoldRange& x, const FoldRange& y) { return x.start_line == y.start_line; };
    auto merged = [&](std::vector<FoldRange> c, std::size_t first, std::size_t last, std::vector<FoldRange> fresh) {
        std::erase_if(fresh, [](const FoldRange& r) { return r.start_line > r.end_line; });
        const bool ordered = std::is_sorted(c.begin(), c.end(), less);
        std::erase_if(c, [&](const FoldRange& r) { return r.start_line >= first && r.start_line <= last; });
        if (!ordered) {
            c.insert(c.end(), fresh.begin(), fresh.end());
            std::stable_sort(c.begin(), c.end(), less);
            c.erase(std::unique(c.begin(), c.end(), same), c.end());
            return c;
        }
        std::stable_sort(fresh.begin(), fresh.end(), less);
        for (const FoldRange& f : fresh)
            if (std::none_of(c.begin(), c.end(), [&](const FoldRange& k) { return same(k, f); }))
                c.insert(std::upper_bound(c.begin(), c.end(), f, less), f);
        return c;
    };
    for (int round = 0; round < 30; ++round) {
        FoldMap folds;
        std::vector<FoldRange> start;
        for (int i = 0; i < 40; ++i) {
            const std::size_t s = pick(400);
            start.push_back({s, s + pick(30)});
        }
        folds.set_candidates(start);
        for (int step = 0; step < 60; ++step) {
            const std::size_t a = pick(420), b = a + pick(4);
            if (pick(3) == 0) {
                // The lines a..=b replaced: usually as many lines as they had, now and then a mismatch.
                // Now and then within the lines, adding none.
                const auto delta = pick(4) == 0 ? 0
                                                : static_cast<std::ptrdiff_t>(pick(5)) -
                                                      static_cast<std::ptrdiff_t>(pick(4) == 0 ? 60 : b - a);
                // Those the edit reaches go, those below move along, the rest stay as they are.
                std::vector<FoldRange> moved;
                for (FoldRange c : folds.candidates()) {
                    if (c.start_line <= b && c.end_line >= a) continue;
                    if (c.start_line > b) {
                        auto by = [&](std::size_t line) {
                            return static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, static_cast<std::ptrdiff_t>(line) + delta));
                        };
                        c = {by(c.start_line), by(c.end_line)};
                    }
                    moved.push_back(c);
                }
                folds.adjust_folds_for_edit(a, b, delta);
                ASSERT_EQ(folds.candidates(), moved) << "round " << round << " step " << step;
                continue;
            }
            std::vector<FoldRange> fresh;
            for (std::size_t i = pick(4); i > 0; --i) {
                const std::size_t s = a + pick(b - a + 1);
                fresh.push_back({s, s + pick(20) - (pick(6) == 0 ? 25 : 0)});
            }
            const std::vector<FoldRange> expected = merged(folds.candidates(), a, b, fresh);
            folds.merge_candidates_for_edit(a, b, fresh);
            ASSERT_EQ(folds.candidates(), expected) << "round " << round << " step " << step;
        }
    }
}

TEST(DisplayMapEmpty, AnEmptyTextHasOneRow) {
    DisplayMap map{nullptr, mono(), 10};
    map.ensure_text_prepared(Rope{});
    EXPECT_EQ(map.display_row_count(), 1u);
    EXPECT_EQ(map.display_row_to_buffer_line(7), 0u);
    EXPECT_EQ(map.display_row_column_to_offset(7, 3), 0u);
    map.fold_range(0, 5);
    EXPECT_EQ(map.display_row_count(), 1u);
}

}  // namespace
}  // namespace display_map_test
}  // namespace input
