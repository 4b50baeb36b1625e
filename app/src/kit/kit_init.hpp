#pragma once
// The widget kit's start-up as the application sees it: `init_widget_kit` at
// start-up (it also registers the application's embedded images, such as
// "images/app-icon.png", with the painter's assets), `rebind_kit_key_tables` on every keymap reload right after all
// bindings were removed, so the kit's tables precede the application's. Both
// run `component::init`, which leaves the theme, the theme registry and the
// kit's shared state as they are when they already exist. The application's
// own icons (those the kit does not carry) are registered with the kit's.
namespace platform {
class App;
}

namespace quorvel {

void init_widget_kit(platform::App& app);
// The application's own icons ("icons/…") and images ("images/…") beside the kit's.
void register_app_icons(platform::App& app);
void rebind_kit_key_tables(platform::App& app);

}  // namespace quorvel
