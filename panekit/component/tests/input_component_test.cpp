// The framed input and its wrappers in a window root: frame metrics, the
// suffix buttons, accessibility, the right-click menu, the pushed flags and
// the focus record.

#include "component/input/editor.hpp"
#include "component/input/editor_style.hpp"
#include "component/input/input.hpp"
#include "component/input/input_menu.hpp"
#include "component/input/number_input.hpp"

#include <gtest/gtest.h>

#include "base/input/actions.hpp"
#include "platform/accessibility.hpp"
#include "component/theme/theme.hpp"
#include "input_test_support.hpp"

namespace input_component_test {

namespace {

using component::ComponentSize;
using component::ContentType;
using component::Input;
using component::SingleLineState;
using component::TextareaState;
using component::EditorState;
using platform::App;
using platform::AnyElement;
using platform::ElementId;
using platform::Window;

// The id of the frame drawn for a state is built from the state's entity number, so a test can
// pick out one input among several in the window.
ElementId frame_id(const platform::AnyEntity& e) { return ElementId("input", static_cast<std::size_t>(e.id().value)); }

// Sets the text through the state and not by typing, so it needs no focus; it then waits until the
// effects of the change have run.
template <class S>
void set_text(component_test::RootedWindow& w, const platform::Entity<S>& state, std::string_view text) {
    state.update(w.t.app, [&](S& s, typename S::Cx& cx) { s.set_value(text, cx); });
    w.t.run_until_parked();
}

// The custom size of 20 is expected to give the metrics of `Small`, 24 high with a padding of 8,
// and not a frame 20 px high.
TEST(Input, FrameMetricsFollowTheSize) {
    struct Case {
        ComponentSize size;
        float height;     // px at a 16 px rem
        float padding_x;
    } cases[] = {
        {ComponentSize::XSmall(), 20, 4}, {ComponentSize::Small(), 24, 8}, {ComponentSize::Medium(), 32, 10},
        {ComponentSize::Large(), 44, 12}, {ComponentSize::Custom(20), 24, 8},
    };
    for (const auto& c : cases) {
        component_test::RootedWindow w;
        auto state = w.make_state<SingleLineState>();
        ComponentSize size = c.size;
        w.show([&, size](Window&, App&) { return Input(state).size(size).into_element(); });
        platform::Bounds frame = w.at(frame_id(state));
        platform::Bounds text = w.at("input-state");
        EXPECT_FLOAT_EQ(frame.size.height, c.height) << c.height;
        // For `XSmall` the text starts 5 px from the frame's edge: 1 for the border and 4 for the
        // padding.
        EXPECT_FLOAT_EQ(text.left() - frame.left(), c.padding_x + 1) << c.height;  // padding inside the 1 px border
    }
}

// A multi-line field keeps its padding inside the text view, so that the view reaches to the
// border. A single line has the padding on the frame instead, as the test above measures.
TEST(Input, TextAreaIsInsetInsteadOfPadded) {
    component_test::RootedWindow w;
    auto area = w.make_state<TextareaState>();
    w.show([&](Window&, App&) {
        return AnyElement(platform::div().child(component::Textarea(area).height(platform::px(100)).into_element()));
    });
    platform::Bounds frame = w.at(frame_id(area));
    EXPECT_FLOAT_EQ(w.at("input-state").left(), frame.left() + 1);
    EXPECT_FLOAT_EQ(frame.size.height, 100);
    EXPECT_EQ(area.read(w.t.app).view.padding, (input::TextPadding{8, 10, 8, 10}));

    w.show([&](Window&, App&) {
        return Input(component::TextInputState(area))
            .suffix(AnyElement(platform::div().id("tail").w(platform::px(10)).h(platform::px(10))))
            .into_element();
    });
    // The suffix has no text view to inset it and must keep its own distance: 1 px of border and
    // 10 of padding. With the frame's right edge at 200, the suffix ends at 189.
    EXPECT_FLOAT_EQ(w.at("tail").right(), w.at(frame_id(area)).right() - 1 - 10);
}

TEST(Input, TwoInputsOfOneStateShareTheFrame) {
    component_test::RootedWindow w;
    auto state = w.make_state<SingleLineState>();
    w.show([&](Window&, App&) {
        return AnyElement(platform::div()
                              .child(Input(state).into_element())
                              .child(Input(state).into_element()));
    });
    // The focus of the frame is stored under the number of the state, not of the element, which is
    // how two frames of one state come to share it.
    EXPECT_TRUE(w.window->has_element_state("input-frame-focus/" + std::to_string(state.id().value)));
    // Focus in one frame shows in the other: both draw the ring.
    state.read(w.t.app).focus_handle.focus(*w.window);
    w.t.run_until_parked();
    int rings = 0;
    for (const auto& item : w.window->scene().items()) {
        const auto* q = std::get_if<platform::Quad>(&item.primitive);
        // Counts the quads with a border in the ring colour and 1 px wide at the top, one for each
        // focused frame.
        if (q && q->border_color == component::Theme::global(w.t.app).colors.ring && q->border_widths.top == 1) ++rings;
    }
    EXPECT_EQ(rings, 2);
}

// Starting from the first row, which shows the button, each later row changes a single condition,
// so every one of them is shown to hide it by itself.
TEST(Input, ClearButtonShowsOnlyForAnEditableNonEmptyLine) {
    struct Case {
        bool cleanable, disabled, read_only, loading;
        const char* text;
        bool textarea;
        bool shown;
    } cases[] = {
        {true, false, false, false, "abc", false, true},  {false, false, false, false, "abc", false, false},
        {true, true, false, false, "abc", false, false},  {true, false, true, false, "abc", false, false},
        {true, false, false, true, "abc", false, false},  {true, false, false, false, "", false, false},
        {true, false, false, false, "abc", true, false},
    };
    for (const auto& c : cases) {
        component_test::RootedWindow w;
        auto line = w.make_state<SingleLineState>();
        // Both states get the same text and loading flag in every case; `textarea` only chooses
        // which of them is drawn.
        auto area = w.make_state<TextareaState>();
        set_text(w, line, c.text);
        set_text(w, area, c.text);
        line.update(w.t.app, [&](SingleLineState& s, SingleLineState::Cx& cx) { s.set_loading(c.loading, cx); });
        area.update(w.t.app, [&](TextareaState& s, TextareaState::Cx& cx) { s.set_loading(c.loading, cx); });
        w.show([&](Window&, App&) {
            Input input = c.textarea ? Input(component::TextInputState(area)) : Input(line);
            return std::move(input).cleanable(c.cleanable).disabled(c.disabled).read_only(c.read_only).into_element();
        });
        EXPECT_EQ(w.has("clean"), c.shown) << c.cleanable << c.disabled << c.read_only << c.loading << c.text
                                           << c.textarea;
    }
}

TEST(Input, CleanEmptiesTheFieldAndKeepsTheFocus) {
    component_test::RootedWindow w;
    auto state = w.make_state<SingleLineState>();
    w.show([&](Window&, App&) { return Input(state).cleanable(true).into_element(); });
    state.read(w.t.app).focus_handle.focus(*w.window);
    w.t.run_until_parked();
    w.window->simulate_input("hello");
    w.t.run_until_parked();
    ASSERT_TRUE(w.has("clean"));
    w.window->simulate_click(w.at("clean").center());
    w.t.run_until_parked();
    EXPECT_EQ(state.read(w.t.app).core().text.to_string(), "");
    // The click lands on the button, yet the field must keep the focus so that typing can go on.
    EXPECT_TRUE(state.read(w.t.app).focus_handle.is_focused(*w.window));
    // The button depends on the text, so it disappears together with what it cleared.
    EXPECT_FALSE(w.has("clean"));
}

// The toggle works on the state's own `masked` flag, and the icon is read again after the click to
// see that it follows that flag.
TEST(Input, MaskToggleShowsTheTextAndSwitchesItsIcon) {
    component_test::RootedWindow w;
    auto state = w.make_state<SingleLineState>();
    state.update(w.t.app, [](SingleLineState& s, SingleLineState::Cx&) { s.configure().masked = true; });
    set_text(w, state, "secret");
    w.show([&](Window&, App&) { return Input(state).mask_toggle(true).into_element(); });
    EXPECT_EQ(w.icons_in(w.at("toggle-mask")), std::vector<std::string>{"icons/eye.svg"});
    w.window->simulate_click(w.at("toggle-mask").center());
    w.t.run_until_parked();
    EXPECT_FALSE(state.read(w.t.app).core().masked);
    EXPECT_EQ(w.icons_in(w.at("toggle-mask")), std::vector<std::string>{"icons/eye-off.svg"});
}

TEST(Input, AccessibilityValueLabelAndRole) {
    component_test::RootedWindow w;
    // The values checked below are filled in only while the window records accessibility, so the
    // test stops if it does not.
    ASSERT_TRUE(platform::records_accessibility(*w.window, w.t.app));
    auto plain = w.make_state<SingleLineState>();
    auto masked = w.make_state<SingleLineState>();
    // This state never gets `masked` set: its content type alone has to keep `abc` out of the
    // exposed value.
    auto password = w.make_state<SingleLineState>();
    auto area = w.make_state<TextareaState>();
    for (auto* s : {&plain, &masked, &password}) set_text(w, *s, "abc");
    masked.update(w.t.app, [](SingleLineState& s, SingleLineState::Cx&) {
        s.configure().masked = true;
        s.placeholder = "Secret";
    });
    // A placeholder that only repeats the mask's names nothing.
    plain.update(w.t.app, [](SingleLineState& s, SingleLineState::Cx&) {
        s.configure().mask_pattern = input::MaskPattern::pattern("(999)");
        s.placeholder = *s.core().mask_pattern.placeholder();
    });
    w.show([&](Window&, App&) {
        return AnyElement(platform::div()
                              .child(Input(plain).into_element())
                              .child(Input(masked).into_element())
                              .child(Input(password).content_type(ContentType::Password).into_element())
                              .child(component::Textarea(area).into_element()));
    });
    auto plain_a11y = w.window->accessibility_of(frame_id(plain)).value();
    // The placeholder is the one made from the mask, so it must not serve as a label, though it is
    // still exposed as a placeholder.
    EXPECT_EQ(plain_a11y.label, "");
    EXPECT_FALSE(plain_a11y.placeholder.empty());
    auto masked_a11y = w.window->accessibility_of(frame_id(masked)).value();
    EXPECT_EQ(masked_a11y.value, "");
    // With a placeholder of its own the field takes its label from it, while the value stays empty
    // because the text is masked.
    EXPECT_EQ(masked_a11y.label, "Secret");
    EXPECT_EQ(w.window->accessibility_of(frame_id(password))->value, "");
    EXPECT_EQ(w.window->accessibility_of(frame_id(password))->role, "password-input");
    EXPECT_EQ(w.window->accessibility_of(frame_id(area))->role, "multi-line-text-input");

    // Content types without a role of their own, here `Username` and `Plain`, fall back to
    // `text-input`.
    struct RoleCase {
        ContentType type;
        const char* role;
    } roles[] = {{ContentType::Tel, "phone-input"},      {ContentType::Email, "email-input"},
                 {ContentType::Url, "url-input"},        {ContentType::NewPassword, "password-input"},
                 {ContentType::DateTime, "date-time-input"}, {ContentType::Bday, "date-input"},
                 {ContentType::Username, "text-input"},  {ContentType::Plain, "text-input"}};
    for (const auto& r : roles) {
        ContentType type = r.type;
        w.show([&, type](Window&, App&) { return Input(plain).content_type(type).into_element(); });
        EXPECT_EQ(w.window->accessibility_of(frame_id(plain))->role, r.role);
    }
    w.show([&](Window&, App&) {
        // A role set by the caller goes before the one derived from the content type.
        return Input(plain).role(input::RoleOverride::set("search")).into_element();
    });
    EXPECT_EQ(w.window->accessibility_of(frame_id(plain))->role, "search");
}

TEST(Input, PlainFieldExposesItsWholeTextOnlyWhileRecording) {
    component_test::RootedWindow w;
    auto state = w.make_state<SingleLineState>();
    set_text(w, state, "first line");
    w.show([&](Window&, App&) { return Input(state).into_element(); });
    EXPECT_EQ(w.window->accessibility_of(frame_id(state))->value, "first line");
    platform::set_records_accessibility(*w.window, w.t.app, false);
    // The accessibility data belongs to a drawn frame, so the change of the flag shows only after
    // another draw.
    w.window->refresh();
    w.t.run_until_parked();
    EXPECT_EQ(w.window->accessibility_of(frame_id(state))->value, "");
}

TEST(Input, SetValueReplacesTheTextUnlessDisabledOrReadOnly) {
    component_test::RootedWindow w;
    auto state = w.make_state<SingleLineState>();
    set_text(w, state, "old");
    bool read_only = false, disabled = false;
    w.show([&](Window&, App&) { return Input(state).read_only(read_only).disabled(disabled).into_element(); });
    // The action is dispatched along the path to the focused element, so without the focus the
    // input would not receive it.
    state.read(w.t.app).focus_handle.focus(*w.window);
    w.t.run_until_parked();
    // Returns whether anything handled the action, which tells a value taken and ignored from one
    // that was refused.
    auto set = [&](platform::AccessibilityValue v) {
        bool handled = w.window->dispatch_action(platform::SetAccessibilityValue(std::move(v)));
        w.t.run_until_parked();
        return handled;
    };
    EXPECT_TRUE(set(3.0));  // not a string: taken and ignored
    EXPECT_EQ(state.read(w.t.app).core().text.to_string(), "old");
    EXPECT_TRUE(set(std::string("brand new")));
    const auto& s = state.read(w.t.app);
    EXPECT_EQ(s.core().text.to_string(), "brand new");
    // The caret goes behind the new text: `brand new` is 9 bytes long, and nothing is left
    // selected.
    EXPECT_EQ(s.core().selections.active().head(), 9u);
    EXPECT_TRUE(s.core().selections.active().is_empty());

    // Each round clears both flags and sets one, so each is shown to refuse the value without help
    // from the other.
    for (auto* flag : {&read_only, &disabled}) {
        read_only = disabled = false;
        *flag = true;
        w.window->refresh();
        w.t.run_until_parked();
        EXPECT_FALSE(set(std::string("changed")));
        EXPECT_EQ(state.read(w.t.app).core().text.to_string(), "brand new");
    }
}

TEST(InputMenu, ItemsAndEnabledFlags) {
    using R = input::RightClickMenuRequest;
    // Writes a menu as one string: a bar for a separator, 1 for an enabled row and 0 for a
    // disabled one. `001|1` reads as Cut and Copy off, Paste on, then Select All on after a
    // separator.
    auto flags = [](const R& r, bool clipboard) {
        std::string out;
        for (const auto& item : component::default_input_menu(r, clipboard)) {
            if (item.separator) out += "|";
            else out += item.enabled ? "1" : "0";
        }
        return out;
    };
    // Builds a request from its defaults and changes only what the case is about.
    auto with = [](auto f) {
        R r;
        f(r);
        return r;
    };
    struct Case {
        R request;
        bool clipboard;
        const char* expected;  // Cut Copy Paste | Select All, code editors first Go to / Code Actions |
    } cases[] = {
        {with([](R& r) { r.has_selection = true; }), true, "111|1"},
        {with([](R&) {}), true, "001|1"},                                        // nothing selected
        {with([](R& r) { r.has_selection = true; }), false, "110|1"},           // empty clipboard
        {with([](R& r) { r.has_selection = r.read_only = true; }), true, "010|1"},
        {with([](R& r) { r.has_selection = r.masked = true; }), true, "001|1"},
        {with([](R& r) { r.has_selection = r.disabled = true; }), true, "010|1"},
        {with([](R& r) { r.code_editor = true; }), true, "00|001|1"},
        {with([](R& r) { r.code_editor = r.can_go_to_definition = r.has_code_actions = true; }), true, "11|001|1"},
        {with([](R& r) { r.code_editor = r.can_go_to_definition = r.has_code_actions = r.read_only = true; }), true,
         "10|000|1"},
    };
    // Taken together, Cut and Copy need a selection, and a masked field offers neither. A
    // read-only or disabled field keeps Copy but loses Cut and Paste. A read-only code editor can
    // still go to a definition but gets no code actions.
    for (const auto& c : cases) EXPECT_EQ(flags(c.request, c.clipboard), c.expected);

    R code;
    code.code_editor = true;
    std::vector<std::string> labels;
    // The rows carry translation keys and not the shown texts, so this list does not depend on the
    // locale.
    for (const auto& item : component::default_input_menu(code, true))
        if (!item.separator) labels.push_back(item.label_key);
    EXPECT_EQ(labels, (std::vector<std::string>{"Input.Go to Definition", "Input.Show Code Actions", "Input.Cut",
                                                "Input.Copy", "Input.Paste", "Input.Select All"}));
}

TEST(InputMenu, RightClickShowsTheDrawnMenuAndItsChoiceReachesTheInput) {
    component_test::RootedWindow w;
    auto state = w.make_state<SingleLineState>();
    bool disabled = false;
    w.show([&](Window&, App&) { return Input(state).disabled(disabled).into_element(); });
    state.read(w.t.app).focus_handle.focus(*w.window);
    w.t.run_until_parked();
    w.window->simulate_input("hello");
    w.t.run_until_parked();
    const ElementId frame("input", static_cast<std::size_t>(state.id().value));
    // The point is taken before a menu is open and used for every right click, so the menu's
    // position can be compared with it.
    const platform::Point inside = w.at(frame).center();
    auto right_click = [&] {
        w.window->simulate_mouse_down(inside, platform::MouseButton::right);
        w.window->simulate_mouse_up(inside, platform::MouseButton::right);
        w.t.run_until_parked();
    };
    // Finds a row by its drawn label. The result is the origin of the text, so the clicks below
    // add a small offset to land inside the row.
    auto row_of = [&](const std::string& label) -> std::optional<platform::Point> {
        for (auto* g : w.window->scene().all<platform::GlyphRun>())
            if (g->text == label) return g->origin;
        return std::nullopt;
    };
    right_click();
    ASSERT_TRUE(w.has("popup-menu"));
    // Allows 1 px of tolerance to the left of the click.
    EXPECT_GE(w.at("popup-menu").left(), inside.x - 1);  // at the click
    for (const char* label : {"Cut", "Copy", "Paste", "Select All"}) EXPECT_TRUE(row_of(label)) << label;
    // Nothing selected: Cut cannot be chosen and leaves the menu open.
    w.window->simulate_click(*row_of("Cut") + platform::Point{2, 4});
    w.t.run_until_parked();
    EXPECT_TRUE(w.has("popup-menu"));
    w.window->simulate_click(*row_of("Select All") + platform::Point{2, 4});
    w.t.run_until_parked();
    EXPECT_FALSE(w.has("popup-menu"));
    const auto& s = state.read(w.t.app);
    // `hello` is 5 bytes long, so Select All gives 0 to 5. This shows that the action chosen in
    // the menu was carried out by the input behind it.
    EXPECT_EQ(s.core().selections.active().start, 0u);
    EXPECT_EQ(s.core().selections.active().end, 5u);
    // The menu must leave the focus with the input once it closes.
    EXPECT_TRUE(s.focus_handle.is_focused(*w.window));

    // A disabled input offers no menu.
    disabled = true;
    // The view reads `disabled` by reference each time it is drawn, so the new value takes effect
    // with this redraw.
    w.window->refresh();
    w.t.run_until_parked();
    right_click();
    EXPECT_FALSE(w.has("popup-menu"));
}

// A code editor with its own menu builder: the builder's rows are shown in
// place of the default ones, built at each click from the click's
// conditions; a builder that adds no row shows no menu at all.
TEST(InputMenu, AnEditorsBuilderReplacesTheDefaultMenu) {
    component_test::RootedWindow w;
    auto state = w.make_state<EditorState>();
    bool add_rows = true;
    std::vector<bool> selections_seen;
    component::ContextMenuBuilder builder = [&](component::NativeMenu menu, const input::RightClickMenuRequest& r,
                                                Window&, App&) {
        // Keeps one entry for each call of the builder; the length of the list is the number of
        // menus built.
        selections_seen.push_back(r.has_selection);
        // Handing the menu back as it came is how a builder says that it has nothing to show.
        if (!add_rows) return menu;
        return std::move(menu).menu_with("Only Mine", false, false, std::nullopt, input::SelectAll{}.boxed_clone());
    };
    w.show([&](Window&, App&) {
        return component::Editor(state).height(platform::px(120)).context_menu(builder).into_element();
    });
    set_text(w, state, "some code");
    state.read(w.t.app).focus_handle.focus(*w.window);
    w.t.run_until_parked();
    const platform::Point inside = w.at(frame_id(state)).center();
    auto right_click = [&] {
        w.window->simulate_mouse_down(inside, platform::MouseButton::right);
        w.window->simulate_mouse_up(inside, platform::MouseButton::right);
        w.t.run_until_parked();
    };
    auto shown = [&](const std::string& label) {
        for (auto* g : w.window->scene().all<platform::GlyphRun>())
            if (g->text == label) return true;
        return false;
    };
    right_click();
    ASSERT_TRUE(w.has("popup-menu"));
    EXPECT_TRUE(shown("Only Mine"));
    EXPECT_FALSE(shown("Cut")) << "the default rows are not added";
    EXPECT_FALSE(shown("Go to Definition"));
    w.window->simulate_keystrokes("escape");
    w.t.run_until_parked();
    // The first menu has to be gone here, or the check after the second click could not tell a
    // leftover from a new one.
    ASSERT_FALSE(w.has("popup-menu"));

    add_rows = false;
    right_click();
    EXPECT_FALSE(w.has("popup-menu")) << "an empty menu of the builder shows nothing, not the default one";
    EXPECT_EQ(selections_seen.size(), 2u) << "built afresh at each click";
}

TEST(Input, FoldChevronsAreSmallButtonsSelectedWhileFolded) {
    component_test::RootedWindow w;
    auto style = component::themed_editor_style(input::InputEditorStyle{}, w.t.app);
    ASSERT_TRUE(style.fold_icon_builder);
    w.show([&](Window&, App&) {
        return AnyElement(platform::div()
                              .flex_row()
                              .items(platform::Align::start)
                              .child((*style.fold_icon_builder)(3, true))
                              .child((*style.fold_icon_builder)(4, false)));
    });
    EXPECT_EQ(w.at(ElementId("fold-icon", 3)).size, (platform::Size{14, 14}));
    auto states = [&](std::size_t line) { return w.window->accessibility_of(ElementId("fold-icon", line))->states; };
    EXPECT_EQ(states(3), std::vector<std::string>{"selected"});
    EXPECT_TRUE(states(4).empty());
    EXPECT_EQ(w.icons_in(w.at(ElementId("fold-icon", 3))), std::vector<std::string>{"icons/chevron-right.svg"});
}

TEST(Input, FlagsNotifyTheStateOnlyWhenTheyChange) {
    component_test::RootedWindow w;
    auto state = w.make_state<SingleLineState>();
    int notified = 0;
    auto observer = w.t.app.observe(state.id(), [&](App&) {
        ++notified;
        return true;
    });
    bool disabled = false;
    w.show([&](Window&, App&) { return Input(state).disabled(disabled).into_element(); });
    // Drawing the input for the first time may notify as well, so the count starts from zero once
    // the window is up.
    notified = 0;
    disabled = true;
    w.window->refresh();
    w.t.run_until_parked();
    // One changed flag gives one notification, even though the change is pushed while the frame is
    // being drawn.
    EXPECT_EQ(notified, 1);
    EXPECT_TRUE(state.read(w.t.app).core().disabled);
    w.window->refresh();
    w.t.run_until_parked();
    // A redraw with the same flag must stay silent. If every draw notified the state, each frame
    // would ask for the next and the window would not come to rest.
    EXPECT_EQ(notified, 1);
}

TEST(Input, ReadOnlyEndsReplaceMode) {
    component_test::RootedWindow w;
    auto state = w.make_state<EditorState>();
    // Opens the search with its replace row directly in the state, so the test does not depend on
    // keys or buttons to get there.
    state.update(w.t.app, [](EditorState& s, EditorState::Cx&) {
        s.search.open = true;
        s.search.replace_mode = true;
    });
    bool read_only = false;
    w.show([&](Window&, App&) { return component::Editor(state).read_only(read_only).into_element(); });
    EXPECT_TRUE(state.read(w.t.app).search.replace_mode);
    read_only = true;
    w.window->refresh();
    w.t.run_until_parked();
    // Replacing would change the text, so turning read-only on has to end that mode too.
    EXPECT_FALSE(state.read(w.t.app).search.replace_mode);
    read_only = false;  // turning it off leaves the mode alone
    state.update(w.t.app, [](EditorState& s, EditorState::Cx&) { s.search.replace_mode = true; });
    w.window->refresh();
    w.t.run_until_parked();
    EXPECT_TRUE(state.read(w.t.app).search.replace_mode);
}

TEST(Input, AnIdleFocusedInputSettlesAfterOneFrame) {
    component_test::RootedWindow w;
    auto state = w.make_state<SingleLineState>();
    auto other = w.make_state<SingleLineState>();
    w.show([&](Window&, App&) {
        return AnyElement(platform::div().child(Input(state).into_element()).child(Input(other).into_element()));
    });
    state.read(w.t.app).focus_handle.focus(*w.window);
    w.t.run_until_parked();
    // Reads which input the window's root has on record as focused. The value is empty when there
    // is none, as after the blur below.
    auto record = [&] {
        return component::Root::try_update(*w.window, w.t.app, [](component::Root& r, Window&, component::Root::Context&) {
                   return r.focused_input();
               }).value();
    };
    EXPECT_EQ(record(), component::TextInputState(state).any());
    w.window->refresh();
    // The refresh asks for one frame and that must be all. A second one would mean that drawing a
    // focused input changes something again and so keeps the window busy.
    EXPECT_EQ(w.window->run_until_settled(), 1);
    other.read(w.t.app).focus_handle.focus(*w.window);
    w.t.run_until_parked();
    // The record must move to the second input, not stay with the first or go empty.
    EXPECT_EQ(record(), component::TextInputState(other).any());
    w.window->blur();
    w.t.run_until_parked();
    EXPECT_EQ(record(), std::nullopt);
    w.window->refresh();
    // The same holds with nothing focused: clearing the record must not be repeated on each draw.
    EXPECT_EQ(w.window->run_until_settled(), 1);
}

// The two wrappers differ on purpose here: a focused `Editor` draws no ring, while a focused
// `Textarea` does. The second half therefore also shows that the ring would be found if it were
// drawn.
TEST(Wrappers, EditorHasNoRingAndTakesTheCallersFontSize) {
    component_test::RootedWindow w;
    auto editor = w.make_state<EditorState>();
    auto area = w.make_state<TextareaState>();
    platform::Hsla ring = component::Theme::global(w.t.app).colors.ring;
    w.show([&](Window&, App&) {
        return component::Editor(editor)
            .height(platform::px(80))
            .style([](platform::StyleRefinement& s) { s.text.font_size = 21; })
            .into_element();
    });
    editor.read(w.t.app).focus_handle.focus(*w.window);
    w.t.run_until_parked();
    EXPECT_FALSE(w.painted_border(ring));
    // Looks for a run of 21 px text twice, before and after the field has content, and is
    // satisfied by either, so it does not matter what an empty editor draws.
    bool font_21 = false;
    for (const auto& item : w.window->scene().items())
        if (const auto* g = std::get_if<platform::GlyphRun>(&item.primitive)) font_21 |= g->font_size == 21;
    set_text(w, editor, "x");
    for (const auto& item : w.window->scene().items())
        if (const auto* g = std::get_if<platform::GlyphRun>(&item.primitive)) font_21 |= g->font_size == 21;
    EXPECT_TRUE(font_21);

    w.show([&](Window&, App&) { return component::Textarea(area).height(platform::px(80)).into_element(); });
    area.read(w.t.app).focus_handle.focus(*w.window);
    w.t.run_until_parked();
    EXPECT_TRUE(w.painted_border(ring));
}

// Starts disabled and focused at once: the ring must be missing although the focus is there, and
// the border is drawn at half its opacity. Enabling the field then brings the ring without
// focusing it again.
TEST(Wrappers, NumberInputLooks) {
    component_test::RootedWindow w;
    auto number = w.make_state<SingleLineState>();
    set_text(w, number, "4");
    const auto& theme = component::Theme::global(w.t.app);
    bool disabled = true;
    ComponentSize size = ComponentSize::Small();
    auto frame = [&] { return ElementId("number-input-frame", static_cast<std::size_t>(number.id().value)); };
    w.show([&](Window&, App&) { return component::NumberInput(number).size(size).disabled(disabled).into_element(); });
    number.read(w.t.app).focus_handle.focus(*w.window);
    w.t.run_until_parked();
    EXPECT_FALSE(w.painted_border(theme.colors.ring));
    EXPECT_TRUE(w.painted_border(theme.colors.input_border.opacity(0.5f)));
    bool half = false;
    // Beside the paler border colour, something in the scene must itself be painted at an opacity
    // of 0.5.
    for (const auto& item : w.window->scene().items())
        if (std::get_if<platform::Quad>(&item.primitive) && item.opacity == 0.5f) half = true;
    EXPECT_TRUE(half);

    disabled = false;
    w.window->refresh();
    w.t.run_until_parked();
    EXPECT_TRUE(w.painted_border(theme.colors.ring));
    // The same height as a plain input of size `Small`, so that the two line up in a row.
    EXPECT_FLOAT_EQ(w.at(frame()).size.height, 24);
    EXPECT_GE(w.at("decrement").size.width, 24);
    EXPECT_GE(w.at("increment").size.width, 24);
    // "+" steps the value.
    w.window->simulate_click(w.at("increment").center());
    w.t.run_until_parked();
    // The field starts at 4 and the click adds one step of 1.
    EXPECT_EQ(number.read(w.t.app).core().text.to_string(), "5");
}

TEST(Wrappers, SquareThemeGivesSquareStepButtons) {
    component_test::RootedWindow w;
    auto number = w.make_state<SingleLineState>();
    // The radius is changed before the input is shown, so the first frame is already drawn with
    // it.
    w.t.app.update_global<component::Theme>([](component::Theme& t, App&) { t.radius = 0; });
    w.show([&](Window&, App&) { return component::NumberInput(number).into_element(); });
    platform::Bounds dec = w.at("decrement");
    w.window->simulate_mouse_move(dec.center());  // hovered, the button paints its background
    w.t.run_until_parked();
    int painted = 0;
    for (const auto& item : w.window->scene().items()) {
        const auto* q = std::get_if<platform::Quad>(&item.primitive);
        // Takes only quads with exactly the bounds of the button, which leaves out the frame and
        // everything else in the window.
        if (!q || q->bounds != dec) continue;
        ++painted;
        EXPECT_EQ(q->corner_radii, platform::Corners<float>::all(0));
    }
    // Without this the test would pass even if the button painted nothing and no corner had been
    // compared.
    EXPECT_GT(painted, 0);
}

}  // namespace

}  // namespace input_component_test
