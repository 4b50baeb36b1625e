// The inline text functions (highlight merging, size ranges, runs) and the
// `Inline` element in a headless window with the fake text system: every
// character is 8 px wide (16 px text), rows are 20 px tall.
#include "base/text/inline.hpp"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/global_state.hpp"
#include "base/text/inline_text.hpp"
#include "platform/div.hpp"
#include "platform/scene.hpp"
#include "platform/test_app.hpp"

namespace inline_text_test {

namespace {

using base::ByteRange;
using base::HighlightRanges;
using base::InlineHighlight;
using platform::Point;

// Only the weight is set. Fields left unset do not override anything in a merge, which is how bold
// and red can combine in the overlap case.
InlineHighlight bold() {
    InlineHighlight h;
    h.style.font_weight = 700;
    return h;
}
InlineHighlight coloured(platform::Hsla c) {
    InlineHighlight h;
    h.style.color = c;
    return h;
}
const platform::Hsla red = platform::hsla(0, 1, 0.5f, 1);
const platform::Hsla blue = platform::hsla(0.66f, 1, 0.5f, 1);

// Ranges are split at every start and end, and each piece takes the fields of all highlights over
// it: {0, 5} and {3, 8} give cuts at 0, 3, 5 and 8. Where two set the same field, the one from the
// second list wins, as blue does over red.
TEST(InlineText, CombineHighlightsMergesOverlapsInStartOrder) {
    InlineHighlight bold_red = bold();
    bold_red.style.color = red;
    InlineHighlight code;
    code.size = 0.875f;
    code.font_family = "Mono";
    InlineHighlight bigger;
    bigger.size = 1.5f;
    bigger.font_family = "Serif";
    // `bigger` sets both fields that `code` sets, so nothing of `code` is left where they overlap
    // and the merged style equals `bigger`.
    InlineHighlight code_then_bigger = bigger;
    struct Case {
        const char* name;
        HighlightRanges a, b, expected;
    } cases[] = {
        {"overlap", {{{0, 5}, bold()}}, {{{3, 8}, coloured(red)}},
         {{{0, 3}, bold()}, {{3, 5}, bold_red}, {{5, 8}, coloured(red)}}},
        {"empty ranges dropped", {{{2, 2}, bold()}}, {{{4, 3}, coloured(red)}, {{1, 2}, coloured(red)}},
         {{{1, 2}, coloured(red)}}},
        {"equal starts keep input order", {{{0, 4}, coloured(red)}}, {{{0, 4}, coloured(blue)}},
         {{{0, 4}, coloured(blue)}}},
        {"a later size and family win", {{{0, 4}, code}}, {{{2, 4}, bigger}},
         {{{0, 2}, code}, {{2, 4}, code_then_bigger}}},
    };
    for (const auto& c : cases) EXPECT_EQ(inline_text::combine_highlights(c.a, c.b), c.expected) << c.name;
}

TEST(InlineText, SizeRangesCoverTheTextAndMergeEqualNeighbours) {
    InlineHighlight code;
    code.size = 0.875f;
    // Differs from `code` in weight alone. Neighbours are joined by size only, so {4, 6} and {6,
    // 8} still become one range.
    InlineHighlight other_code = code;
    other_code.style.font_weight = 700;
    using R = inline_text::SizeRange;
    EXPECT_EQ(inline_text::text_size_ranges(10, {}), (std::vector<R>{{{0, 10}, 1.0f}}));
    // A bold range keeps size 1 and joins the plain text around it; two code
    // ranges side by side make one.
    EXPECT_EQ(inline_text::text_size_ranges(12, {{{0, 2}, bold()}, {{4, 6}, code}, {{6, 8}, other_code}}),
              (std::vector<R>{{{0, 4}, 1.0f}, {{4, 8}, 0.875f}, {{8, 12}, 1.0f}}));
    // Empty text gives no range at all, rather than one empty range.
    EXPECT_EQ(inline_text::text_size_ranges(0, {}), std::vector<R>{});
    // A range past the text is cut to it.
    EXPECT_EQ(inline_text::text_size_ranges(5, {{{3, 9}, code}}), (std::vector<R>{{{0, 3}, 1.0f}, {{3, 5}, 0.875f}}));
}

// The runs have to cover the text without gaps, so stretches between highlights get runs in the
// base style.
TEST(InlineText, RunsOverrideTheBaseStyleInsideHighlights) {
    platform::TextStyle base;
    base.color = platform::black();
    InlineHighlight half_red = coloured(platform::hsla(0, 1, 0.5f, 0.5f));
    InlineHighlight faded = coloured(red);
    faded.style.fade_out = 0.25f;
    InlineHighlight code;
    code.font_family = "Mono";
    code.style.background_color = blue;
    code.style.font_style = platform::FontStyle::italic;

    // Three highlights in 20 bytes leave gaps at 0 to 2, 6 to 8 and 10 to 20, hence six runs. Runs
    // 1, 2 and 4 are the highlighted ones.
    auto runs = inline_text::text_runs(20, base, {{{2, 4}, half_red}, {{4, 6}, faded}, {{8, 10}, code}});
    ASSERT_EQ(runs.size(), 6u);
    std::vector<std::size_t> lengths;
    for (auto& r : runs) lengths.push_back(r.len);
    EXPECT_EQ(lengths, (std::vector<std::size_t>{2, 2, 2, 2, 2, 10}));
    EXPECT_EQ(runs[0].color, platform::black());
    EXPECT_EQ(runs[0].font.family, base.font_family);
    // Half-transparent red laid over black: a dark red, opaque.
    platform::Rgba blended = runs[1].color.to_rgba();
    // Half of red's 1 plus half of black's 0 gives 0.5. The alpha is used up by the blend, so the
    // run's own alpha is 1.
    EXPECT_NEAR(blended.r, 0.5f, 0.01f);
    EXPECT_NEAR(blended.g, 0.0f, 0.01f);
    EXPECT_FLOAT_EQ(runs[1].color.a, 1.0f);
    // Fading, unlike a translucent colour, stays in the alpha: 1 less 0.25.
    EXPECT_FLOAT_EQ(runs[2].color.a, 0.75f);
    EXPECT_EQ(runs[4].font.family, "Mono");
    EXPECT_EQ(runs[4].font.style, platform::FontStyle::italic);
    EXPECT_EQ(runs[4].background, blue);
    EXPECT_FALSE(runs[5].background.has_value());
}

// ---- the element

// Paints its child inside a rich text view frame, as the view does.
class InFrame final : public platform::Element {
public:
    // A null frame is allowed and means the child is painted with no view around it.
    InFrame(std::shared_ptr<base::TextViewFrame> frame, platform::AnyElement child)
        : frame_(std::move(frame)), child_(std::move(child)) {}
    platform::LayoutId request_layout(platform::Window& w, platform::App& a) override {
        return w.request_layout(platform::Style{}, {child_.request_layout(w, a)});
    }
    void prepaint(platform::Bounds, platform::Window& w, platform::App& a) override { child_.prepaint(w, a); }
    void paint(platform::Bounds, platform::Window& w, platform::App& a) override {
        // The child adds its text rectangles while painting, so those of the last paint are
        // dropped first; otherwise they would pile up with each redraw.
        if (frame_) frame_->rects.clear();
        // The child finds its view through this stack, so the push has to come before its paint
        // and the pop after it.
        if (frame_) base::push_text_view(a, frame_);
        child_.paint(w, a);
        if (frame_) base::pop_text_view(a);
    }

private:
    std::shared_ptr<base::TextViewFrame> frame_;
    platform::AnyElement child_;
};

// One `Inline` in a window, with the view's side played by the test. The frame and the state are
// shared with the element and outlive each redraw, so tests write to the frame and read the
// selection from the state. The callbacks hold `this`, so a scene must stay where it was built.
struct InlineScene {
    platform::TestApp t;
    std::shared_ptr<base::TextViewFrame> frame = std::make_shared<base::TextViewFrame>();
    base::SharedInlineState state = base::fresh_inline_state();
    std::vector<base::LinkRange> links;
    std::vector<std::string> clicked;
    std::unique_ptr<platform::Window> window;
    int multi_clicks = 0;
    std::string multi_click_text;

    // The text in a 160 px wide box (20 characters a row) at (0, 0).
    explicit InlineScene(std::string text, bool in_view = true) {
        // The text has to be in the state before the window opens, since the element is given the
        // state and no text.
        state->set_text(base::share_text(std::move(text)));
        // The selection quads are recognised by this colour, so nothing else in the scene may be
        // painted with it.
        frame->selection_color = platform::hsla(0.6f, 1, 0.5f, 0.3f);
        // As the view does: it keeps the click and shows its selection from then on.
        frame->set_multi_click_selection = [this](base::MultiClickKind kind, std::string copied, Point at,
                                                  platform::App&) {
            ++multi_clicks;
            multi_click_text = std::move(copied);
            frame->multi_click_kind = kind;
            frame->multi_click_point = at;
            frame->has_multi_click_text = true;
        };
        auto handler = std::make_shared<const base::LinkClickHandler::element_type>(
            [this](const std::string& url, const platform::ClickEvent&, platform::Window&, platform::App&) {
                clicked.push_back(url);
            });
        auto frame_for_view = in_view ? frame : nullptr;
        window = t.open_window([this, handler, frame_for_view](platform::Window&, platform::App&) {
            // The links are copied at each draw, so a test that changes `links` has to call
            // redraw() before it clicks.
            auto shared = std::make_shared<const std::vector<base::LinkRange>>(links);
            platform::AnyElement text = platform::div().w(platform::px(160)).child(
                base::Inline("t", state, shared, {}, handler));
            return platform::AnyElement(InFrame(frame_for_view, std::move(text)));
        });
        // The first draw is finished here, so a test can read the rectangles right after
        // construction.
        t.run_until_parked();
    }
    // A changed `window_points` reaches the state's selection only through a draw, so tests call
    // this between setting the points and reading the result.
    void redraw() {
        window->refresh();
        t.run_until_parked();
    }
    std::vector<platform::Bounds> selection_quads() const {
        std::vector<platform::Bounds> out;
        for (auto* q : window->scene().all<platform::Quad>())
            if (q->background.solid() == frame->selection_color)
                out.push_back(q->bounds);
        return out;
    }
};

TEST(InlineElement, ADragAcrossThreeRowsSelectsByCharacterCentresAndPaintsThreeQuads) {
    // Three rows of 20 characters.
    InlineScene s(std::string(20, 'a') + std::string(20, 'b') + std::string(20, 'c'));
    // Row 1 at x 43 (inside the sixth character, whose centre is 44), row 3 at x 85
    // (the eleventh character's centre is 84).
    s.frame->window_points = std::make_pair(Point{43, 10}, Point{85, 50});
    s.redraw();
    // 43 is before the sixth character's centre, so that character is included and the start is 5.
    // 85 is past the eleventh's centre, so it is included too: two rows of 20 plus 11 gives 51.
    EXPECT_EQ(s.state->selection(), (ByteRange{5, 51}));
    auto quads = s.selection_quads();
    ASSERT_EQ(quads.size(), 3u);
    // The first quad runs from 5 * 8 = 40 to the box's edge, the middle one fills its row, and the
    // last ends at 11 * 8 = 88.
    EXPECT_EQ(quads[0], (platform::Bounds{{40, 0}, {120, 20}}));
    EXPECT_EQ(quads[1], (platform::Bounds{{0, 20}, {160, 20}}));
    EXPECT_EQ(quads[2], (platform::Bounds{{0, 40}, {88, 20}}));

    // On one row, right to left selects what left to right does.
    s.frame->window_points = std::make_pair(Point{70, 30}, Point{20, 30});
    s.redraw();
    auto backwards = s.state->selection();
    s.frame->window_points = std::make_pair(Point{20, 30}, Point{70, 30});
    s.redraw();
    EXPECT_EQ(s.state->selection(), backwards);
    // In row 2, x 20 is exactly the centre of the third character, which counts as inside: 20 + 2
    // = 22. x 70 is past the ninth's centre at 68, so the end is 20 + 9 = 29.
    EXPECT_EQ(backwards, (ByteRange{22, 29}));
}

TEST(InlineElement, TheTextRectanglesReachTheView) {
    InlineScene s(std::string(25, 'x'));
    ASSERT_EQ(s.frame->rects.size(), 2u);
    // A row's last character counts half a row height wide.
    EXPECT_EQ(s.frame->rects[0], (platform::Bounds{{0, 0}, {162, 20}}));
    // Four characters of 8 px and a last one of 10 px make 42. By the same rule the full row is 19
    // * 8 + 10 = 162, wider than its 160 px box.
    EXPECT_EQ(s.frame->rects[1], (platform::Bounds{{0, 20}, {42, 20}}));
}

// The character under the pointer decides what a double click takes: x 28 falls in 24 to 32, the
// fourth character, which is the comma. Punctuation, spaces and letters form separate runs.
TEST(InlineElement, DoubleAndTripleClicksSelectAWordOrTheText) {
    struct Case {
        const char* text;
        float x;
        int clicks;
        std::optional<ByteRange> selected;
    } cases[] = {
        {"one, two", 28, 2, ByteRange{3, 4}},    // the comma alone
        {"one   two", 36, 2, ByteRange{3, 6}},   // the run of spaces
        {"one two", 44, 2, ByteRange{4, 7}},     // the word
        {"one two", 4, 3, ByteRange{0, 7}},      // the whole text
    };
    for (const auto& c : cases) {
        InlineScene s(c.text);
        auto& global = s.t.app.default_global<base::GlobalState>();
        // Cleared first, so that finding it set below shows the press did it.
        global.suppress_selection = false;
        s.window->simulate_mouse_move({c.x, 10});
        s.window->simulate_mouse_down({c.x, 10}, platform::MouseButton::left, {}, c.clicks);
        EXPECT_EQ(s.state->selection(), c.selected) << c.text << " " << c.clicks;
        EXPECT_TRUE(global.suppress_selection) << c.text;
        EXPECT_EQ(s.multi_clicks, 1) << c.text;
        // The text handed to the view has to be the very bytes selected in the state.
        EXPECT_EQ(s.multi_click_text, std::string(c.text).substr(c.selected->start, c.selected->length()));
    }
    // Empty text: a triple click does nothing.
    InlineScene empty("");
    empty.window->simulate_mouse_down({4, 10}, platform::MouseButton::left, {}, 3);
    EXPECT_EQ(empty.state->selection(), std::nullopt);
    // The view is not told of the click either, so it would not start to show an empty selection.
    EXPECT_EQ(empty.multi_clicks, 0);
}

TEST(InlineElement, ALinkIsFollowedUnlessTheViewShowsASelection) {
    InlineScene s("see the docs here");
    s.links = {{ByteRange{8, 12}, base::LinkMark{base::share_text("https://example.org"), nullptr, nullptr}}};
    // The constructor drew the text without links, so the link exists for the element only after
    // this draw.
    s.redraw();
    // The link covers bytes 8 to 12, so 64 to 96 px, and x 76 is inside it.
    s.window->simulate_click({76, 10});
    EXPECT_EQ(s.clicked, std::vector<std::string>{"https://example.org"});
    // Outside the link nothing is followed.
    s.window->simulate_click({20, 10});
    EXPECT_EQ(s.clicked.size(), 1u);
    // While the view shows a window selection the release belongs to it.
    s.frame->window_points = std::make_pair(Point{0, 5}, Point{40, 5});
    // The selection covers only the first five characters and does not touch the link. That the
    // view has one is enough to keep the link from being followed.
    s.redraw();
    s.window->simulate_click({76, 10});
    EXPECT_EQ(s.clicked.size(), 1u);
}

// With no frame pushed, the element has no view to select for, so a double click on a word leaves
// the state without a selection while the text is still painted.
TEST(InlineElement, OutsideAViewItOnlyPaintsAndFollowsLinks) {
    InlineScene s("plain text", false);
    s.window->simulate_mouse_down({4, 10}, platform::MouseButton::left, {}, 2);
    EXPECT_EQ(s.state->selection(), std::nullopt);
    EXPECT_EQ(s.window->scene().text(), "plain text");
}

}  // namespace

}  // namespace inline_text_test
