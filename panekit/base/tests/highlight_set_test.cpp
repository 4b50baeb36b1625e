// The compact highlight set must answer as the plain list it replaces: the
// same entries meeting a range, in the same order, through edits (also while
// they are only noted), added and dropped entries and restyles.

#include <gtest/gtest.h>

#include <random>

#include "base/input/editor/editor_extras.hpp"
#include "base/input/highlight_set.hpp"

namespace input {
// Failures name the ranges.
inline void PrintTo(const HighlightEntry& e, std::ostream* os) { *os << e.range.start << ".." << e.range.end; }
}  // namespace input

namespace highlight_set_test {

using input::ByteRange;
using input::HighlightEntry;
using input::HighlightList;
using input::HighlightSet;

namespace {

platform::HighlightStyle style_no(int n) {
    platform::HighlightStyle s;
    if (n % 3 == 0) s.font_weight = 700;
    if (n % 3 == 1) s.color = platform::Hsla{static_cast<float>(n % 7) / 7, 0.5f, 0.5f, 1};
    if (n % 3 == 2) s.fade_out = static_cast<float>(n % 11) / 11;
    if (n % 5 == 0) s.underline = platform::UnderlineStyle{1, std::nullopt, n % 2 == 0};
    return s;
}

// Every entry moved by itself; one the edit empties is kept at the edit's
// start, and an empty one the edit leaves empty moves as a start does.
void move_list(HighlightList& list, ByteRange replaced, std::size_t new_len) {
    for (auto& e : list) {
        if (e.range.end < replaced.start) continue;
        if (auto r = input::adjust_annotation_range(e.range, replaced, new_len)) {
            e.range = *r;
        } else if (e.range.empty()) {
            std::size_t p = e.range.start, a = replaced.start, b = std::max(replaced.start, replaced.end);
            p = a == b ? (p < a ? p : p + new_len) : (p <= a ? p : p < b ? a : p - (b - a) + new_len);
            e.range = {p, p};
        } else {
            e.range = ByteRange{replaced.start, replaced.start};
        }
    }
}

HighlightList meeting_list(const HighlightList& list, ByteRange r) {
    HighlightList out;
    for (const auto& e : list)
        if (e.range.start < r.end && e.range.end > r.start) out.push_back(e);
    return out;
}

}  // namespace

TEST(HighlightSet, AnswersAsTheListThroughEditsAdditionsAndRestyles) {
    std::mt19937 rng(5);
    auto below = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    std::size_t text_len = 200'000;
    HighlightList list;
    for (int i = 0; i < 5000; ++i) {
        std::size_t start = below(text_len);
        // Mostly short ranges, some spanning many lines, a few empty.
        std::size_t len = i % 97 == 0 ? 5000 + below(40'000) : i % 53 == 0 ? 0 : 1 + below(60);
        list.push_back({{start, std::min(text_len, start + len)}, style_no(static_cast<int>(below(40)))});
    }
    HighlightSet set(list);
    ASSERT_EQ(set, list);
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(step);
        switch (step % 5) {
            case 0: {  // typed, a burst of keys with backspaces, sometimes more than the set notes unapplied
                std::size_t at = below(text_len);
                const std::size_t keys = step % 3 == 0 ? 1 + below(2 * HighlightSet::max_pending_edits) : 1 + below(3);
                for (std::size_t k = 0; k < keys; ++k) {
                    // Now and then a selection replaced, or the cursor moved elsewhere.
                    if (k % 13 == 12) at = below(text_len);
                    const bool back = k % 7 == 6 && at > 0;
                    const bool selection = k % 11 == 10;
                    const ByteRange replaced = selection ? ByteRange{at - std::min<std::size_t>(at, 50),
                                                                     std::min(text_len, at + 30)}
                                               : back    ? ByteRange{at - 1, at}
                                                         : ByteRange{at, at};
                    const std::size_t n = back ? 0 : 1 + below(k == 0 ? 8 : 2);
                    move_list(list, replaced, n);
                    set.move_through_edit(replaced, n);
                    text_len = text_len - replaced.len() + n;
                    at = replaced.start + n;
                }
                break;
            }
            case 1: {  // a selection replaced, sometimes a long one
                std::size_t a = below(text_len), b = std::min(text_len, a + (step % 15 == 1 ? 9000 : below(30)));
                std::size_t n = below(4);
                move_list(list, {a, b}, n);
                set.move_through_edit({a, b}, n);
                text_len = text_len - (b - a) + n;
                break;
            }
            case 2: {  // restyled, or a fade step's entries added at the end
                if (step % 4 == 2 && !list.empty()) {
                    std::size_t i = below(list.size());
                    list[i].style = style_no(step);
                    set.set_style(i, list[i].style);
                } else {
                    std::size_t start = below(text_len);
                    HighlightEntry e{{start, std::min(text_len, start + 3)}, style_no(1000 + step)};
                    list.push_back(e);
                    set.push_back(e);
                }
                break;
            }
            case 3: {  // the added entries dropped again, or some of the first ones
                std::size_t keep = step % 6 == 3 ? list.size() - below(4) : list.size() - below(40);
                keep = std::min(keep, list.size());
                list.resize(keep);
                set.truncate(keep);
                break;
            }
            default: break;
        }
        for (int q = 0; q < 3; ++q) {
            std::size_t a = below(text_len + 1), b = std::min(text_len, a + below(3000));
            ASSERT_EQ(set.meeting({a, b}), meeting_list(list, {a, b})) << a << ".." << b;
        }
        // An entry read by itself is where the edits put it.
        if (step % 10 == 9 && !list.empty()) {
            const std::size_t i = below(list.size());
            ASSERT_EQ(set.range(i), list[i].range) << i;
        }
        ASSERT_EQ(set.size(), list.size());
    }
    EXPECT_EQ(set, list);
    EXPECT_EQ(set.to_list(), list);
    EXPECT_EQ(HighlightSet(list), set);
}

TEST(HighlightSet, KeepsEveryStyleThroughThousandsOfFadeSteps) {
    // Each step of a fade adds its own style; the table is rebuilt from those
    // still in use, and no entry loses its style.
    HighlightList list{{{0, 4}, style_no(0)}, {{10, 20}, style_no(1)}};
    HighlightSet set(list);
    for (int step = 0; step < 9000; ++step) {
        platform::HighlightStyle faded;
        faded.fade_out = static_cast<float>(step) / 9000;
        set.truncate(2);
        set.push_back({{5, 8}, faded});
        set.push_back({{12, 14}, faded});
        ASSERT_EQ(set.style(3), faded);
    }
    EXPECT_EQ(set.style(0), style_no(0));
    EXPECT_EQ(set.style(1), style_no(1));
    EXPECT_EQ(set.meeting({0, 30}).size(), 4u);
}

}  // namespace highlight_set_test
