/*
 * Drives a window's root and checks rem size, Tab handling in focus traps, copying, the record of
 * the focused input, and cleanup on close. Fixture sets up a test app, a panel of named focus
 * handles and a window whose content goes through Root::window_root. Tests then act on that window
 * with keystrokes, refreshes or Root::try_update, and let the app run until parked where the
 * result depends on pending work. In each setup component::init runs before the first window is
 * opened.
 */
#include "component/init.hpp"
#include "component/root.hpp"
#include "component/theme/theme.hpp"
#include "base/focus_trap.hpp"
#include "base/input/actions.hpp"
#include "platform/div.hpp"
#include "platform/test_app.hpp"

#include <gtest/gtest.h>

#include <map>

namespace root_test {

using component::AnyInputState;
using component::Root;
using platform::div;
using platform::px;

namespace {

// Four tab stops: a and b outside the trap, c and d inside it (when it has children).
struct FocusPanel {
    // Must hold "a" to "d" before the first draw, because render looks them up with at(), which
    // throws for a missing key.
    std::map<std::string, platform::FocusHandle> handles;
    // Shared, because the same handle is tracked by render and handed to the trap manager. It must
    // be set before the first draw, which dereferences it.
    std::shared_ptr<platform::FocusHandle> trap;
    // When false, the handles for c and d still exist but no drawn element tracks them, so Tab
    // cannot reach them.
    bool trap_children = true;

    platform::AnyElement render(platform::Window&, platform::Context<FocusPanel>&) {
        auto item = [&](const char* id) { return div().id(id).h(px(10)).track_focus(handles.at(id)); };
        platform::Div trap_div = div().id("trap").track_focus(*trap);
        if (trap_children) trap_div = std::move(trap_div).child(item("c")).child(item("d"));
        return div().child(item("a")).child(item("b")).child(std::move(trap_div));
    }
};

// The app is declared first and so destroyed last, after the window and the panel entity that
// depend on it.
struct Fixture {
    platform::TestApp t;
    platform::Entity<FocusPanel> panel;
    std::unique_ptr<platform::Window> window;

    explicit Fixture(bool trap_children = true, bool trap_is_stop = false) {
        component::init(t.app);
        panel = t.app.new_entity<FocusPanel>([&](platform::Context<FocusPanel>& cx) {
            FocusPanel p;
            for (const char* id : {"a", "b", "c", "d"}) {
                platform::FocusHandle h(cx.app());
                h.tab_stop(true);
                p.handles.emplace(id, h);
            }
            p.trap = std::make_shared<platform::FocusHandle>(cx.app());
            p.trap->tab_stop(trap_is_stop);
            p.trap_children = trap_children;
            return p;
        });
        window = t.open_window(Root::window_root(panel));
        // Lets the work queued by opening the window finish, so each test starts from an idle
        // window.
        t.run_until_parked();
    }
    // The trap lives outside the map, so its name is handled apart. Any other unknown name throws.
    const platform::FocusHandle& handle(const std::string& name) {
        const auto& p = panel.read(t.app);
        return name == "trap" ? *p.trap : p.handles.at(name);
    }
    // Gives an empty string when none of the five handles has focus.
    std::string focused_name() {
        for (const char* n : {"a", "b", "c", "d", "trap"})
            if (handle(n).is_focused(*window)) return n;
        return "";
    }
    // Registers the very handle that render tracks on the container. Until this is called, the
    // container is an ordinary element to Tab.
    void use_trap() {
        t.app.default_global<focus_trap::FocusTrapManager>().register_trap("panel", panel.read(t.app).trap);
    }
};

}  // namespace

TEST(Root, RemSizeFollowsTheThemeAndAnIdleWindowSettles) {
    Fixture f;
    EXPECT_EQ(f.window->rem_size(), component::Theme::global(f.t.app).font_size);
    f.t.app.update_global<component::Theme>([](component::Theme& th, platform::App&) { th.font_size = 21; });
    f.window->refresh();
    f.t.run_until_parked();
    EXPECT_EQ(f.window->rem_size(), 21);
    // Nothing changed: one frame and the window is clean again.
    f.window->refresh();
    // A count above one would mean that drawing had made the window dirty again, for instance by
    // setting an unchanged rem size on every frame.
    EXPECT_EQ(f.window->run_until_settled(), 1);
    EXPECT_FALSE(f.window->is_dirty());
}

TEST(Root, TabCyclesFocusInsideTheActiveTrap) {
    struct Case {
        const char* name;
        bool trap;            // registered as a focus trap
        bool trap_children;   // c and d inside the trap
        bool trap_is_stop;    // the trap container itself is a tab stop
        const char* start;
        const char* keys;
        const char* expected;
        int moves;            // focus changes counted, -1 to skip
    };
    // With a trap, Tab walks the window's order until it lands inside. From d it visits a, b and
    // then c, which makes three moves; shift-tab from c visits b, a and then d. In the last row no
    // stop lies inside the trap, so focus alternates between a and b until the limit, and the
    // 101st move, being odd, ends on a.
    const Case cases[] = {
        {"no trap, forward", false, true, false, "a", "tab", "b", 1},
        {"no trap, backward wraps", false, true, false, "a", "shift-tab", "d", 1},
        {"last in trap wraps to first", true, true, false, "d", "tab", "c", 3},
        {"first in trap backward to last", true, true, false, "c", "shift-tab", "d", 3},
        {"empty trap stops back at the start", true, false, true, "trap", "tab", "trap", 3},
        {"empty trap stops after 101 moves", true, false, false, "trap", "tab", "a", 101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case keeps the focus and the trap registration of one case out of
        // the next.
        Fixture f(c.trap_children, c.trap_is_stop);
        if (c.trap) f.use_trap();
        f.handle(c.start).focus(*f.window);
        // The starting focus settles before the listeners are attached, so it is not counted as a
        // move.
        f.t.run_until_parked();
        int moves = 0;
        std::vector<platform::Subscription> watch;
        // The container is watched too, because the third move of the case where it is a tab stop
        // lands on it.
        for (const char* n : {"a", "b", "c", "d", "trap"})
            watch.push_back(f.window->on_focus(f.handle(n), [&](platform::Window&, platform::App&) { ++moves; }));
        f.window->simulate_keystrokes(c.keys);
        f.t.run_until_parked();
        EXPECT_EQ(f.focused_name(), c.expected);
        if (c.moves >= 0) {
            EXPECT_EQ(moves, c.moves);
        }
    }
}

TEST(Root, CopyTakesTheTrimmedSelection) {
    struct Case {
        const char* selected;
        std::optional<std::string> copied;
    };
    // Trimming touches the ends and leaves inner spaces alone. Text with nothing left gives no
    // value, not an empty string, so a caller can tell that there is nothing to copy.
    const Case cases[] = {
        {"  a b \n", "a b"},
        {"", std::nullopt},
        {" \t\n ", std::nullopt},
        {"\u3000x\u00a0", "x"},  // Unicode white space, not only ASCII
    };
    for (const Case& c : cases) EXPECT_EQ(Root::clipboard_text(c.selected), c.copied) << c.selected;
}

TEST(Root, CopyWithNothingSelectedReachesTheApplication) {
    Fixture f;
    int app_copies = 0;
    // This handler sits at application level, so it counts a copy only if the root lets the action
    // pass on. The clipboard must stay unwritten as well.
    auto handler = f.t.app.on_action<input::Copy>([&](const input::Copy&, platform::App&) { ++app_copies; });
    f.handle("a").focus(*f.window);
    f.window->simulate_keystrokes("cmd-c");
    EXPECT_EQ(app_copies, 1);
    EXPECT_TRUE(f.t.clipboard().writes.empty());
}

TEST(Root, TryUpdateKeepsTheFocusedInputRecord) {
    Fixture f;
    auto one = f.t.app.new_entity<int>([](platform::Context<int>&) { return 1; });
    auto two = f.t.app.new_entity<int>([](platform::Context<int>&) { return 2; });
    // The first and third wrap the same entity under different kinds, so a comparison by entity
    // alone would confuse them.
    AnyInputState a(AnyInputState::Kind::Input, one), b(AnyInputState::Kind::Input, two),
        a_as_editor(AnyInputState::Kind::Editor, one);
    auto record = [&] {
        // The result is nested: the outer optional is empty when the window has no Root, the inner
        // one when no input is recorded.
        return Root::try_update(*f.window, f.t.app, [](Root& r, platform::Window&, Root::Context&) { return r.focused_input(); });
    };
    auto report = [&](auto&& change) {
        // A failed ASSERT returns from this lambda, not from the test, so the steps after it would
        // still run.
        ASSERT_TRUE(Root::try_update(*f.window, f.t.app, [&](Root& r, platform::Window&, Root::Context& cx) { change(r, cx); }));
    };
    report([&](Root& r, Root::Context& cx) { r.input_focused(a, cx); });
    // A blur clears the record only when it comes from the recorded input. Focus can move to a new
    // input before the old one reports its blur, and that late report must not erase the new
    // record.
    report([&](Root& r, Root::Context& cx) { r.input_blurred(b, cx); });
    report([&](Root& r, Root::Context& cx) { r.input_blurred(a_as_editor, cx); });
    EXPECT_EQ(record().value(), a);
    report([&](Root& r, Root::Context& cx) { r.input_blurred(a, cx); });
    EXPECT_EQ(record().value(), std::nullopt);
    EXPECT_TRUE(Root::tooltip_overlay(*f.window, f.t.app).has_value());
}

TEST(Root, WindowWithoutRootGetsNothing) {
    platform::TestApp t;
    component::init(t.app);
    // The content is a plain div not wrapped by Root::window_root, so there is no root for the
    // calls below to find.
    auto window = t.open_window([](platform::Window&, platform::App&) -> platform::AnyElement { return div(); });
    t.run_until_parked();
    bool called = false;
    auto r = Root::try_update(*window, t.app, [&](Root&, platform::Window&, Root::Context&) { called = true; });
    EXPECT_FALSE(r.has_value());
    EXPECT_FALSE(called);
    EXPECT_FALSE(Root::tooltip_overlay(*window, t.app).has_value());
}

TEST(Root, ClosingTheWindowDropsItsRecord) {
    platform::TestApp t;
    component::init(t.app);
    auto panel = t.app.new_entity<FocusPanel>([](platform::Context<FocusPanel>& cx) {
        FocusPanel p;
        for (const char* id : {"a", "b", "c", "d"}) p.handles.emplace(id, platform::FocusHandle(cx.app()));
        p.trap = std::make_shared<platform::FocusHandle>(cx.app());
        return p;
    });
    auto window = t.open_window(Root::window_root(panel));
    t.run_until_parked();
    ASSERT_TRUE(Root::of_window(*window, t.app).has_value());
    std::size_t before = t.app.entity_count();
    // The panel is still held by the local handle, so it is not among the entities released here.
    window.reset();
    t.run_until_parked();
    // The root, its three overlays and the window's text selection state are
    // gone with the window.
    EXPECT_EQ(t.app.entity_count(), before - 5);
}

}  // namespace root_test
