#pragma once
// The user's settings (settings.json in the configuration folder
// ~/.config/quorvel/), their defaults, the commented template written when the
// file is missing, and the user theme files of the themes folder.
//
// Loading never fails: a missing or unreadable file, or one that does not parse
// as a whole, gives every default. A number too large for its 32-bit float
// setting (1e39, say) is the one value refused alone: that key keeps its
// default, a warning names it, and saving keeps working. settings.json may hold "//" comments; a save
// changes the values that differ where they stand, keeping the user's comments and order (a value the
// file lacks is added after its last one). A file that cannot be read, parsed or edited so is kept as
// settings.json.bak before the save replaces it with the plain pretty form (no final line feed), so a
// typo in a hand-edited file never loses the user's text.
// Writes go through a temporary file and a rename.

#include "org_core/sub_super_mode.hpp"

#include "platform/fs.hpp"
#include "platform/result.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace settings {

using Path = platform::fs::Path;
using org_ops::SubSuperMode;

// ~/.config/quorvel/, or nothing without a home folder.
std::optional<Path> config_dir();

struct ThemeSettings {
    std::string mode = "light";        // "light", "dark" or "system"
    std::optional<std::string> light;  // theme name for light mode
    std::optional<std::string> dark;   // theme name for dark mode
    bool operator==(const ThemeSettings&) const = default;
};

struct AiSettings {
    std::string provider = "ollama";
    std::string ollama_url = "http://localhost:11434";
    std::string ollama_model;  // empty: the provider picks the newest installed model

    bool operator==(const AiSettings&) const = default;
};

struct AppSettings {
    ThemeSettings theme;
    // The faces the program ships; the macOS names older files hold ("SF Mono",
    // "SF Pro Text") are drawn with these too.
    std::string buffer_font_family = "IBM Plex Mono";
    float buffer_font_size = 16.0f;
    std::string ui_font_family = "IBM Plex Sans";
    float ui_font_size = 16.0f;
    float minibuffer_font_size = 14.0f;
    bool soft_wrap = true;
    bool line_numbers = false;
    bool focus_mode = false;
    bool animations = true;
    std::uint64_t tags_column = 77;  // 0: tags are not aligned
    bool hide_emphasis_markers = false;
    bool pretty_entities = true;
    bool syntax_highlighting = true;
    SubSuperMode use_sub_superscripts = SubSuperMode::All;
    bool inline_images = true;
    std::string pdf_page_size = "a4";
    float pdf_margin_cm = 2.0f;
    float graph_node_base_radius = 5.0f;
    float graph_node_size_by_degree = 0.5f;
    float graph_link_width = 1.0f;
    float graph_label_font_size = 10.0f;
    std::uint64_t graph_label_max_chars = 30;
    std::string graph_coloring_mode = "tag";        // "tag", "degree" or "community"
    std::string graph_label_mode = "on-highlight";  // "always", "on-highlight", "on-hover" or "never"
    bool graph_show_parent_links = false;
    bool graph_show_arrows = false;
    std::string default_save_directory = "~/Documents/";  // "~" is expanded by its users
    // Where Share Feedback addresses its mail; empty: the address the build names.
    std::string feedback_address;
    AiSettings ai;

    // A value-initialised record holds the defaults.
    bool operator==(const AppSettings&) const = default;

    // settings.json in the configuration folder.
    static std::optional<Path> config_path();
    // The themes folder in the configuration folder.
    static std::optional<Path> themes_dir();

    // Creates the configuration and themes folders and, when settings.json is
    // missing, writes the commented template; returns its path when written.
    static std::optional<Path> write_defaults_if_missing();
    // The settings of settings.json, or the defaults; logs what it did.
    static AppSettings load();
    // Writes the record into the file, in place as far as it can. Errors: "No config directory", "Failed to create
    // config dir: {}", "Failed to serialize settings: {}" (a value the reader
    // would refuse, such as a non-finite float), "Failed to back up settings:
    // {}", "Failed to write settings: {}".
    platform::Result<void> save() const;
    // The whole text of each "*.json" file in the themes folder, in listing order.
    static std::vector<std::string> load_user_themes();
    // The same with each file's path, and why a file could not be read
    // (then without text).
    struct UserThemeFile {
        Path path;
        std::string text;
        std::optional<std::string> error;
    };
    static std::vector<UserThemeFile> load_user_theme_files();
};

// The 42-line commented template; read back it gives exactly the defaults.
std::string_view settings_template();

// Reads settings text as it is stored: "//" comments are removed (keeping line
// numbers), then the JSON is read strictly. Used by load(); exposed for tests.
platform::Result<AppSettings> parse_settings(std::string_view text);
// The pretty form written by save().
platform::Result<std::string> serialize_settings(const AppSettings& settings);

}  // namespace settings
