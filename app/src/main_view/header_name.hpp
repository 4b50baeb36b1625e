#pragma once
// The note's name in the main window's header. Notes of one name live in
// many folders ("index.org" in each project), so the header shows a note's
// path below the notes folder ("projects/index.org"). A note outside it, or
// an untitled one, shows its display name. Worked out from the names alone,
// without asking the file system.
#include <optional>
#include <string>
#include <string_view>

#include "paths/paths.hpp"

namespace quorvel {

std::string header_name(const std::optional<Path>& file, std::string_view display_name, const Path& notes_folder);

}  // namespace quorvel
