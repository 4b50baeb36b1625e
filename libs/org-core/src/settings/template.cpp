// The commented template written when settings.json is missing.
#include "org_core/settings.hpp"

namespace settings {

std::string_view settings_template() {
    // 42 lines, each ended by a line feed; read back it gives the defaults.
    static constexpr std::string_view text = R"tmpl({
  // Quorvel settings
  // See the list of all available options below.
  // All fields are optional — omitted fields use their default value.

  // Theme mode: "light", "dark", or "system"
  // Optionally set "light" / "dark" to the name of a custom theme
  // from ~/.config/quorvel/themes/*.json
  "theme": {
    "mode": "light"
    // "light": "My Light Theme",
    // "dark": "My Dark Theme"
  },

  // The font family used in the editor buffer
  "buffer_font_family": "IBM Plex Mono",
  // The default font size for text in the editor, in pixels
  "buffer_font_size": 16,

  // The font family used for UI elements
  "ui_font_family": "IBM Plex Sans",
  // The default font size for UI text, in pixels
  "ui_font_size": 16,
  // The font size for the minibuffer (prompt, input, completions), in pixels
  "minibuffer_font_size": 14,

  // Whether to soft-wrap lines in the editor
  "soft_wrap": true,
  // Whether to show line numbers in the editor gutter
  "line_numbers": false,
  // Whether to dim non-active rows to 40% opacity for distraction-free writing
  "focus_mode": false,

  // Column to align heading tags to (0 = no alignment). Org default: 77
  "tags_column": 77,
  // Whether to hide emphasis markers (*bold* shows as bold) when the cursor
  // is not inside the emphasis span
  "hide_emphasis_markers": false,

  // Default directory for saving new (untitled) files
  "default_save_directory": "~/Documents/"
}
)tmpl";
    return text;
}

}  // namespace settings
