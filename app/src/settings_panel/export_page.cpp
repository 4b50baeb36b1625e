/*
 * Builds the "Export" page with an HTML group and a PDF group. The HTML group has no setting to
 * bind and draws a line of text instead, while the PDF rows bind to `AppSettings`.
 */
#include "component/theme/theme.hpp"
#include "platform/div.hpp"
#include "settings_panel/pages.hpp"
#include "settings_panel/setting_fields.hpp"

namespace quorvel {

component::SettingPage export_page() {
    using settings::AppSettings;
    auto html = component::SettingGroup().title("HTML").item(component::SettingItem::render(
        [](const component::RenderOptions&, platform::Window& window, platform::App& app) {
            // Size and colour are read when the item is drawn, not when the page is built. The
            // text is 0.875 of the root size, so 14 px at a root of 16.
            return platform::AnyElement(platform::div()
                                            .text_size(0.875f * window.rem_size())
                                            .text_color(component::Theme::global(app).colors.muted_foreground)
                                            .child(platform::AnyElement("No HTML-specific export settings yet.")));
        }));
    // In each page-size pair the first string is the value kept in `pdf_page_size` and the second
    // is what the user reads; rewording a label is harmless to saved settings, changing a value is
    // not. The margin range of 1.0 to 10.0 repeats the one in its description, so the two must
    // change together.
    auto pdf = component::SettingGroup()
                   .title("PDF")
                   .item(dropdown_item("Page Size", "Paper size for PDF export", &AppSettings::pdf_page_size,
                                       {{"a3", "A3"},
                                        {"a4", "A4"},
                                        {"a5", "A5"},
                                        {"a6", "A6"},
                                        {"us-letter", "US Letter"},
                                        {"us-legal", "US Legal"},
                                        {"us-tabloid", "US Tabloid"},
                                        {"us-executive", "US Executive"},
                                        {"presentation-16-9", "Presentation 16:9"},
                                        {"presentation-4-3", "Presentation 4:3"}}))
                   .item(number_item("Margins", "Page margin in centimetres (1.0 – 10.0)", &AppSettings::pdf_margin_cm,
                                     {1, 1.0, 10.0, 0.2}));
    return component::SettingPage("Export")
        .icon(component::Icon().source(component::IconSource::Path("icons/file.svg")))
        .groups({std::move(html), std::move(pdf)});
}

}  // namespace quorvel
