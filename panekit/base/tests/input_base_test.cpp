/*
 * Draws an InputBase in a test window and reads back its width and accessibility role, and checks
 * when the focus ring style is set. The drawing tests go through Drawn, which builds the element
 * and draws once before anything is queried; the ring test needs no window and inspects the stored
 * styles directly.
 */
#include <gtest/gtest.h>

#include "base/input/input_base.hpp"
#include "base/theme.hpp"
#include "platform/test_app.hpp"

namespace input {
namespace input_base_test {
namespace {

using namespace platform;

// Members are destroyed in reverse order, so the window goes before the app it was opened from.
struct Drawn {
    TestApp t;
    std::unique_ptr<Window> window;
    explicit Drawn(std::function<AnyElement(App&)> make) {
        window = t.open_window([make](Window&, App& app) { return div().size_full().child(make(app)); });
        window->draw();
    }
};

InputStyles widths(float first, float second) {
    InputStyles s;
    s.first.width = px(first);
    s.second.width = px(second);
    return s;
}

TEST(InputBase, StateStylesApplyInOrder) {
    struct Row {
        bool first, second;
        float width;
    };
    // The base width is 50, the first state sets 100 and the second 200. With both on, 200 wins
    // because the second is applied last.
    for (const Row& r : std::initializer_list<Row>{{false, false, 50}, {true, false, 100}, {true, true, 200},
                                                   {false, true, 200}}) {
        Drawn d([&](App&) {
            return InputBase("wrap")
                .style([](StyleRefinement& s) { s.width = px(50); })
                .state_styles(widths(100, 200))
                .first_state(r.first)
                .second_state(r.second)
                .render();
        });
        auto b = d.window->bounds_of("wrap");
        ASSERT_TRUE(b);
        EXPECT_EQ(b->size.width, r.width) << r.first << r.second;
    }
}

TEST(InputBase, RoleOverride) {
    struct Row {
        RoleOverride role;
        std::optional<std::string> expected;
    };
    // A default override keeps the element's own role, while none() removes the accessibility
    // entry altogether.
    for (const Row& r : {Row{RoleOverride{}, "text-input"}, Row{RoleOverride::set("spin-button"), "spin-button"},
                         Row{RoleOverride::none(), std::nullopt}}) {
        Drawn d([&](App&) { return InputBase("wrap").role(r.role).child("x").render(); });
        auto info = d.window->accessibility_of("wrap");
        ASSERT_EQ(info.has_value(), r.expected.has_value());
        if (info) {
            EXPECT_EQ(info->role, *r.expected);
        }
    }
}

TEST(InputBase, FocusRingOnlyWhenAllThreeConditionsHold) {
    TestApp t;
    base::Theme::global_mut(t.app).tokens.colors.ring = Hsla{0.5f, 1, 0.5f, 1};
    InputBase all = InputBase("a").styles(true, true, true, t.app);
    EXPECT_EQ(all.input_styles().first.border_left, 1.0f);
    EXPECT_EQ(all.input_styles().first.border_color, (Hsla{0.5f, 1, 0.5f, 1}));
    // With the middle flag off, the border must stay unset, not become zero.
    InputBase some = InputBase("b").styles(true, false, true, t.app);
    EXPECT_FALSE(some.input_styles().first.border_left);
}

}  // namespace
}  // namespace input_base_test
}  // namespace input
