// Where `id:` links lead beyond the note, and what the bottom line hears of it.
#include "org_editor/note_links.hpp"

#include "platform/fs.hpp"
#include "platform/log.hpp"

namespace org_editor {

namespace {

using Path = std::filesystem::path;

constexpr std::string_view note_links_log_target = "org_editor::links";

const NoteLinksGlobal* note_links(const platform::App& app) {
    return app.has_global<NoteLinksGlobal>() ? &app.global<NoteLinksGlobal>() : nullptr;
}

// The folder whose notes answer for a link followed in `document`.
std::optional<Path> search_folder(const std::optional<Path>& document, const NoteLinksGlobal* links) {
    if (links && links->notes_folder) {
        if (!document || path_inside(platform::fs::canonical_or_self(*document), *links->notes_folder))
            return links->notes_folder;
    }
    if (document && document->has_parent_path()) return document->parent_path();
    return std::nullopt;
}

}  // namespace

std::string no_note_with_id_message(std::string_view id) { return "No note with ID " + std::string(id); }
std::string no_note_message(std::string_view path) { return "No note " + std::string(path); }

void show_link_message(std::string message, platform::App& app) {
    const NoteLinksGlobal* links = note_links(app);
    if (links && links->show_message) {
        // A copy: showing the message may replace the global.
        auto show = links->show_message;
        show(std::move(message), app);
        return;
    }
    platform::log::warn(note_links_log_target, "{}", message);
}

bool path_inside(const Path& path, const Path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f) {
        if (f->empty()) continue;  // the trailing separator of "notes/"
        if (p == path.end() || *p != *f) return false;
        ++p;
    }
    return p != path.end();
}

platform::Task<void> locate_id(std::string id, const std::optional<Path>& document, platform::App& app,
                               std::function<void(const link_resolver::OrgIdEntry& entry, platform::App& app)> found) {
    const NoteLinksGlobal* links = note_links(app);
    const std::optional<Path> folder = search_folder(document, links);
    if (!folder) {
        show_link_message(no_note_with_id_message(id), app);
        return {};
    }
    const auto answer = [id, found = std::move(found)](const link_resolver::OrgIdIndex& index, platform::App& a) {
        if (const auto entry = index.resolve_id(id)) found(*entry, a);
        else show_link_message(no_note_with_id_message(id), a);
    };
    if (links && links->ids && links->notes_folder == folder) {
        // On the next turn: the caller is inside an update of the editor that the answer opens a note in.
        return app.spawn([answer, ids = links->ids](platform::App& a) { answer(*ids, a); });
    }
    // The tree may be large: it is scanned off the UI thread.
    return app.background([folder = *folder] { return link_resolver::OrgIdIndex::scan_directory(folder); },
                          [answer](link_resolver::OrgIdIndex index, platform::App& a) { answer(index, a); });
}

bool id_known_missing(std::string_view id, const std::optional<Path>& document, const platform::App& app) {
    const NoteLinksGlobal* links = note_links(app);
    if (!links || !links->ids || !links->notes_folder) return false;
    if (search_folder(document, links) != links->notes_folder) return false;
    return !links->ids->resolve_id(id).has_value();
}

}  // namespace org_editor
