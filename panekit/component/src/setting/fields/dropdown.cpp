/*
 * Draws a dropdown setting as an outlined button that opens a menu of choices. The button shows
 * the label of the current value, and a click on a menu item passes that item's value to the
 * setter.
 */
#include "component/setting/fields/dropdown.hpp"

#include "component/button.hpp"
#include "component/menu/dropdown_menu.hpp"

#include <memory>

namespace component {

namespace dropdown {

// The first choice with an equal value supplies the label. With the one choice "a" labelled
// "Alpha", "a" gives "Alpha", while an unlisted "b" is shown as "b".
std::string button_label(const std::vector<DropdownChoice>& choices, const std::string& value) {
    for (const auto& [v, label] : choices)
        if (v.str() == value) return label.str();
    return value;
}

platform::AnyElement render_dropdown_field(std::string value, const std::vector<DropdownChoice>& choices,
                                           bool scrollable, std::function<void(std::string, platform::App&)> setter,
                                           const RenderOptions& options, platform::StyleRefinement style,
                                           platform::Window&, platform::App&) {
    Button button = Button("btn")
                        .label(button_label(choices, value))
                        .size(options.size)
                        .disabled(options.disabled)
                        .outline()
                        .dropdown_caret();
    platform::StyleRefinement s;
    if (!options.horizontal) s.width = platform::percent(100);
    // Refined in last, so a width in the caller's style wins over the full width of a stacked
    // layout.
    s.refine(style);
    button = std::move(button).style(std::move(s));
    // Shared, so that the menu builder and the click handlers use one setter that lives as long as
    // any of them.
    auto set = std::make_shared<const std::function<void(std::string, platform::App&)>>(std::move(setter));
    // The builder captures the choices by value, since the reference may not outlive this call.
    return DropdownMenu::dropdown_menu_with_anchor(
               std::move(button), popup::Anchor::TopRight,
               [choices, scrollable, value = std::move(value), set](PopupMenu menu, platform::Window&,
                                                                    PopupMenu::Context&) {
                   for (const auto& [v, label] : choices)
                       menu = std::move(menu).item(PopupMenuItem::Item(label.str())
                                                       .with_checked(v.str() == value)
                                                       .on_click([set, v = v](const platform::ClickEvent&,
                                                                              platform::Window&, platform::App& a) {
                                                           (*set)(v.str(), a);
                                                       }));
                   return std::move(menu).with_scrollable(scrollable);
               })
        .into_element();
}

}  // namespace dropdown

}  // namespace component
