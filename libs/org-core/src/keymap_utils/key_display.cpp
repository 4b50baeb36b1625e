// Keystrokes as the keymap page and the menus show them: in the words of a
// Linux desktop (platform/key_labels.hpp).
#include "org_core/keymap_utils.hpp"

#include "platform/key_labels.hpp"

namespace keymap_utils {

std::string format_main_key(std::string_view name) { return platform::main_key_label(name); }

std::string format_single_key(std::string_view keystroke) { return platform::single_key_label(keystroke); }

std::string format_key_display(std::string_view text) { return platform::chord_label(text); }

}  // namespace keymap_utils
