// The field renderers: what a number field writes and shows for typed,
// pasted, committed and stepped texts, the string field's one write per
// edit, the dropdown's button and checked choices, and keyed input states
// that go with their row.

#include "component/setting/fields/dropdown.hpp"
#include "component/setting/fields/number.hpp"
#include "component/setting/item.hpp"

#include <gtest/gtest.h>

#include "base/number_input_element.hpp"
#include "input_test_support.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace setting_fields_test {

namespace {

using component::NumberFieldOptions;
using component::SettingField;
using component::SettingFieldType;
using component::SettingItem;
using component::SharedString;
using platform::App;

// Without a precision the text is the shortest that stands for the value, written out in full even
// for 1e21, and negative zero keeps its sign. With one, the decimals are fixed, so 3 at one
// decimal becomes "3.0".
TEST(NumberField, FormatsShortestFixedOrWithPrecision) {
    struct Case {
        std::optional<std::uint16_t> precision;
        double value;
        const char* text;
    } cases[] = {
        {2, 2.5, "2.50"}, {2, 3.14159, "3.14"}, {1, 3, "3.0"}, {std::nullopt, 14, "14"}, {std::nullopt, 0.5, "0.5"},
        {std::nullopt, 1e21, "1000000000000000000000"}, {std::nullopt, -0.0, "-0"},
        {std::nullopt, std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::nullopt, std::numeric_limits<double>::infinity(), "inf"},
        {std::nullopt, -std::numeric_limits<double>::infinity(), "-inf"}, {std::nullopt, 0.1, "0.1"},
    };
    for (const Case& c : cases) {
        // The fields are precision, minimum, maximum and step. Formatting does not apply the
        // bounds: infinity lies outside them and still prints as "inf".
        NumberFieldOptions o{c.precision, -1e300, 1e300, 1};
        EXPECT_EQ(o.format_value(c.value).str(), c.text) << c.value;
    }
}

// Replays texts left in the input by successive edits, then an optional
// commit (Enter or blur), as the field's handlers see them.
struct Replay {
    // Holds every value passed to the setter, in order, repeats included.
    std::vector<double> writes;
    // What the input shows at the end, which can differ from the stored value: a pasted "100"
    // stays visible while the value is still 14.
    std::string text;
    double value;
};
// Starts from the formatted value, as the input does when first shown, and feeds each edit the
// value left by the one before.
Replay replay(const NumberFieldOptions& o, double value, const std::vector<std::string>& edits, bool commit) {
    Replay r{{}, o.format_value(value).str(), value};
    // The user's text is taken first and a rewrite then replaces it, so the field has the last
    // word. A write also updates the value that the next edit is compared with.
    auto apply = [&](const component::number::Outcome& out, const std::string& left) {
        r.text = left;
        if (out.write) r.writes.push_back(r.value = *out.write);
        if (out.rewrite) r.text = out.rewrite->str();
    };
    for (const std::string& t : edits) apply(component::number::on_edit(t, r.value, o), t);
    // Here the text passed in is the replay's own, so the first assignment in apply leaves it as
    // it was.
    if (commit) apply(component::number::on_commit(r.text, r.value, o), r.text);
    return r;
}

TEST(NumberField, TypedTextIsWrittenInsideTheBoundsAndLimitedOnCommit) {
    const NumberFieldOptions font{std::nullopt, 8, 72, 1};
    const NumberFieldOptions percent{std::nullopt, 0, 100, 1};
    const NumberFieldOptions tenths{1, 0, 100, 0.5};
    struct Case {
        const char* name;
        NumberFieldOptions options;
        double value;
        std::vector<std::string> edits;
        bool commit;
        std::vector<double> writes;
        std::string text;
    };
    // While typing, a finite number outside the bounds is neither written nor changed, because it
    // may be the start of a longer one: "1" is below 8 but leads to "12". A commit limits it, so 7
    // becomes 8. Infinity cannot be typed into range and is limited at once. Edits are compared as
    // text with the formatted value: for 3 at one decimal "3.0" is no edit, while "3." and "3"
    // each write 3 again.
    const Case cases[] = {
        {"12 typed digit by digit", font, 14, {"", "1", "12"}, false, {12}, "12"},
        {"12 then Enter changes nothing more", font, 14, {"", "1", "12"}, true, {12}, "12"},
        {"7 waits for the commit", font, 14, {"", "7"}, false, {}, "7"},
        {"7 committed is the minimum", font, 14, {"", "7"}, true, {8}, "8"},
        {"pasted 100 shown until the commit", font, 14, {"100"}, false, {}, "100"},
        {"pasted 100 committed", font, 14, {"100"}, true, {72}, "72"},
        {"inf is limited at once", font, 14, {"inf"}, false, {72}, "72"},
        {"-inf is limited at once", font, 14, {"-inf"}, false, {8}, "8"},
        {"nan writes nothing", font, 14, {"nan"}, true, {}, "nan"},
        {"a lone sign writes nothing", font, 14, {"-"}, true, {}, "-"},
        {"cleared text writes nothing", font, 14, {""}, true, {}, ""},
        {"14. and 14.0 both write 14", percent, 14, {"14.", "14.0"}, false, {14, 14}, "14.0"},
        {"3.0 to 3. to 3 with one decimal", tenths, 3, {"3.", "3"}, false, {3, 3}, "3"},
        {"the field's own text is no edit", tenths, 3, {"3.0"}, false, {}, "3.0"},
        {"-5 committed is 0", percent, 50, {"-5"}, true, {0}, "0"},
        {"exponent inside the bounds", percent, 50, {"1e1"}, false, {10}, "1e1"},
    };
    for (const Case& c : cases) {
        Replay r = replay(c.options, c.value, c.edits, c.commit);
        EXPECT_EQ(r.writes, c.writes) << c.name;
        EXPECT_EQ(r.text, c.text) << c.name;
    }
}

// A step starts from the text shown, not from the stored value, then limits the result and writes
// it even if it is unchanged. 71.5 plus 1 gives 72.5 and so 72, and 100 minus 1 gives 99 and so
// 72. Text that is not a number gives no write.
TEST(NumberField, StepsLimitAndAlwaysWrite) {
    const NumberFieldOptions font{std::nullopt, 8, 72, 1};
    using component::number::on_step;
    struct Case {
        const char* text;
        bool increment;
        std::optional<double> write;
    } cases[] = {
        {"71.5", true, 72}, {"72", true, 72}, {"8", false, 8}, {"20", false, 19}, {"100", false, 72},
        {"", true, std::nullopt}, {"-", true, std::nullopt}, {"nan", false, std::nullopt},
    };
    for (const Case& c : cases) {
        auto out = on_step(c.text, c.increment, font);
        EXPECT_EQ(out.write, c.write) << c.text;
        // A step that writes must also replace the text, so that the input shows the limited
        // value.
        if (c.write) EXPECT_EQ(out.rewrite->str(), font.format_value(*c.write).str()) << c.text;
    }
}

// One row of each field kind on page 0, group 0, drawn every frame.
struct Rows {
    component_test::RootedWindow w;
    // Getters read these members and setters store into them while logging the value. A test can
    // therefore imitate a change from elsewhere by assigning a member directly, which leaves the
    // log untouched.
    double number = 14;
    std::vector<double> number_writes;
    std::string text = "hello";
    std::vector<std::string> text_writes;
    std::string choice = "b";
    std::vector<std::string> choices_written;
    // Two choices share the value "b" on purpose: the button must pick one label, while the menu
    // marks both.
    std::vector<component::DropdownChoice> options{{"a", "Alpha"}, {"b", "Beta"}, {"b", "Bravo"}, {"c", "Charlie"}};
    bool show_text_row = true;

    Rows() {
        // The closure keeps a pointer to this object and runs on every frame, so a Rows must not
        // be copied or moved.
        w.show([this](platform::Window& window, App& app) {
            platform::Div column = platform::div().flex_col().w(platform::px(600));
            component::RenderOptions o;
            o.horizontal = true;
            column = std::move(column).child(
                SettingItem("Size", SettingField<double>(
                                        SettingFieldType::NumberInput(NumberFieldOptions{std::nullopt, 8, 72, 1}),
                                        [this](App&) { return number; },
                                        [this](double v, App&) { number_writes.push_back(number = v); }))
                    .render_item(o, window, app));
            // The item index becomes the last part of the key under which a row's input state is
            // stored.
            o.item_ix = 1;
            if (show_text_row)
                column = std::move(column).child(
                    SettingItem("Name", SettingField<std::string>(
                                            SettingFieldType::Input(), [this](App&) { return text; },
                                            [this](std::string v, App&) { text_writes.push_back(text = v); }))
                        .render_item(o, window, app));
            // Set to a fixed 2 and not counted up, so hiding the text row does not shift the
            // dropdown to another index.
            o.item_ix = 2;
            column = std::move(column).child(
                SettingItem("Mode", SettingField<SharedString>(
                                        SettingFieldType::Dropdown(options), [this](App&) { return SharedString(choice); },
                                        [this](SharedString v, App&) { choices_written.push_back(choice = v.str()); }))
                    .render_item(o, window, app));
            return platform::AnyElement(std::move(column));
        });
    }
    // The type must be the one the field stored under that key. Asking whether the key exists
    // first keeps a lookup for an absent row from running the factory.
    template <class S>
    std::shared_ptr<S> state(const std::string& key) {
        if (!w.window->has_element_state(key)) return nullptr;
        return w.window->element_state_at<std::shared_ptr<S>>(key, [] { return std::shared_ptr<S>(); });
    }
    // The numbers in the key are page, group and item, here the first row.
    std::shared_ptr<component::number::State> number_state() {
        return state<component::number::State>("number-state-0-0-0");
    }
    std::shared_ptr<component::string::State> text_state() { return state<component::string::State>("string-state-0-0-1"); }
    // Reads the live text of the input, which may differ from the value the field last wrote.
    std::string shown(const platform::Entity<component::SingleLineState>& input) {
        return input.read(w.t.app).core().text.to_string();
    }
    void focus(const platform::Entity<component::SingleLineState>& input) {
        w.window->focus(input.read(w.t.app).focus_handle);
        w.t.run_until_parked();
    }
    // Sets the text through the entity, not by keystrokes. Empty text writes nothing in a number
    // field, so this adds nothing to the log.
    void clear(const platform::Entity<component::SingleLineState>& input) {
        input.update(w.t.app, [](component::SingleLineState& s, component::SingleLineState::Cx& cx) { s.set_value("", cx); });
        w.t.run_until_parked();
    }
    // Needed after assigning a member, because these are plain values and changing one does not
    // make the window draw.
    void redraw() {
        w.window->refresh();
        w.t.run_until_parked();
    }
};

TEST(NumberField, TypingEnterBlurStepAndOutsideChangesInTheWindow) {
    Rows rows;
    auto s = rows.number_state();
    ASSERT_TRUE(s);
    EXPECT_EQ(rows.shown(s->input), "14");
    rows.focus(s->input);
    rows.clear(s->input);
    // "1" is below the minimum of 8 and is not written, so the log gets 12 alone after the second
    // digit.
    rows.w.window->simulate_input("1");
    rows.w.window->simulate_input("2");
    EXPECT_EQ(rows.number_writes, std::vector<double>{12});
    EXPECT_EQ(rows.shown(s->input), "12");

    rows.clear(s->input);
    rows.w.window->simulate_input("100");
    // 100 is above the maximum of 72, so it stays on screen unwritten until Enter limits it.
    EXPECT_EQ(rows.number_writes, std::vector<double>{12});
    EXPECT_EQ(rows.shown(s->input), "100");
    rows.w.window->simulate_keystrokes("enter");
    EXPECT_EQ(rows.number_writes, (std::vector<double>{12, 72}));
    EXPECT_EQ(rows.shown(s->input), "72");

    rows.w.window->simulate_keystrokes("cmd-a backspace");
    EXPECT_EQ(rows.shown(s->input), "");
    rows.w.window->simulate_input("5");
    // Losing focus commits just as Enter does, which turns the pending 5 into the minimum 8.
    rows.w.window->blur();
    rows.w.t.run_until_parked();
    EXPECT_EQ(rows.number_writes, (std::vector<double>{12, 72, 8}));
    EXPECT_EQ(rows.shown(s->input), "8");

    // The blur took the focus away, and the key below needs it back on the input.
    rows.focus(s->input);
    rows.w.window->simulate_keystrokes("up");
    EXPECT_EQ(rows.number_writes.back(), 9);
    EXPECT_EQ(rows.shown(s->input), "9");

    // A reset elsewhere rewrites the text without a write.
    rows.number = 30;
    rows.redraw();
    EXPECT_EQ(rows.shown(s->input), "30");
    // The four are 12, 72, 8 and 9; the change to 30 came from outside and adds none.
    EXPECT_EQ(rows.number_writes.size(), 4u);
}

TEST(StringField, EveryEditWritesOnceAndOutsideChangesReplaceTheText) {
    Rows rows;
    auto s = rows.text_state();
    ASSERT_TRUE(s);
    EXPECT_EQ(rows.shown(s->input), "hello");
    rows.focus(s->input);
    // Selecting everything lets the next input replace "hello" in a single edit, which must give
    // one write.
    rows.w.window->simulate_keystrokes("cmd-a");
    rows.w.window->simulate_input("abc");
    EXPECT_EQ(rows.text_writes, std::vector<std::string>{"abc"});
    rows.w.window->simulate_keystrokes("backspace");
    EXPECT_EQ(rows.text_writes, (std::vector<std::string>{"abc", "ab"}));
    rows.text = "outside";
    rows.redraw();
    EXPECT_EQ(rows.shown(s->input), "outside");
    // Showing the outside text must not call the setter, or the field would write back a value it
    // had just read.
    EXPECT_EQ(rows.text_writes.size(), 2u);
}

TEST(SettingFields, KeyedStatesGoWithTheirRow) {
    Rows rows;
    // Keeping this pointer holds the old state alive, so the new one cannot be given the same
    // address and the comparison at the end means something.
    auto before = rows.text_state();
    ASSERT_TRUE(before);
    rows.show_text_row = false;
    // One frame drawn without the row is enough to drop the state stored under its key.
    rows.redraw();
    EXPECT_FALSE(rows.text_state());
    rows.show_text_row = true;
    rows.redraw();
    auto after = rows.text_state();
    ASSERT_TRUE(after);
    EXPECT_NE(after.get(), before.get());
    EXPECT_NE(after->input.id(), before->input.id());
}

TEST(DropdownField, ButtonShowsFirstLabelAndMenuChecksEveryEqualValue) {
    using component::dropdown::button_label;
    Rows rows;
    EXPECT_EQ(button_label(rows.options, "b"), "Beta");
    // A value that matches no choice is shown as it is, so the button is not left blank.
    EXPECT_EQ(button_label(rows.options, "zz"), "zz");

    // Returns -1 when no menu is open, which keeps a menu that failed to open from passing as one
    // with no checks. Icons are counted within the menu's bounds only.
    auto checks = [&] {
        auto menu = rows.w.window->bounds_of("popup-menu");
        if (!menu) return -1;
        int n = 0;
        for (const std::string& icon : rows.w.icons_in(*menu)) n += icon == "icons/check.svg";
        return n;
    };
    auto open = [&] {
        platform::Bounds b = rows.w.at("btn");
        rows.w.window->simulate_click(b.center());
        rows.w.t.run_until_parked();
    };
    EXPECT_NE(rows.w.window->scene().text().find("Beta"), std::string::npos);
    open();
    // Beta and Bravo both carry the value "b", so both are marked.
    EXPECT_EQ(checks(), 2);
    // Closes the menu without choosing, so the next click opens a new one; the log at the end
    // confirms that nothing was written here.
    rows.w.window->simulate_keystrokes("escape");

    rows.choice = "zz";
    rows.redraw();
    EXPECT_NE(rows.w.window->scene().text().find("zz"), std::string::npos);
    open();
    EXPECT_EQ(checks(), 0);
    // With no choice checked, the first "down" lands on the first entry, so Enter writes "a".
    rows.w.window->simulate_keystrokes("down enter");
    EXPECT_EQ(rows.choices_written, std::vector<std::string>{"a"});
}

}  // namespace

}  // namespace setting_fields_test
