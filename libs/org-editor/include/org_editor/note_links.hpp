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
// folder. UI thread only, apart from `KnownNotes`, which any thread may ask.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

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
    // The path of every note of the notes folder, as listed and canonical,
    // lexically normal; set with `ids`.
    std::shared_ptr<const std::unordered_set<std::string>> note_paths;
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

// What the notes folder's index knows of the links of one document, for
// drawing those that lead nowhere: asked per link without touching the disk,
// immutable, safe on any thread. Made only when the index is built and the
// document lies inside the notes folder (or is untitled, with one): elsewhere
// its `id:` links are looked for in a folder nobody indexed.
class KnownNotes {
public:
    static std::shared_ptr<const KnownNotes> for_document(const std::optional<std::filesystem::path>& document,
                                                          const platform::App& app);
    KnownNotes(std::shared_ptr<const link_resolver::OrgIdIndex> ids,
               std::shared_ptr<const std::unordered_set<std::string>> note_paths, std::filesystem::path notes_folder,
               std::optional<std::filesystem::path> document_folder);

    // True when no note holds the ID.
    bool id_missing(std::string_view id) const;
    // True when a file link (its path as written, a "::" search allowed)
    // names an Org note inside the notes folder that the index has not met.
    // A path into a folder starting with "." (which the index does not read),
    // one outside the notes folder, or any other file is never called missing;
    // a relative path of an untitled note neither.
    bool file_missing(std::string_view path) const;

private:
    std::shared_ptr<const link_resolver::OrgIdIndex> ids_;
    std::shared_ptr<const std::unordered_set<std::string>> note_paths_;
    std::string notes_folder_prefix_;  // ends with "/"
    std::optional<std::filesystem::path> document_folder_;  // canonical
};

}  // namespace org_editor
