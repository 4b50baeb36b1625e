#include "settings_panel/keymap_page.hpp"

#include "platform/div.hpp"

namespace quorvel {

KeymapPage::KeymapPage(platform::Window&, Cx&) {}

platform::AnyElement KeymapPage::render(platform::Window&, Cx&) { return platform::AnyElement(platform::div()); }

}  // namespace quorvel
