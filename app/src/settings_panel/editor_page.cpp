/*
 * Builds the "Editor" page as a single untitled group. Most rows are switches or numbers bound by
 * member pointer to `AppSettings`. The sub/superscript row is written by hand, because its setting
 * is an enum while the dropdown works with strings.
 */
#include "org_core/sub_super_mode.hpp"
#include "settings_panel/pages.hpp"
#include "settings_panel/setting_fields.hpp"

namespace quorvel {

namespace {

using component::SettingItem;
using org_ops::SubSuperMode;
using settings::AppSettings;

// Two of the three modes can be chosen; "Off" is kept from settings.json and
// shown as it is, matching neither choice.
SettingItem sub_superscripts_item() {
    // The getter and the default both turn the enum into text with `sub_super_mode_name`, so the
    // choice values must be spelled as that function spells them, or the current mode would match
    // no entry.
    auto field =
        settings_field<std::string>(
            component::SettingFieldType::Dropdown({{"CurlyOnly", "{} Braces only"}, {"All", "^ All"}}),
            [](const AppSettings& s) { return std::string(org_ops::sub_super_mode_name(s.use_sub_superscripts)); },
            [](AppSettings& s, std::string name) {
                // A name other than the two choices ends as `Off`: "All" gives `All`, "CurlyOnly"
                // gives `CurlyOnly`, and "Off" falls through to the last branch.
                s.use_sub_superscripts = name == "All"         ? SubSuperMode::All
                                         : name == "CurlyOnly" ? SubSuperMode::CurlyOnly
                                                               : SubSuperMode::Off;
            })
            .default_value(std::string(org_ops::sub_super_mode_name(AppSettings{}.use_sub_superscripts)));
    return SettingItem("Use Sub/Superscripts", std::move(field))
        .description(std::string("Control subscript/superscript recognition: {} = braces only, ^ = all"));
}

}  // namespace

component::SettingPage editor_page() {
    // The tags column ranges from 0 to 200; zero has to stay within the range because it is the
    // value that turns alignment off.
    auto group =
        component::SettingGroup()
            .item(switch_item("Line Numbers", "Show line numbers in the editor gutter", &AppSettings::line_numbers))
            .item(switch_item("Soft Wrap", "Wrap lines at the window edge", &AppSettings::soft_wrap))
            .item(
                switch_item("Focus Mode", "Dim non-active rows for distraction-free writing", &AppSettings::focus_mode))
            .item(number_item("Tags Column", "Column to align heading tags to (0 = no alignment)",
                              &AppSettings::tags_column, {std::nullopt, 0, 200, 1}))
            .item(switch_item("Hide Emphasis Markers", "Hide *bold* /italic/ markers when cursor is outside",
                              &AppSettings::hide_emphasis_markers))
            .item(switch_item("Syntax Highlighting", "Enable tree-sitter syntax highlighting in the editor",
                              &AppSettings::syntax_highlighting))
            .item(sub_superscripts_item());
    return component::SettingPage("Editor")
        .icon(component::Icon().source(component::IconSource::Path("icons/file.svg")))
        .group(std::move(group));
}

}  // namespace quorvel
