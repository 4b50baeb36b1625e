// theme-dump: prints the resolved colour keys of a theme, one per line, for
// goldens and for checking a theme file by eye.
//
//   theme-dump [--mode light|dark] [--file THEME.json] [--theme NAME]
//
// Without --file the embedded default theme of the mode is shown. With a file,
// its themes join the registry and --theme picks one (default: the file's first
// theme); the theme is resolved against the default colours of its own mode.

#include "component/theme/registry.hpp"
#include "component/theme/schema.hpp"
#include "component/theme/theme_color.hpp"
#include "platform/fs.hpp"
#include "platform/numbers.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace {

std::string hex(platform::Hsla c) { return fmt::format("#{:08x}", c.to_rgba().to_u32()); }

std::string num(float v) { return platform::numbers::format_f32(v); }

std::string describe(const theme::ThemeToken& token) {
    if (auto g = token.background.gradient()) {
        return fmt::format("linear-gradient({}deg, {} {}%, {} {}%)", num(g->angle), hex(g->from.color),
                           num(g->from.percentage * 100.0f), hex(g->to.color), num(g->to.percentage * 100.0f));
    }
    const platform::Hsla c = token.color;
    return fmt::format("{} hsla({}, {}, {}, {})", hex(c), num(c.h), num(c.s), num(c.l), num(c.a));
}

int usage() {
    std::fputs("usage: theme-dump [--mode light|dark] [--file THEME.json] [--theme NAME]\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode_name = "light", file, name;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (i + 1 >= argc) return usage();
        if (arg == "--mode") mode_name = argv[++i];
        else if (arg == "--file") file = argv[++i];
        else if (arg == "--theme") name = argv[++i];
        else return usage();
    }
    if (mode_name != "light" && mode_name != "dark") return usage();
    const theme::ThemeMode mode = mode_name == "dark" ? theme::ThemeMode::dark : theme::ThemeMode::light;

    theme::ThemeRegistry registry = theme::ThemeRegistry::with_default_themes();
    theme::SharedTheme chosen = mode == theme::ThemeMode::dark ? registry.default_dark_theme()
                                                               : registry.default_light_theme();
    if (!file.empty()) {
        auto text = platform::fs::read_to_string(file);
        if (!text.ok()) {
            std::fprintf(stderr, "theme-dump: cannot read %s: %s\n", file.c_str(), text.error().full_message().c_str());
            return 1;
        }
        auto set = theme::ThemeSet::parse(*text);
        if (!set.ok()) {
            std::fprintf(stderr, "theme-dump: %s: %s\n", file.c_str(), set.error().full_message().c_str());
            return 1;
        }
        if (name.empty() && !set->themes.empty()) name = set->themes.front().name;
        (void)registry.load_themes_from_str(*text);
    }
    if (!name.empty()) {
        auto it = registry.themes.find(name);
        if (it == registry.themes.end()) {
            std::fprintf(stderr, "theme-dump: no theme named \"%s\"\n", name.c_str());
            return 1;
        }
        chosen = it->second;
    }

    const auto defaults = chosen->mode == theme::ThemeMode::dark ? theme::ThemeColor::dark() : theme::ThemeColor::light();
    theme::ThemeColor colors;
    const theme::ThemeTokens tokens = colors.apply_config(*chosen, *defaults);
    std::printf("# %s (%s)\n", chosen->name.c_str(), std::string(theme::theme_mode_name(chosen->mode)).c_str());
    for (const auto& entry : theme::theme_color_entries())
        std::printf("%s = %s\n", std::string(entry.key).c_str(), describe(tokens.*(entry.token)).c_str());
    return 0;
}
