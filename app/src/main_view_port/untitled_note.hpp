#pragma once
// Saving an untitled note where quitting and switching files put it: in the
// save folder (`default_save_directory` with "~" expanded, or the
// configuration folder when that setting is empty, created with its parents)
// under its display name with ".org". An existing file is never replaced:
// when the name is taken, the first free "{name}_{n}.org" is used. UI thread.
#include <optional>
#include <string>

#include "org_core/settings.hpp"
#include "org_editor/editor.hpp"
#include "paths/paths.hpp"
#include "platform/result.hpp"

namespace quorvel {

// The first free name of the note in `folder`, which need not exist (nothing
// is created): "{name}.org", else "{name}_{n}.org"; none when all are taken.
std::optional<Path> free_note_name_in(const Path& folder, const std::string& display_name);

// The path the untitled note would be saved under now.
platform::Result<Path> free_untitled_note_path(const std::string& display_name, const settings::AppSettings& settings);

// Saves the editor's untitled document there; answers the path written.
platform::Result<Path> save_untitled_note(org_editor::OrgEditor& editor, const settings::AppSettings& settings,
                                          org_editor::OrgEditor::Cx& cx);

}  // namespace quorvel
