// The settings model without a screen: what is resettable and what a reset
// writes, the search test, the choice of a field's renderer, and the order
// the builders keep.

#include "component/setting/fields/bool.hpp"
#include "component/setting/fields/dropdown.hpp"
#include "component/setting/fields/element.hpp"
#include "component/setting/fields/number.hpp"
#include "component/setting/fields/string.hpp"
#include "component/setting/page.hpp"

#include <gtest/gtest.h>

#include "base/text/text_view_state.hpp"
#include "input_test_support.hpp"
#include "platform/log.hpp"

#include <memory>
#include <string>
#include <vector>

namespace setting_model_test {

namespace {

using component::SettingField;
using component::SettingFieldType;
using component::SettingGroup;
using component::SettingItem;
using component::SettingPage;
using component::SettingResetPair;
using component::SharedString;
using platform::App;

// Captures what is logged at error level while it lives.
struct ErrorLog {
    // The sink shares ownership of this vector, so a message that arrives through a copy of the
    // sink still has somewhere to go.
    std::shared_ptr<std::vector<std::string>> lines = std::make_shared<std::vector<std::string>>();
    ErrorLog() {
        // The capture copies the pointer and not this object. Messages below or above error level
        // are dropped, so a line count in a test is a count of errors.
        platform::log::set_sink([l = lines](platform::log::Level level, std::string_view, std::string_view message) {
            if (level == platform::log::Level::Error) l->emplace_back(message);
        });
    }
    // Passes null and does not put back an earlier sink, so two of these should not be alive at
    // once.
    ~ErrorLog() { platform::log::set_sink(nullptr); }
};

// The smallest custom element, for the rows that need a field of the Element kind. What it draws
// is not checked.
struct Blank final : component::SettingFieldElement {
    platform::AnyElement render_field(const component::RenderOptions&, platform::Window&, App&) const override {
        return platform::AnyElement(platform::div().id("blank"));
    }
};

// One bool setting held by the test, with the setter's calls counted.
struct Flag {
    bool value = false;
    std::vector<bool> writes;
    // Raised by a reset pair's callback and not by the setter. Kept apart from writes, it shows
    // which of the two ways a reset took.
    int pair_resets = 0;
    // Both closures hold this, so the Flag has to stay in place and outlive every field and item
    // built from it.
    SettingField<bool> field(SettingFieldType type) {
        return SettingField<bool>(
            std::move(type), [this](App&) { return value; },
            [this](bool v, App&) {
                value = v;
                // Recorded even when the value does not change, so a redundant write shows up too.
                writes.push_back(v);
            });
    }
};

// Each row builds an item over a fresh Flag, asks whether it is resettable, resets it regardless
// of the answer, then compares which callbacks ran.
TEST(SettingModel, ResettableAndResetFollowPairDefaultAndKind) {
    struct Case {
        const char* name;
        bool value;
        // A factory and not a finished field, because the Flag it binds to is only created inside
        // the loop.
        std::function<SettingField<bool>(Flag&)> make;
        bool resettable;
        // The exact sequence of setter calls; empty means the setter must not run at all.
        std::vector<bool> writes_after_reset;
        int pair_resets;
    };
    // The answer is copied into the closure, while the Flag is held by reference so that the count
    // lands on the row's own Flag.
    auto pair = [](Flag& f, bool answer) {
        return SettingResetPair::make([answer](App&) { return answer; },
                                      [&f](platform::Window&, App&) { ++f.pair_resets; });
    };
    // Being resettable and what a reset does are separate. In "default equal" the value already is
    // the default, so the item is not resettable, yet a reset still writes true. In "pair wins
    // over default" the value false differs from the default true, but the pair answers no, and
    // the reset runs the pair once and leaves the setter alone.
    const Case cases[] = {
        {"default equal", true, [](Flag& f) { return f.field(SettingFieldType::Switch()).default_value(true); }, false,
         {true}, 0},
        {"default differs", false, [](Flag& f) { return f.field(SettingFieldType::Switch()).default_value(true); },
         true, {true}, 0},
        {"no default", false, [](Flag& f) { return f.field(SettingFieldType::Checkbox()); }, false, {}, 0},
        {"pair wins over default", false,
         [&](Flag& f) { return f.field(SettingFieldType::Switch()).default_value(true).reset_pair(pair(f, false)); },
         false, {}, 1},
        {"pair says yes", true, [&](Flag& f) { return f.field(SettingFieldType::Switch()).reset_pair(pair(f, true)); },
         true, {}, 1},
        {"element with default", false,
         [](Flag& f) {
             // An element field does not count as resettable even though its value false differs
             // from the default true. A reset still writes that default.
             return f.field(SettingFieldType::Element(std::make_shared<Blank>())).default_value(true);
         },
         false, {true}, 0},
        {"element without default", false,
         [](Flag& f) { return f.field(SettingFieldType::Element(std::make_shared<Blank>())); }, false, {}, 0},
    };
    component_test::RootedWindow w;
    for (const Case& c : cases) {
        Flag flag;
        flag.value = c.value;
        SettingItem item("Flag", c.make(flag));
        // Asked before the reset, which can change the answer: in "default differs" the write
        // turns false into true, the default.
        EXPECT_EQ(item.is_resettable(w.t.app), c.resettable) << c.name;
        item.reset(*w.window, w.t.app);
        EXPECT_EQ(flag.writes, c.writes_after_reset) << c.name;
        EXPECT_EQ(flag.pair_resets, c.pair_resets) << c.name;
    }
}

TEST(SettingModel, FlippedFlagBecomesResettableAndResetWritesTheDefault) {
    component_test::RootedWindow w;
    Flag flag;
    flag.value = true;
    SettingItem item("Flag", flag.field(SettingFieldType::Switch()).default_value(true));
    EXPECT_FALSE(item.is_resettable(w.t.app));
    // Set directly, past the setter. The item has to notice through its getter, so an answer
    // remembered from the check above would fail here.
    flag.value = false;
    EXPECT_TRUE(item.is_resettable(w.t.app));
    item.reset(*w.window, w.t.app);
    EXPECT_TRUE(flag.value);
    EXPECT_FALSE(item.is_resettable(w.t.app));
}

// Custom items have no value or default to compare, so the pair is the only source of an answer
// and of an action.
TEST(SettingModel, CustomItemResetsThroughItsPairOnly) {
    component_test::RootedWindow w;
    int resets = 0;
    auto draw = [](const component::RenderOptions&, platform::Window&, App&) { return platform::empty_element(); };
    SettingItem bare = SettingItem::render(draw);
    SettingItem paired = SettingItem::render(draw).reset_pair(
        SettingResetPair::make([](App&) { return true; }, [&](platform::Window&, App&) { ++resets; }));
    EXPECT_FALSE(bare.is_resettable(w.t.app));
    // Without a pair this has to be a harmless no-op.
    bare.reset(*w.window, w.t.app);
    EXPECT_TRUE(paired.is_resettable(w.t.app));
    paired.reset(*w.window, w.t.app);
    EXPECT_EQ(resets, 1);
}

// Matching ignores case and accepts part of a word: "overf" finds the keyword "Overflow", and
// "WRAP" finds "Soft Wrap".
TEST(SettingModel, SearchMatchesTitleDescriptionAndKeywords) {
    component_test::RootedWindow w;
    App& app = w.t.app;
    Flag flag;
    auto field = [&] { return flag.field(SettingFieldType::Switch()); };
    auto draw = [](const component::RenderOptions&, platform::Window&, App&) { return platform::empty_element(); };
    // A rich description, searched by the words it shows.
    auto rich_state = base::TextViewState::create(false, "Breaks lines at the *window edge*", app);
    // Lets any work queued by creating the state finish before the rows search its text.
    w.t.run_until_parked();

    struct Case {
        const char* name;
        SettingItem item;
        std::string query;
        bool match;
    };
    // The rich rows tell shown text from source. "the window" is not in the source, where an
    // asterisk stands between the words, but must match; "*window" is in the source and must not.
    // An empty query matches even a custom item with no keywords, and a description given to a
    // custom item is not searched.
    const std::vector<Case> cases{
        {"title, upper-case query", SettingItem("Soft Wrap", field()), "WRAP", true},
        {"title misses", SettingItem("Soft Wrap", field()), "font", false},
        {"empty query, field", SettingItem("Soft Wrap", field()), "", true},
        {"keyword", SettingItem("Soft Wrap", field()).keywords({"Lines", "Overflow"}), "overf", true},
        {"plain description", SettingItem("Soft Wrap", field()).description(std::string("Breaks long lines")), "LONG",
         true},
        {"rich description", SettingItem("Soft Wrap", field()).description(component::TextView(rich_state)), "edge",
         true},
        {"rich description, across its emphasis",
         SettingItem("Soft Wrap", field()).description(component::TextView(rich_state)), "the window", true},
        {"rich description, never its markup",
         SettingItem("Soft Wrap", field()).description(component::TextView(rich_state)), "*window", false},
        {"rich description as a base text",
         SettingItem("Soft Wrap", field()).description(base::Text::from(base::TextView(rich_state))), "edge", true},
        {"plain description as a base text",
         SettingItem("Soft Wrap", field()).description(base::Text(std::string("Breaks long lines"))), "long", true},
        {"custom, empty query", SettingItem::render(draw), "", true},
        {"custom without keywords", SettingItem::render(draw), "wrap", false},
        {"custom keyword", SettingItem::render(draw).keywords({"Theme"}), "THE", true},
        {"description on custom is dropped", SettingItem::render(draw).description(std::string("wrap")), "wrap", false},
        {"non-ASCII lower-cased", SettingItem("ÉCRAN", field()), "écran", true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.item.is_match(c.query, app), c.match) << c.name;
}

TEST(SettingModel, RichDescriptionIsDrawnByItsView) {
    component_test::RootedWindow w;
    Flag flag;
    auto state = base::TextViewState::create(false, "Breaks lines at the *window edge*", w.t.app);
    w.t.run_until_parked();
    const SettingItem item =
        SettingItem("Soft Wrap", flag.field(SettingFieldType::Switch())).description(component::TextView(state));
    // The body refers to item by reference, so item has to outlive the frames drawn from it.
    w.show([&](platform::Window& window, App& app) { return item.render_item(component::RenderOptions{}, window, app); });
    const std::string text = w.window->scene().text();
    EXPECT_NE(text.find("window edge"), std::string::npos) << text;
    // The check above would also pass if the source were drawn raw, since "*window edge*" contains
    // "window edge". The missing asterisk shows that the markup was interpreted.
    EXPECT_EQ(text.find('*'), std::string::npos) << text;
}

TEST(SettingModel, RendererFollowsValueTypeAndKind) {
    using component::NumberFieldOptions;
    // These three kinds are copied into each row that uses them, since the helpers below take the
    // kind by value.
    auto number = SettingFieldType::NumberInput(NumberFieldOptions{std::nullopt, 8, 72, 1});
    auto dropdown = SettingFieldType::Dropdown({{"a", "A"}});
    auto element = SettingFieldType::Element(std::make_shared<Blank>());
    auto f64 = [](SettingFieldType t) {
        return SettingField<double>(std::move(t), [](App&) { return 1.0; }, [](double, App&) {});
    };
    // The two string types get separate helpers because the renderers are templates on the value
    // type, and a row must tell one instance from the other.
    auto shared = [](SettingFieldType t) {
        return SettingField<SharedString>(std::move(t), [](App&) { return SharedString("a"); }, [](SharedString, App&) {});
    };
    auto owned = [](SettingFieldType t) {
        return SettingField<std::string>(std::move(t), [](App&) { return std::string("a"); }, [](std::string, App&) {});
    };
    auto flag = [](SettingFieldType t) {
        return SettingField<bool>(std::move(t), [](App&) { return true; }, [](bool, App&) {});
    };
    // Folds the renderer's class and the switch or checkbox mode of BoolField into one comparable
    // value. None means that no known renderer came back.
    enum class R { Switch, Checkbox, Number, SharedInput, OwnedInput, SharedDropdown, OwnedDropdown, Element, None };
    struct Case {
        const char* name;
        std::shared_ptr<const component::AnySettingField> field;
        R renderer;
    };
    // Moves a typed field to the heap and erases its value type, which is the form renderer_for
    // takes.
    auto shared_field = [](auto f) -> std::shared_ptr<const component::AnySettingField> {
        return std::make_shared<decltype(f)>(std::move(f));
    };
    // The value type is decisive for bool: only the Switch kind gives a switch, and the number and
    // element kinds fall back to a checkbox. Doubles and strings need a kind that suits them,
    // otherwise there is no renderer.
    const Case cases[] = {
        {"bool switch", shared_field(flag(SettingFieldType::Switch())), R::Switch},
        {"bool checkbox", shared_field(flag(SettingFieldType::Checkbox())), R::Checkbox},
        {"bool as number is a checkbox", shared_field(flag(number)), R::Checkbox},
        {"bool as element is a checkbox", shared_field(flag(element)), R::Checkbox},
        {"f64 number", shared_field(f64(number)), R::Number},
        {"f64 element", shared_field(f64(element)), R::Element},
        {"f64 input", shared_field(f64(SettingFieldType::Input())), R::None},
        {"shared input", shared_field(shared(SettingFieldType::Input())), R::SharedInput},
        {"owned input", shared_field(owned(SettingFieldType::Input())), R::OwnedInput},
        {"shared dropdown", shared_field(shared(dropdown)), R::SharedDropdown},
        {"owned dropdown", shared_field(owned(dropdown)), R::OwnedDropdown},
        {"string as switch", shared_field(owned(SettingFieldType::Switch())), R::None},
    };
    for (const Case& c : cases) {
        // Made anew for each row, so the lines counted below belong to that row alone.
        ErrorLog log;
        auto r = SettingItem::renderer_for(*c.field);
        R got = R::None;
        // A dynamic_cast of a null pointer gives null, so when no renderer is returned every test
        // in this chain fails and got stays None.
        if (auto* b = dynamic_cast<const component::BoolField*>(r.get())) got = b->is_switch() ? R::Switch : R::Checkbox;
        if (dynamic_cast<const component::NumberField*>(r.get())) got = R::Number;
        if (dynamic_cast<const component::StringField<SharedString>*>(r.get())) got = R::SharedInput;
        if (dynamic_cast<const component::StringField<std::string>*>(r.get())) got = R::OwnedInput;
        if (dynamic_cast<const component::DropdownField<SharedString>*>(r.get())) got = R::SharedDropdown;
        if (dynamic_cast<const component::DropdownField<std::string>*>(r.get())) got = R::OwnedDropdown;
        if (dynamic_cast<const component::ElementField*>(r.get())) got = R::Element;
        EXPECT_EQ(got, c.renderer) << c.name;
        if (c.renderer == R::None) {
            // Has to stop the test on failure, because front() on an empty vector is undefined.
            ASSERT_EQ(log.lines->size(), 1u) << c.name;
            EXPECT_EQ(log.lines->front(),
                      std::string("not implemented: Unsupported setting type: ") +
                          std::string(c.field->type_name()))
                << c.name;
        } else {
            // A supported pairing must be silent, so a renderer returned together with an error
            // also fails.
            EXPECT_TRUE(log.lines->empty()) << c.name;
        }
    }
}

TEST(SettingModel, UnsupportedFieldAndWrongDowncastDrawAnEmptyFieldAndLog) {
    component_test::RootedWindow w;
    // Lives through both halves of the test and collects the errors of each.
    ErrorLog log;
    SettingItem item("Zoom", SettingField<double>(SettingFieldType::Input(), [](App&) { return 1.0; }, [](double, App&) {}));
    w.show([&](platform::Window& window, App& app) {
        component::RenderOptions o;
        return platform::AnyElement(platform::div().w(platform::px(400)).child(item.render_item(o, window, app)));
    });
    // The row and its field box are still laid out when no renderer exists; only the control is
    // absent.
    EXPECT_TRUE(w.has("item-0"));
    EXPECT_TRUE(w.has("field"));
    ASSERT_FALSE(log.lines->empty());
    EXPECT_EQ(log.lines->front(), "not implemented: Unsupported setting type: f64");

    // Drops what the first half logged, so that the exact count below covers only the downcast.
    log.lines->clear();
    // A renderer handed a field of another value type.
    auto field = std::make_shared<const SettingField<double>>(SettingFieldType::Switch(), [](App&) { return 1.0; },
                                                              [](double, App&) {});
    w.show([&](platform::Window& window, App& app) {
        // Calls the renderer directly, without renderer_for. The field is passed with its value
        // type erased, so the mismatch between bool and double only comes to light at run time.
        return component::BoolField(true).render(field, component::RenderOptions{}, {}, window, app);
    });
    ASSERT_EQ(log.lines->size(), 1u);
    EXPECT_EQ(log.lines->front(), "Failed to downcast setting field");
}

TEST(SettingModel, BuildersAppendInArgumentOrder) {
    Flag flag;
    auto item = [&](const char* t) { return SettingItem(t, flag.field(SettingFieldType::Switch())); };
    // Mixes the single and the list form, so the list has to append after "a" and not replace it.
    SettingGroup g = SettingGroup().item(item("a")).items({item("b"), item("c")});
    // g is moved from here; its items are read back through p below.
    SettingPage p = SettingPage("P").group(SettingGroup().title("one")).groups({SettingGroup().title("two"), std::move(g)});
    // Guards the indexing that follows, which would run out of range on a shorter list.
    ASSERT_EQ(p.group_list().size(), 3u);
    EXPECT_EQ(p.group_list()[0].title()->str(), "one");
    EXPECT_EQ(p.group_list()[1].title()->str(), "two");
    // The third group has no title, so its items identify it. The reference points into p and is
    // valid while p is unchanged.
    const auto& items = p.group_list()[2].item_list();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].title().str(), "a");
    EXPECT_EQ(items[1].title().str(), "b");
    EXPECT_EQ(items[2].title().str(), "c");
}

}  // namespace

}  // namespace setting_model_test
