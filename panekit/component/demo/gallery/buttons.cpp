// The gallery's buttons: every variant at every size, an outline row, and a
// selected, a disabled and a loading button.

#include "gallery/section.hpp"

#include "component/button.hpp"
#include "component/theme/theme.hpp"
#include "platform/div.hpp"
#include "platform/text.hpp"
#include "platform/window.hpp"

#include <algorithm>
#include <memory>

#include <fmt/format.h>

namespace gallery {

namespace buttons {

using component::Button;
using component::ButtonVariant;
using component::ComponentSize;
using platform::AnyElement;
using platform::div;

// name serves as the caption and as part of the element id, so two entries with the same name
// would give buttons with clashing ids.
struct Shown {
    const char* name;
    ButtonVariant variant;
};

// The order here is the order of the rows. The list is built again on each call, which means once
// per render. The custom variant's four colours share hue 0.75 and saturation 0.6 and differ in
// lightness or alpha.
std::vector<Shown> variants() {
    const component::ButtonCustomVariant custom{platform::Hsla{0.75f, 0.6f, 0.5f, 1}, platform::Hsla{0.75f, 0.6f, 0.3f, 1},
                                                platform::Hsla{0.75f, 0.6f, 0.5f, 0.35f},
                                                platform::Hsla{0.75f, 0.6f, 0.5f, 0.5f}, true};
    return {{"Default", ButtonVariant::Default()}, {"Primary", ButtonVariant::Primary()},
            {"Secondary", ButtonVariant::Secondary()}, {"Danger", ButtonVariant::Danger()},
            {"Info", ButtonVariant::Info()},       {"Success", ButtonVariant::Success()},
            {"Warning", ButtonVariant::Warning()}, {"Ghost", ButtonVariant::Ghost()},
            {"Link", ButtonVariant::Link()},       {"Text", ButtonVariant::Text()},
            {"Custom", ButtonVariant::Custom(custom)}};
}

struct Sizes {
    const char* name;
    ComponentSize size;
};

// One column per entry: with the eleven variants this makes 55 buttons. As with Shown, the names
// go into element ids and must differ from each other.
const Sizes kSizes[] = {{"xs", ComponentSize::XSmall()}, {"sm", ComponentSize::Small()}, {"md", ComponentSize::Medium()},
                        {"lg", ComponentSize::Large()}, {"px", ComponentSize::Custom(28)}};

// What the section remembers between renders. It is held by a shared_ptr because render writes it
// and report reads it, and both outlive buttons_section.
struct Seen {
    platform::Bounds primary;
    platform::Bounds link;
    int clicks = 0;
};

}  // namespace buttons

Section buttons_section() {
    using namespace buttons;
    // Both callbacks capture the pointer, so copies of the Section, such as the one main puts in
    // its list of chosen sections, still share one Seen.
    auto seen = std::make_shared<Seen>();
    Section s;
    s.title = "Buttons";
    s.render = [seen](platform::Window&, platform::App&) -> AnyElement {
        platform::Div grid = div().flex_col().gap(platform::px(4));
        for (const Shown& v : variants()) {
            platform::Div row = div().flex_row().gap(platform::px(6)).items(platform::Align::center);
            for (const Sizes& z : kSizes) {
                // For example "button-Primary-md". The outline row further down uses another
                // prefix, so its "outline-Primary" does not collide with these.
                std::string id = fmt::format("button-{}-{}", v.name, z.name);
                AnyElement b = Button(platform::ElementId(id)).label(v.name).variant(v.variant).size(z.size).into_element();
                // Only the medium Primary and Link buttons are measured. They are wrapped in a div
                // that records its box; the other buttons go into the row as they are.
                if (z.size == ComponentSize::Medium() &&
                    (v.variant == ButtonVariant::Primary() || v.variant == ButtonVariant::Link())) {
                    // slot points into the Seen object, so the callback also captures seen, which
                    // keeps that object alive as long as the callback can run.
                    platform::Bounds* slot = v.variant == ButtonVariant::Primary() ? &seen->primary : &seen->link;
                    b = AnyElement(div().on_prepaint([seen, slot](platform::Bounds bounds, platform::Window&, platform::App&) {
                        *slot = bounds;
                    }).child(std::move(b)));
                }
                row = std::move(row).child(std::move(b));
            }
            grid = std::move(grid).child(std::move(row));
        }
        platform::Div states = div().flex_row().gap(platform::px(6)).items(platform::Align::center);
        for (const Shown& v : {Shown{"Primary", ButtonVariant::Primary()}, Shown{"Danger", ButtonVariant::Danger()}})
            states = std::move(states).child(
                Button(platform::ElementId(fmt::format("outline-{}", v.name))).label(v.name).variant(v.variant).outline().into_element());
        // One button for each special state, all with fixed ids. Only "more" has a click handler,
        // so it alone changes button_clicks.
        states = std::move(states)
                     .child(Button("selected").label("Selected").variant(ButtonVariant::Ghost()).selected().into_element())
                     .child(Button("disabled").label("Disabled").variant(ButtonVariant::Primary()).disabled().into_element())
                     .child(Button("loading")
                                .label("Saving")
                                .icon(component::ButtonIcon(component::Icon::build(component::IconName::Check)))
                                .loading()
                                .into_element())
                     .child(Button("more").label("More").dropdown_caret().on_click([seen](const platform::ClickEvent&,
                                                                                            platform::Window& w,
                                                                                            platform::App&) {
                         // Seen is plain shared data and not an entity, so nothing is notified
                         // when it changes. The explicit refresh asks for the frame after which
                         // the new count is reported.
                         ++seen->clicks;
                         w.refresh();
                     }).into_element());
        return AnyElement(std::move(grid).child(std::move(states)));
    };
    // primary_colour is the theme's background for primary buttons, given so that it can be looked
    // for inside the primary_button box. Until a first prepaint has run, the two boxes hold their
    // defaults.
    s.report = [seen](platform::Window&, platform::App& app) {
        const auto& theme = component::Theme::global(app);
        return fmt::format("primary_button={}\nprimary_colour={}\nlink_button={}\nbutton_clicks={}\n",
                           box_text(seen->primary), hex_text(theme.colors.button_primary_background),
                           box_text(seen->link), seen->clicks);
    };
    return s;
}

}  // namespace gallery
