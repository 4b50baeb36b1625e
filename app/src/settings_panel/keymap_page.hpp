#pragma once
// The Keymap page of the settings window: the key-binding editor. It lists
// the default bindings merged with the user's keymap.json, filters them,
// records a new chord for one binding, resets one or all bindings and opens
// keymap.json. Every change is written to keymap.json at once; the running
// bindings follow when the keymap watcher sees the file change.
//
// The settings panel creates one `KeymapPage` entity with its window and
// draws it as the single custom item of the "Keymap" settings page. The page
// keeps its own state (filter, recording) for as long as the window lives.
// UI thread only.
#include "platform/context.hpp"
#include "platform/element.hpp"
#include "platform/window.hpp"

namespace quorvel {

class KeymapPage {
public:
    using Cx = platform::Context<KeymapPage>;
    KeymapPage(platform::Window& window, Cx& cx);
    platform::AnyElement render(platform::Window& window, Cx& cx);
};

}  // namespace quorvel
