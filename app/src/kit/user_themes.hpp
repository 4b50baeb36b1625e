#pragma once
// The user's theme files (the "themes" folder of the configuration folder),
// read into the theme registry at start-up. A file that cannot be read or
// parsed is left out alone, the others load, and what went wrong is kept to
// be said on the main window's bottom line: the file and the place of the
// mistake. UI thread only.
#include <optional>
#include <string>

namespace platform {
class App;
}

namespace quorvel {

void load_user_themes(platform::App& app);
// What the theme files could not give, taken out (said once).
std::optional<std::string> take_theme_problem(platform::App& app);

}  // namespace quorvel
