/*
 * Builds the setting items that the pages are made of, each tied to one member of the application
 * settings. A pointer to that member serves the getter, the setter and the default value, so the
 * three cannot refer to different settings. Numbers pass through the input field as double and are
 * converted back to the member's own type when written.
 */
#include "settings_panel/setting_fields.hpp"

#include <cmath>
#include <limits>

namespace quorvel {

namespace {

using component::SettingFieldType;
using component::SettingItem;
using settings::AppSettings;

// Built once, on first use; a default-constructed settings object is the single source of the
// default values.
const AppSettings& defaults() {
    static const AppSettings d;
    return d;
}

}  // namespace

std::uint64_t truncate_to_unsigned(double value) {
    // Written as a negation so that NaN, which fails every comparison, also gives 0, like zero and
    // negative input.
    if (!(value > 0)) return 0;
    // The largest 64-bit value has no exact double and rounds up to 2^64, so `>=` below catches
    // every value too large to cast, which would be undefined behaviour. Within range the fraction
    // is dropped: 2.9 gives 2.
    constexpr double limit = static_cast<double>(std::numeric_limits<std::uint64_t>::max());
    return value >= limit ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(std::trunc(value));
}

SettingItem switch_item(const char* title, const char* description, bool AppSettings::*member) {
    // The lambdas capture the member pointer by value, so they stay usable after this function
    // returns.
    return SettingItem(title, settings_field<bool>(
                                  SettingFieldType::Switch(), [member](const AppSettings& s) { return s.*member; },
                                  [member](AppSettings& s, bool on) { s.*member = on; })
                                  .default_value(defaults().*member))
        .description(std::string(description));
}

SettingItem number_item(const char* title, const char* description, float AppSettings::*member,
                        component::NumberFieldOptions options) {
    return SettingItem(title, settings_field<double>(
                                  SettingFieldType::NumberInput(options),
                                  [member](const AppSettings& s) { return static_cast<double>(s.*member); },
                                  [member](AppSettings& s, double v) { s.*member = static_cast<float>(v); })
                                  .default_value(static_cast<double>(defaults().*member)))
        .description(std::string(description));
}

// Chosen over the float overload by the member's type. Going through double is exact up to 2^53;
// larger integers may be rounded.
SettingItem number_item(const char* title, const char* description, std::uint64_t AppSettings::*member,
                        component::NumberFieldOptions options) {
    return SettingItem(title, settings_field<double>(
                                  SettingFieldType::NumberInput(options),
                                  [member](const AppSettings& s) { return static_cast<double>(s.*member); },
                                  [member](AppSettings& s, double v) { s.*member = truncate_to_unsigned(v); })
                                  .default_value(static_cast<double>(defaults().*member)))
        .description(std::string(description));
}

SettingItem dropdown_item(const char* title, const char* description, std::string AppSettings::*member,
                          DropdownChoices choices) {
    return SettingItem(title, settings_field<std::string>(
                                  SettingFieldType::Dropdown(std::move(choices)),
                                  [member](const AppSettings& s) { return s.*member; },
                                  [member](AppSettings& s, std::string v) { s.*member = std::move(v); })
                                  .default_value(defaults().*member))
        .description(std::string(description));
}

// For choices whose stored value is also the text shown; the given order is kept.
DropdownChoices same_label_choices(const std::vector<const char*>& values) {
    DropdownChoices out;
    for (const char* v : values) out.emplace_back(v, v);
    return out;
}

}  // namespace quorvel
