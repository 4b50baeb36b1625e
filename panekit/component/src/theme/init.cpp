#include "component/text/text_view_style.hpp"
#include "component/theme/registry.hpp"
#include "component/theme/theme.hpp"

#include "scrollbar_timing.hpp"

#include "platform/app.hpp"
#include "platform/services.hpp"
#include "platform/text_system.hpp"
#include "platform/window.hpp"

namespace theme {
namespace {

mono_font::InstalledFamilies installed_families(platform::App& app) {
    return [&app] { return app.text_system().all_font_families(); };
}

// After every mutable access of the registry: the slots take the registered
// themes of their names, and the theme is switched again in every window.
void reload_active_theme(platform::App& app) {
    if (!app.has_global<component::Theme>()) return;
    ThemeMode mode = ThemeMode::light;
    app.update_global<component::Theme>([&](component::Theme& t, platform::App&) {
        mode = t.reload_from(app.global<ThemeRegistry>());
    });
    component::Theme::change(mode, nullptr, app);
    for (platform::Window* window : app.windows()) window->refresh();
}

}  // namespace

const ThemeRegistry& ThemeRegistry::global(const platform::App& app) { return app.global<ThemeRegistry>(); }

void ThemeRegistry::global_mut(platform::App& app, const std::function<void(ThemeRegistry&)>& f) {
    app.update_global<ThemeRegistry>([&](ThemeRegistry& r, platform::App&) { f(r); });
}

void init(platform::App& app) {
    if (!app.has_global<ThemeRegistry>()) {
        app.set_global(ThemeRegistry::with_default_themes());
        app.observe_global<ThemeRegistry>([](platform::App& a) { reload_active_theme(a); }).detach();
    }
    if (app.has_global<component::Theme>()) return;
    component::Theme::change(ThemeMode::light, nullptr, app);

    // The first switch built the scrollbar entries from the initial mode; now
    // that the system's setting is known they are written again.
    const auto show = app.services().preferences.scrollbars_hide_automatically ? base::ScrollbarShow::Scrolling
                                                                               : base::ScrollbarShow::Always;
    app.update_global<component::Theme>([&](component::Theme& t, platform::App&) { t.scrollbar_show = show; });
    write_scrollbar_timing(base::Theme::global_mut(app), show);
}

}  // namespace theme

namespace component {

const Theme& Theme::global(const platform::App& app) { return app.global<Theme>(); }

void Theme::change(ThemeMode mode, platform::Window* window, platform::App& app) {
    if (!app.has_global<Theme>()) app.set_global(Theme::initial(app.global<theme::ThemeRegistry>()));
    app.update_global<Theme>([&](Theme& t, platform::App& a) {
        t.switch_mode(mode, theme::mono_font::process_default_mono_font(), theme::installed_families(a));
    });
    // The base layer reads its own global; it is replaced whole on every switch.
    app.set_global(Theme::global(app).base_theme());
    // Rich text views without a style of their own follow the switch.
    ::text::install_text_view_defaults(Theme::global(app), app);
    if (window != nullptr) window->refresh();
}

}  // namespace component
