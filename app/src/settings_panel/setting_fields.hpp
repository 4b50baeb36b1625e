#pragma once
// Setting fields bound to the settings global: the getter reads the value in
// force, the setter changes that one value and saves through
// `change_settings`. Number fields convert between the 64-bit float the kit
// edits and the stored type: 32-bit floats are widened and narrowed, unsigned
// settings are truncated toward zero (negative and NaN values become 0).
// Every helper with a member takes its default from a default `AppSettings`.
// UI thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "component/setting/item.hpp"
#include "org_core/settings.hpp"
#include "platform/app.hpp"
#include "settings_panel/apply_settings.hpp"
#include "globals/app_globals.hpp"

namespace quorvel {

template <class T>
using SettingsGetter = std::function<T(const settings::AppSettings&)>;
template <class T>
using SettingsSetter = std::function<void(settings::AppSettings&, T)>;

template <class T>
component::SettingField<T> settings_field(component::SettingFieldType type, SettingsGetter<T> get,
                                          SettingsSetter<T> set) {
    return component::SettingField<T>(
        std::move(type), [get = std::move(get)](platform::App& app) { return get(in_memory_settings(app)); },
        [set = std::move(set)](T value, platform::App& app) {
            change_settings(app, [&](settings::AppSettings& s) { set(s, std::move(value)); });
        });
}

// The stored unsigned value for what the number field holds.
std::uint64_t truncate_to_unsigned(double value);

using DropdownChoices = std::vector<component::DropdownChoice>;

component::SettingItem switch_item(const char* title, const char* description, bool settings::AppSettings::*member);
component::SettingItem number_item(const char* title, const char* description, float settings::AppSettings::*member,
                                   component::NumberFieldOptions options);
component::SettingItem number_item(const char* title, const char* description,
                                   std::uint64_t settings::AppSettings::*member, component::NumberFieldOptions options);
component::SettingItem dropdown_item(const char* title, const char* description,
                                     std::string settings::AppSettings::*member, DropdownChoices choices);
// Choices whose value is their label.
DropdownChoices same_label_choices(const std::vector<const char*>& values);

}  // namespace quorvel
