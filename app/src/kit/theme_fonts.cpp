#include "kit/theme_fonts.hpp"

#include "component/theme/theme.hpp"
#include "org_core/settings.hpp"
#include "platform/app.hpp"

namespace quorvel {

void apply_theme_fonts(platform::App& app, const settings::AppSettings& settings) {
    app.update_global<component::Theme>([&](component::Theme& t, platform::App&) {
        t.font_family = settings.ui_font_family;
        t.mono_font_family = settings.buffer_font_family;
        t.font_size = settings.ui_font_size;
        t.mono_font_size = settings.buffer_font_size;
    });
}

}  // namespace quorvel
