/*
 * Builds the "General" page from a folder row made by the caller, followed by the animations
 * switch.
 */
#include "settings_panel/pages.hpp"
#include "settings_panel/setting_fields.hpp"

namespace quorvel {

// The row is taken by value and moved on into the group, where it comes first.
component::SettingPage general_page(component::SettingItem default_folder_row) {
    auto group = component::SettingGroup()
                     .item(std::move(default_folder_row))
                     .item(switch_item("Animations", "Enable UI animations (fold/unfold transitions)",
                                       &settings::AppSettings::animations));
    return component::SettingPage("General")
        .icon(component::Icon().source(component::IconSource::Path("icons/settings.svg")))
        .group(std::move(group));
}

}  // namespace quorvel
