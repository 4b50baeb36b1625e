#pragma once
// The default key bindings of every text input, all in the key context
// "Input" that the input view declares. The application's own table and the
// user's keymap are bound later, on top of these.

namespace platform {
class App;
}

namespace input::state {

// Adds the 59 bindings with one bind call; run once at kit start-up.
void init(platform::App& app);

}  // namespace input::state
