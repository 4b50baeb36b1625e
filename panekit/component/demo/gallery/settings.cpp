// The gallery's settings screen: two pages (an editor page with a switch, a
// number field and a dropdown, and a page of its own), searchable and
// resettable. It reports the values the fields wrote, the search text, the
// boxes of the search field, the switch and the number input, and whether
// the "Reset All" button is shown.

#include "gallery/section.hpp"

#include "component/setting/fields/number.hpp"
#include "component/setting/settings.hpp"
#include "platform/context.hpp"
#include "platform/div.hpp"
#include "platform/numbers.hpp"
#include "platform/window.hpp"

#include <memory>

#include <fmt/format.h>

namespace gallery {

namespace settings {

using component::NumberFieldOptions;
using component::SettingField;
using component::SettingFieldType;
using component::SettingGroup;
using component::SettingItem;
using component::SettingPage;
using component::SharedString;
using platform::App;

// The store behind the settings screen: the fields read and write it, and report prints it. Each
// initial value equals the default_value given to its field in pages, so no setting starts out
// changed; edit the two together.
struct Values {
    bool soft_wrap = true;
    double font_size = 14;
    std::string theme = "light";
    bool check_updates = true;
    std::string name = "notes";
};

// Describes the whole screen and is called again for each drawing. The getters and setters each
// hold their own copy of the shared pointer, so they keep the values alive and see the latest
// ones, however often the pages are rebuilt.
std::vector<SettingPage> pages(const std::shared_ptr<Values>& v) {
    // The order of the items matters: the font size is the second one here, and report looks up
    // its number field by that position.
    SettingGroup editor =
        SettingGroup()
            .title("Editor")
            .description("How notes are shown while you edit them.")
            .item(SettingItem("Soft Wrap", SettingField<bool>(
                                               SettingFieldType::Switch(), [v](App&) { return v->soft_wrap; },
                                               [v](bool on, App&) { v->soft_wrap = on; })
                                               .default_value(true))
                      .description(std::string("Break long lines at the edge of the window.")))
            .item(SettingItem("Font Size",
                              SettingField<double>(
                                  SettingFieldType::NumberInput(NumberFieldOptions{std::nullopt, 8, 72, 1}),
                                  [v](App&) { return v->font_size; }, [v](double size, App&) { v->font_size = size; })
                                  .default_value(14))
                      .keywords({"text", "zoom"}));
    // Each choice pairs the stored value with the label on screen, so picking "Dark" stores "dark"
    // and the report says theme=dark. The field works with SharedString while the store keeps a
    // std::string, hence the conversion in both directions.
    SettingGroup looks = SettingGroup().title("Appearance").item(SettingItem(
        "Theme", SettingField<SharedString>(SettingFieldType::Dropdown({{"light", "Light"}, {"dark", "Dark"}, {"system", "System"}}),
                                            [v](App&) { return SharedString(v->theme); },
                                            [v](SharedString t, App&) { v->theme = t.str(); })
                     .default_value(SharedString("light"))));
    // The second page shows a checkbox and a plain text field. The text setter receives its own
    // string and can therefore move it into the store.
    SettingGroup general =
        SettingGroup()
            .title("General")
            .item(SettingItem("Check for updates", SettingField<bool>(
                                                       SettingFieldType::Checkbox(), [v](App&) { return v->check_updates; },
                                                       [v](bool on, App&) { v->check_updates = on; })
                                                       .default_value(true)))
            .item(SettingItem("Notes folder name",
                              SettingField<std::string>(SettingFieldType::Input(), [v](App&) { return v->name; },
                                                        [v](std::string n, App&) { v->name = std::move(n); })
                                  .default_value(std::string("notes"))));
    // The order fixes the page numbers, with the editor page as 0 and the general page as 1, and
    // the order of the groups does the same within a page. The lookup of the font field in report
    // depends on both.
    return {SettingPage("Editor").description("Settings of the note editor.").groups({std::move(editor), std::move(looks)}),
            SettingPage("General").group(std::move(general))};
}

}  // namespace settings

// Here the values live in the section's two functions and not in the window. Each call makes a new
// store, so render and report agree only when they come from the same Section.
Section settings_section() {
    using namespace settings;
    auto values = std::make_shared<Values>();
    Section s;
    s.title = "Settings";
    // The store is captured by a shared pointer and passed to pages at each drawing. The
    // identifier "gallery-settings" ties the rebuilt component to the state it keeps between
    // drawings.
    s.render = [values](platform::Window&, App&) -> platform::AnyElement {
        return platform::AnyElement(platform::div()
                                        .w(platform::px(900))
                                        .h(platform::px(520))
                                        .border(1)
                                        .child(component::Settings("gallery-settings")
                                                   .pages(pages(values))
                                                   .initial_sidebar_width(220)
                                                   .into_element()));
    };
    // Combines three sources: the shared values as the setters left them, the component's own
    // state for the search text and the page, and the window for the boxes.
    s.report = [values](platform::Window& window, App& app) -> std::string {
        // Must use the same identifier as render, otherwise this would not be the state of the
        // screen that was drawn.
        auto state = component::Settings("gallery-settings").state(window, app);
        const auto& st = state.read(app);
        // The font size row: page 0, group 0, item 1.
        std::optional<platform::Bounds> font;
        // The check comes first because element_state_at is given a function that makes a missing
        // entry, and a report should not create state for a field that was never drawn. In that
        // case `font` stays empty and is written as "none".
        if (window.has_element_state("number-state-0-0-1")) {
            auto number = window.element_state_at<std::shared_ptr<component::number::State>>(
                "number-state-0-0-1", [] { return std::shared_ptr<component::number::State>(); });
            // The stored pointer can itself be empty. When it is set, the number of its input
            // entity completes the identifier under which the box is found.
            if (number)
                font = window.bounds_of(platform::ElementId("number-input", static_cast<std::size_t>(number->input.id().value)));
        }
        // The arguments must stay in the order of the keys. A reset button that is not laid out
        // gives reset_all=none, which is how the report tells that it is hidden.
        return fmt::format(
            "soft_wrap={}\nfont_size={}\ntheme={}\ncheck_updates={}\nfolder_name={}\nsearch={}\nsettings_page={}\n"
            "search_field={}\nsoft_wrap_switch={}\nfont_field={}\nreset_all={}\n",
            values->soft_wrap ? 1 : 0, platform::numbers::format_f64(values->font_size), values->theme,
            values->check_updates ? 1 : 0, values->name, st.query(app), st.selected_page,
            box_text(window.bounds_of("header")), box_text(window.bounds_of("check")), box_text(font), box_text(window.bounds_of("reset")));
    };
    return s;
}

}  // namespace gallery
