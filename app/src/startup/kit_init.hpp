#pragma once
// The widget kit's start-up as the application sees it. The component layer's
// own `component::init` is not there yet, so these two stand in for it: one
// initialises the base layer and the theme system, the other binds the kit's
// key tables again after every binding was removed (keymap reload), leaving
// the theme, the theme registry and the kit's shared state as they are.
namespace platform {
class App;
}

namespace quorvel {

void init_widget_kit(platform::App& app);
void rebind_kit_key_tables(platform::App& app);

}  // namespace quorvel
