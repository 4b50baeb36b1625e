#pragma once

// The real text system: fonts through fontconfig, shaping through Pango and
// HarfBuzz. Lines shaped once are kept in a cache, so unchanged lines cost a
// lookup per frame.

#include <memory>
#include <string>
#include <vector>

#include "platform/result.hpp"
#include "platform/text_system.hpp"

namespace platform {

// Registers every .ttf/.otf file of `dir` with fontconfig for this process;
// a file registered before is not added again. Returns how many of the
// folder's files are registered; a missing folder adds none.
std::size_t register_font_folder(const std::string& dir);

// Registers the bundled faces (IBM Plex Mono and Sans) from the fonts/ folder
// of the program's data folder (platform/program_files.hpp), or from
// $QUORVEL_FONT_DIR when set. Missing faces leave the system fonts in charge.
std::size_t register_bundled_fonts();
// The folder register_bundled_fonts reads.
std::string bundled_font_dir();

// The installed family a requested one stands for: the macOS interface and
// monospace names, and the bundled families' own, map to the bundled or
// generic families; installed families are kept, unknown ones yield nothing.
std::optional<std::string> resolve_font_family(const std::string& family, const std::vector<std::string>& installed);

std::shared_ptr<TextSystem> make_pango_text_system();

}  // namespace platform
