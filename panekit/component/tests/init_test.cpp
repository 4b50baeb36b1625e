/*
 * Checks what starting the kit leaves in an application: key bindings for each key context, two
 * globals, and actions that can be dispatched by keys or built by name. The expected tables are
 * rows of keys and action, compared in order with the keymap's bindings of the same context,
 * before and after a simulated reload. A binding added to one of these contexts therefore needs a
 * row here. The other tests go past the tables: they press keys in a real window, match a key
 * against a path of contexts, and build actions from JSON.
 */
#include "component/dock.hpp"
#include "component/init.hpp"
#include "component/root.hpp"
#include "base/actions.hpp"
#include "base/global_state.hpp"
#include "base/input/actions.hpp"
#include "base/panel_registry.hpp"
#include "platform/div.hpp"
#include "platform/keymap.hpp"
#include "platform/test_app.hpp"
#include "platform/json.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace init_test {

namespace {

// One expected binding. The action is held through its base type so that rows of different action
// types fit in one list.
struct Row {
    std::string keys;
    std::shared_ptr<const platform::Action> action;
};

template <class A>
Row row(const char* keys, A action) {
    return {keys, std::make_shared<A>(std::move(action))};
}

// Compares the whole source text of a binding's context, so bindings without a context, or with a
// longer expression that merely contains the name, are left out. The pointers lead into the keymap
// and are good only until its bindings change.
std::vector<const platform::KeyBinding*> bindings_in(platform::App& app, const std::string& context) {
    std::vector<const platform::KeyBinding*> out;
    for (const auto& b : app.keymap().bindings())
        if (b.context && b.context->source() == context) out.push_back(&b);
    return out;
}

// Order and number both count: a missing, extra, swapped or doubled binding fails the table.
void expect_table(platform::App& app, const std::string& context, const std::vector<Row>& rows) {
    SCOPED_TRACE(context);
    auto got = bindings_in(app, context);
    // A fatal failure leaves only this helper, so the caller still goes on to the tables of the
    // other contexts.
    ASSERT_EQ(got.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].keys);
        // The expected keys go through the keymap's own parser, so keystrokes are compared and not
        // their spelling.
        EXPECT_EQ(got[i]->keystrokes, platform::parse_keystrokes(rows[i].keys).value());
        ASSERT_TRUE(got[i]->action);
        // `equals` looks at the arguments too; this is what tells `Confirm{true}` on
        // secondary-enter from `Confirm{false}` on enter.
        EXPECT_TRUE(got[i]->action->equals(*rows[i].action)) << got[i]->action->name();
    }
}

void expect_kit_tables(platform::App& app) {
    expect_table(app, "Root", {row("tab", root::Tab{}), row("shift-tab", root::TabPrev{}), row("cmd-c", input::Copy{})});
    expect_table(app, "DatePicker", {row("enter", ui::Confirm{false}), row("escape", ui::Cancel{}),
                                     row("delete", input::Delete{}), row("backspace", input::Delete{})});
    expect_table(app, "List", {row("escape", ui::Cancel{}), row("enter", ui::Confirm{false}),
                               row("secondary-enter", ui::Confirm{true}), row("up", ui::SelectUp{}),
                               row("down", ui::SelectDown{})});
    expect_table(app, "Command", {row("escape", ui::Cancel{}), row("enter", ui::Confirm{false}),
                                  row("up", ui::SelectUp{}), row("down", ui::SelectDown{})});
    expect_table(app, "AppMenuBar", {row("escape", ui::Cancel{}), row("left", ui::SelectLeft{}), row("right", ui::SelectRight{})});
    expect_table(app, "PopupMenu", {row("enter", ui::Confirm{false}), row("escape", ui::Cancel{}), row("up", ui::SelectUp{}),
                                    row("down", ui::SelectDown{}), row("left", ui::SelectLeft{}),
                                    row("right", ui::SelectRight{})});
    expect_table(app, "DataTable",
                 {row("escape", ui::Cancel{}), row("up", ui::SelectUp{}), row("down", ui::SelectDown{}),
                  row("left", ui::SelectPrevColumn{}), row("right", ui::SelectNextColumn{}), row("home", ui::SelectFirst{}),
                  row("end", ui::SelectLast{}), row("pageup", ui::SelectPageUp{}), row("pagedown", ui::SelectPageDown{}),
                  row("tab", ui::SelectNextColumn{}), row("shift-tab", ui::SelectPrevColumn{})});
}

// A focusable element in the given key context inside a root.
struct Focusable {
    // Kept in the view so that the test can focus the element from outside.
    platform::FocusHandle handle;
    std::string context;
    platform::AnyElement render(platform::Window&, platform::Context<Focusable>&) {
        return platform::div().key_context(context).track_focus(handle).h(platform::px(10));
    }
};

}  // namespace

TEST(KitInit, BindsEachTableInOrderAndOnceAfterAReload) {
    platform::TestApp t;
    component::init(t.app);
    expect_kit_tables(t.app);
    EXPECT_TRUE(t.app.has_global<base::PanelRegistry>());
    EXPECT_TRUE(t.app.has_global<base::GlobalState>());

    // A reload: the application clears every binding and starts the kit again;
    // the globals that must survive are kept.
    t.app.update_global<base::PanelRegistry>([](base::PanelRegistry& r, platform::App&) {
        // A marker entry: it is still there at the end only if the second `init` keeps the
        // registry it finds instead of putting in a new one.
        r.panels["kept"] = std::make_shared<const base::PanelRegistry::Callback>([](platform::App&) {});
    });
    t.app.keymap().clear();
    component::init(t.app);
    // The row counts are checked again, so a table bound twice would show up as twice its rows.
    expect_kit_tables(t.app);
    EXPECT_EQ(t.app.global<base::PanelRegistry>().panels.count("kept"), 1u);
}

TEST(KitInit, KeysDispatchTheirActionsInTheirContexts) {
    struct Case {
        const char* context;
        const char* keys;
        std::shared_ptr<const platform::Action> expected;
    };
    const Case cases[] = {
        {"List", "secondary-enter", std::make_shared<ui::Confirm>(true)},
        {"List", "enter", std::make_shared<ui::Confirm>(false)},
        {"DatePicker", "backspace", std::make_shared<input::Delete>()},
        {"DatePicker", "delete", std::make_shared<input::Delete>()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.context) + " " + c.keys);
        // A new application for each case, so that no focus, binding or window carries over from
        // the one before.
        platform::TestApp t;
        component::init(t.app);
        auto view = t.app.new_entity<Focusable>(
            [&](platform::Context<Focusable>& cx) { return Focusable{platform::FocusHandle(cx.app()), c.context}; });
        auto window = t.open_window(component::Root::window_root(view));
        t.run_until_parked();
        // Keys are dispatched along the path to the focused element, so the focus has to be set
        // and settled before the keystroke is sent.
        view.read(t.app).handle.focus(*window);
        t.run_until_parked();
        std::vector<std::unique_ptr<platform::Action>> seen;
        std::vector<platform::Subscription> subs;
        auto watch = [&](auto tag) {
            using A = decltype(tag);
            // The action arrives by reference, so a clone is stored for the checks after the call.
            // `tag` serves only to name the action type.
            subs.push_back(t.app.on_action<A>([&](const A& a, platform::App&) { seen.push_back(a.boxed_clone()); }));
        };
        watch(ui::Confirm{});
        watch(input::Delete{});
        window->simulate_keystrokes(c.keys);
        // Both action types are watched in every case, so exactly one entry also shows that the
        // key did not set off the other action as well.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_TRUE(seen[0]->equals(*c.expected)) << seen[0]->name();
    }
}

TEST(KitInit, ShiftTabInsideAnUnboundContextIsTabPrev) {
    platform::TestApp t;
    component::init(t.app);
    // The path runs from the outer context to the inner one. `Editor` binds nothing for shift-tab
    // here, so the match has to come from `Root`.
    std::vector<platform::KeyContext> path{platform::KeyContext::parse("Root").value(),
                                           platform::KeyContext::parse("Editor").value()};
    auto m = t.app.keymap().match(platform::parse_keystrokes("shift-tab").value(), path);
    ASSERT_FALSE(m.bindings.empty());
    EXPECT_TRUE(m.bindings.front()->action->equals(root::TabPrev{}));
}

TEST(KitInit, UnitActionsBuildFromAnyJson) {
    // These actions have no fields, so whatever JSON comes with the name, null and wrong shapes
    // included, must still build the action.
    for (const char* name : {"root::Tab", "root::TabPrev", "dock::ClosePanel", "dock::ToggleZoom"}) {
        for (const char* data : {"null", "{\"x\": 1}", "[1, 2]", "\"text\""}) {
            auto value = platform::json::parse(data);
            ASSERT_TRUE(value) << data;
            auto built = platform::ActionRegistry::instance().build(name, *value);
            ASSERT_TRUE(built) << name << " " << data;
            EXPECT_EQ((*built)->name(), name);
        }
    }
}

}  // namespace init_test
