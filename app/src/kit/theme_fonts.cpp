#include "kit/theme_fonts.hpp"

#include "component/text/text_view_style.hpp"
#include "component/theme/theme.hpp"
#include "org_core/settings.hpp"
#include "platform/app.hpp"
#include "platform/text_system.hpp"

namespace quorvel {

theme::mono_font::FamilyAvailable drawable_family(platform::App& app) {
    return [&app](std::string_view family) {
        platform::Font font;
        font.family = std::string(family);
        return app.text_system().font_id(font).ok();
    };
}

void apply_theme_fonts(platform::App& app, const settings::AppSettings& settings) {
    const std::string mono = theme::mono_font::editor_mono_family(settings.buffer_font_family, drawable_family(app));
    app.update_global<component::Theme>([&](component::Theme& t, platform::App&) {
        t.font_family = settings.ui_font_family;
        t.mono_font_family = mono;
        t.font_size = settings.ui_font_size;
        t.mono_font_size = settings.buffer_font_size;
    });
    // The base layer and the rich text views keep tokens of their own, made
    // from the theme: they take the fonts now, not at the next theme switch
    // (code blocks of the preview were drawn in the interface font until then).
    const component::Theme& theme = component::Theme::global(app);
    app.set_global(theme.base_theme());
    ::text::install_text_view_defaults(theme, app);
}

}  // namespace quorvel
