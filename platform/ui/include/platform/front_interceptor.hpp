#pragma once

// Keystroke interceptors in front of all others: they see every keystroke of
// every window before the application's interceptors (`App::intercept_keystrokes`)
// and before the key bindings, pending chords included. They are meant for a
// view that owns the keyboard for a moment, such as one recording a key chord,
// where even the quit keys must reach the view and nothing else. Returning
// true stops the keystroke there; the newest interceptor runs first.
// UI thread only.

#include <functional>

#include "platform/subscription.hpp"

namespace platform {

class App;
class Window;
struct Keystroke;

using FrontInterceptor = std::function<bool(const Keystroke&, Window&)>;

// Dropping the subscription removes the interceptor; it may be dropped after
// the application is gone.
Subscription intercept_keystrokes_in_front(App& app, FrontInterceptor f);

// Runs the front interceptors inside one update; true when one took the
// keystroke. Windows call it before anything else sees a keystroke.
bool run_front_interceptors(App& app, const Keystroke& keystroke, Window& window);

}  // namespace platform
