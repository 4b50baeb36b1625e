// Measuring an inline flow with the fake text system (16 px text: 8 px per
// character, 20 px rows, ascent 12.8 and descent 3.2, so text sits on a
// baseline 14.8 px below a row's top; inline code is 14 px: 7 px a character),
// and the flow element handing its selection to the items' states.
#include "base/text/inline_flow.hpp"

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/global_state.hpp"
#include "platform/div.hpp"
#include "platform/scene.hpp"
#include "platform/test_app.hpp"

namespace inline_flow_test {

namespace {

using base::ByteRange;
using base::DefiniteLength;
using base::MeasureItem;
using platform::Size;

MeasureItem text(std::string s, base::HighlightRanges highlights = {}) {
    MeasureItem m;
    m.text = base::share_text(std::move(s));
    m.highlights = std::move(highlights);
    m.is_text = true;
    return m;
}
MeasureItem box(float w, float h, std::optional<float> ratio = std::nullopt) {
    MeasureItem m;
    m.box = Size{w, h};
    m.baseline_ratio = ratio;
    return m;
}
base::InlineHighlight code() {
    base::InlineHighlight h;
    h.size = 0.875f;
    h.font_family = "Mono";
    return h;
}

struct Flow {
    platform::FakeTextSystem ts;
    base::FlowMetrics metrics;
    base::InlineFlowLayout measure(const std::vector<MeasureItem>& items, std::optional<float> wrap) {
        return base::measure_inline_flow(items, metrics, ts, wrap);
    }
};

std::vector<ByteRange> ranges(const base::InlineFlowLayout& l) {
    std::vector<ByteRange> out;
    for (auto& f : l.fragments) out.push_back(f.range);
    return out;
}

TEST(InlineFlowMeasure, EmptyFlowsAndHardLines) {
    Flow f;
    auto empty = f.measure({}, 200.0f);
    EXPECT_EQ(empty.width, 0);
    EXPECT_EQ(empty.height, 0);
    EXPECT_TRUE(f.measure({text("")}, 200.0f).fragments.empty());

    for (std::optional<float> wrap : {std::optional<float>(), std::optional<float>(300.0f)}) {
        auto two = f.measure({text("ab\ncd")}, wrap);
        EXPECT_EQ(two.height, 40);
        EXPECT_EQ(two.width, 16);
        EXPECT_EQ(ranges(two), (std::vector<ByteRange>{{0, 2}, {3, 5}}));
        // Two newlines in a row leave an empty line one row tall.
        auto three = f.measure({text("ab\n\ncd")}, wrap);
        EXPECT_EQ(three.height, 60);
        EXPECT_EQ(three.fragments.back().y, 40);
    }
}

TEST(InlineFlowMeasure, ImageBoxSizes) {
    using L = DefiniteLength;
    const Size wide{200, 100};
    const L px10{L::Unit::Pixels, 10}, rem2{L::Unit::Rems, 2}, half{L::Unit::Fraction, 0.5f};
    struct Case {
        const char* name;
        base::FlowLength w, h;
        float line;
        std::optional<Size> intrinsic;
        Size expected;
    } cases[] = {
        {"both auto, no intrinsic size", {}, {}, 20, std::nullopt, {15, 15}},
        {"both auto, never below 1 px", {}, {}, 1, std::nullopt, {1, 1}},
        {"both auto: the natural size", {}, {}, 20, wide, {200, 100}},
        {"a zero side counts as no size", {}, {}, 20, Size{0, 50}, {15, 15}},
        {"height given, ratio", {}, px10, 20, wide, {20, 10}},
        {"height given, square", {}, px10, 20, std::nullopt, {10, 10}},
        {"width given, ratio", rem2, {}, 20, wide, {32, 16}},
        {"width given, a line tall", rem2, {}, 20, std::nullopt, {32, 20}},
        {"both given, a fraction of the line", half, px10, 20, wide, {10, 10}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(base::image_box_size(c.w, c.h, c.line, 16, c.intrinsic), c.expected) << c.name;
}

TEST(InlineFlowMeasure, AnImageWiderThanTheLineShrinksToItKeepingItsAspect) {
    Flow f;
    MeasureItem image = box(400, 200);
    image.fits_line = true;
    auto fitted = f.measure({text("ab"), image}, 100.0f);
    ASSERT_EQ(fitted.fragments.size(), 2u);
    EXPECT_EQ(fitted.fragments[1].width, 100);
    EXPECT_EQ(fitted.fragments[1].height, 50);
    // Unwrapped, or narrower than the line: its own size.
    EXPECT_EQ(f.measure({image}, std::nullopt).fragments[0].width, 400);
    EXPECT_EQ(f.measure({image}, 500.0f).fragments[0].height, 200);
    // A box that is not an image (a tag pill) keeps its size.
    EXPECT_EQ(f.measure({box(400, 20)}, 100.0f).fragments[0].width, 400);
}

TEST(InlineFlowMeasure, ImagesSitOnTheBaselineByTheirRatioOrAreCentred) {
    Flow f;
    // Ratio 0.8 of 20 px: 16 px above the baseline, which the line lowers to 16.
    auto seated = f.measure({text("ab"), box(20, 20, 0.8f)}, 300.0f);
    ASSERT_EQ(seated.fragments.size(), 2u);
    const auto& t = seated.fragments[0];
    const auto& image = seated.fragments[1];
    EXPECT_FLOAT_EQ(image.y + 16, t.y + *t.baseline);
    EXPECT_FLOAT_EQ(t.y + *t.baseline, 16);
    EXPECT_FLOAT_EQ(seated.height, 21.2f);
    EXPECT_EQ(image.x, 16);

    // No ratio, and the ratios a note's HTML may hold that mean nothing: the
    // image is centred in a line as tall as it.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (std::optional<float> ratio : {std::optional<float>(), std::optional<float>(nan), std::optional<float>(2.0f),
                                       std::optional<float>(-1.0f),
                                       std::optional<float>(std::numeric_limits<float>::infinity())}) {
        auto centred = f.measure({text("ab"), box(40, 40, ratio)}, 300.0f);
        EXPECT_EQ(centred.height, 40);
        EXPECT_EQ(centred.fragments[1].y, 0);
        EXPECT_FALSE(centred.fragments[1].baseline.has_value());
        EXPECT_FLOAT_EQ(centred.fragments[0].y, 10);
        EXPECT_TRUE(std::isfinite(centred.fragments[0].y));
    }
}

TEST(InlineFlowMeasure, CodeWiderThanTheLineIsCutAtWordsThenClusters) {
    Flow f;
    // "xx " then code over "aaaa bbbb cccc".
    auto words = f.measure({text("xx aaaa bbbb cccc", {{{3, 17}, code()}})}, 60.0f);
    EXPECT_EQ(ranges(words), (std::vector<ByteRange>{{0, 3}, {3, 8}, {8, 13}, {13, 17}}));
    EXPECT_TRUE(words.fragments[1].boxed);
    EXPECT_FLOAT_EQ(words.fragments[1].font_size, 14);
    EXPECT_FLOAT_EQ(words.fragments[1].width, 5 * 7 + 4);  // the box adds 2 px each side
    EXPECT_GT(words.fragments[2].y, words.fragments[1].y + words.fragments[1].height - 1);

    // One word longer than the line: cut between its characters.
    auto long_word = f.measure({text("zzzzzzzzzzzz", {{{0, 12}, code()}})}, 40.0f);
    EXPECT_EQ(ranges(long_word), (std::vector<ByteRange>{{0, 3}, {3, 6}, {6, 9}, {9, 12}}));
}

// ---- the element

class InFrame final : public platform::Element {
public:
    InFrame(std::shared_ptr<base::TextViewFrame> frame, platform::AnyElement child)
        : frame_(std::move(frame)), child_(std::move(child)) {}
    platform::LayoutId request_layout(platform::Window& w, platform::App& a) override {
        return w.request_layout(platform::Style{}, {child_.request_layout(w, a)});
    }
    void prepaint(platform::Bounds, platform::Window& w, platform::App& a) override { child_.prepaint(w, a); }
    void paint(platform::Bounds, platform::Window& w, platform::App& a) override {
        base::push_text_view(a, frame_);
        child_.paint(w, a);
        base::pop_text_view(a);
    }

private:
    std::shared_ptr<base::TextViewFrame> frame_;
    platform::AnyElement child_;
};

TEST(InlineFlowElement, FragmentsPaintAndGiveTheirSelectionToTheirItem) {
    platform::TestApp t;
    auto frame = std::make_shared<base::TextViewFrame>();
    auto before = base::fresh_inline_state();
    auto after = base::fresh_inline_state();
    auto window = t.open_window([&](platform::Window&, platform::App&) {
        std::vector<base::InlineFlowItem> items;
        items.push_back({base::InlineFlowItem::Text{base::share_text("first words wrap"), {}, nullptr, before}});
        items.push_back({base::InlineFlowItem::Image{"picture.png", nullptr, std::nullopt, std::nullopt,
                                                     base::DefiniteLength{base::DefiniteLength::Unit::Pixels, 20},
                                                     base::DefiniteLength{base::DefiniteLength::Unit::Pixels, 20}}});
        items.push_back({base::InlineFlowItem::Text{base::share_text("then more"), {}, nullptr, after}});
        return platform::AnyElement(InFrame(
            frame, platform::div().w(platform::px(100)).child(base::InlineFlow("flow", std::move(items), nullptr))));
    });
    t.run_until_parked();
    EXPECT_EQ(window->scene().all<platform::ImagePrimitive>().size(), 1u);
    EXPECT_NE(window->scene().text().find("then"), std::string::npos);

    // Everything selected: each text item holds its whole text, united from its fragments.
    frame->select_all = true;
    window->refresh();
    t.run_until_parked();
    EXPECT_EQ(before->selection(), (ByteRange{0, 16}));
    EXPECT_EQ(after->selection(), (ByteRange{0, 9}));
    frame->select_all = false;
    window->refresh();
    t.run_until_parked();
    EXPECT_EQ(before->selection(), std::nullopt);
}

}  // namespace

}  // namespace inline_flow_test
