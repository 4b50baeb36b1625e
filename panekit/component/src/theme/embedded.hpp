#pragma once
// Texts compiled in from assets/ (see quorvel_embed_text).

#include <string_view>

namespace theme::embedded {

std::string_view default_theme_json();  // assets/themes/default.json
std::string_view palette_json();        // assets/palette.json

}  // namespace theme::embedded
