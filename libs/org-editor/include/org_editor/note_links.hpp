#pragma once
// What the editor knows of the notes beyond the one it shows: the notes folder
// and its ID index, which the program around the editor builds on the
// background pool and keeps current, and the bottom line, where following a
// link says what it could not find. Held in a typed global that only the
// program sets; without it, or while the index is still being built, an ID is
// looked up by scanning a folder on the pool as before.
//
// Where an `id:` link that the note itself does not hold is looked for: for a
// note inside the notes folder (or an untitled one, when there is a notes
// folder), in the whole notes folder; for a note outside it, in the note's own
// folder. UI thread only.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "org_core/link_resolver.hpp"
#include "platform/app.hpp"
#include "platform/task.hpp"

namespace org_editor {

struct NoteLinksGlobal {
    // Canonical, without a trailing separator; none without a notes folder.
    std::optional<std::filesystem::path> notes_folder;
    // None until the first scan of the notes folder has finished.
    std::shared_ptr<const link_resolver::OrgIdIndex> ids;
    // Shows a message in the bottom line.
    std::function<void(std::string message, platform::App& app)> show_message;
};

// "No note with ID {}" and "No note {}" (the link's path as written).
std::string no_note_with_id_message(std::string_view id);
std::string no_note_message(std::string_view path);

// The message in the bottom line when the program set one, else a warning in the log.
void show_link_message(std::string message, platform::App& app);

// True when `path` lies inside `folder`, compared component by component.
bool path_inside(const std::filesystem::path& path, const std::filesystem::path& folder);

// Finds the note that holds `id` for a link followed in `document` (none for an
// untitled note): from the notes folder's index on the next turn when it is
// built, else by a scan of the folder on the pool. `found` runs on the UI
// thread with the entry; an ID no note holds shows "No note with ID {}"
// instead. Dropping the task cancels the answer (empty when there is no folder
// to look in, the message already shown).
platform::Task<void> locate_id(std::string id, const std::optional<std::filesystem::path>& document,
                               platform::App& app,
                               std::function<void(const link_resolver::OrgIdEntry& entry, platform::App& app)> found);

// The index answers for `id` without a scan: true when `id` is known to no note
// of the notes folder (the index is built and `document` lies inside it). For
// drawing links that lead nowhere.
bool id_known_missing(std::string_view id, const std::optional<std::filesystem::path>& document,
                      const platform::App& app);

}  // namespace org_editor
