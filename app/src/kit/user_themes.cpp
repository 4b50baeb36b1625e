/*
 * Reads each user theme file into the theme registry and folds the failures into one sentence kept
 * in an application global. Loading has to run first; the main window then takes the sentence out,
 * which leaves the global empty for the next call.
 */
#include "kit/user_themes.hpp"

#include <utility>
#include <vector>

#include <fmt/format.h>

#include "component/theme/registry.hpp"
#include "org_core/settings.hpp"
#include "platform/app.hpp"
#include "platform/fs.hpp"
#include "platform/log.hpp"

namespace quorvel {

namespace {

struct ThemeProblem {
    std::optional<std::string> unsaid;
};

}  // namespace

void load_user_themes(platform::App& app) {
    std::vector<std::string> problems;
    for (const auto& file : settings::AppSettings::load_user_theme_files()) {
        std::optional<std::string> failure = file.error;
        if (!failure) {
            theme::ThemeRegistry::global_mut(app, [&](theme::ThemeRegistry& r) {
                if (auto loaded = r.load_themes_from_str(file.text); !loaded) failure = loaded.error().message();
            });
        }
        if (!failure) continue;
        // Named as it stands in the configuration folder: "themes/mine.json".
        const std::string name = "themes/" + platform::fs::lossy(file.path.filename());
        platform::log::warn("quorvel::startup", "Failed to load user theme: {}: {}", name, *failure);
        problems.push_back(fmt::format("Theme file {} not loaded: {}", name, *failure));
    }
    if (problems.empty()) return;
    std::string text = problems.front();
    // Three failed files give the first one's message followed by "(and 2 more)"; each of the
    // three has its own line in the log.
    if (problems.size() > 1) text += fmt::format(" (and {} more)", problems.size() - 1);
    app.default_global<ThemeProblem>().unsaid = std::move(text);
}

std::optional<std::string> take_theme_problem(platform::App& app) {
    // The global is set only after a failure, so a start without one ends here.
    if (!app.has_global<ThemeProblem>()) return std::nullopt;
    return std::exchange(app.default_global<ThemeProblem>().unsaid, std::nullopt);
}

}  // namespace quorvel
