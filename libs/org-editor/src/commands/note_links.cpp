// Where `id:` links lead beyond the note, and what the bottom line hears of it.
#include "org_editor/note_links.hpp"

#include <vector>

#include "platform/fs.hpp"
#include "platform/log.hpp"

namespace org_editor {

namespace {

using Path = std::filesystem::path;

// An absolute path with "." and empty parts dropped and ".." taken back, as
// lexically_normal writes it; by hand, as it runs for every file link of a
// note on each keystroke.
std::string normal_absolute(std::string_view path) {
    std::vector<std::string_view> parts;
    for (std::size_t at = 0; at <= path.size();) {
        std::size_t slash = path.find('/', at);
        if (slash == std::string_view::npos) slash = path.size();
        const std::string_view part = path.substr(at, slash - at);
        at = slash + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string out;
    for (const std::string_view part : parts) (out += '/') += part;
    return out.empty() ? "/" : out;
}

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

std::shared_ptr<const KnownNotes> KnownNotes::for_document(const std::optional<Path>& document,
                                                           const platform::App& app) {
    const NoteLinksGlobal* links = note_links(app);
    if (!links || !links->ids || !links->note_paths || !links->notes_folder) return nullptr;
    std::optional<Path> folder;
    if (document) {
        const Path canonical = platform::fs::canonical_or_self(*document);
        if (!path_inside(canonical, *links->notes_folder)) return nullptr;
        folder = canonical.parent_path();
    }
    return std::make_shared<const KnownNotes>(links->ids, links->note_paths, *links->notes_folder, std::move(folder));
}

KnownNotes::KnownNotes(std::shared_ptr<const link_resolver::OrgIdIndex> ids,
                       std::shared_ptr<const std::unordered_set<std::string>> note_paths, Path notes_folder,
                       std::optional<Path> document_folder)
    : ids_(std::move(ids)),
      note_paths_(std::move(note_paths)),
      notes_folder_prefix_(notes_folder.native()),
      document_folder_(std::move(document_folder)) {
    if (!notes_folder_prefix_.ends_with('/')) notes_folder_prefix_ += '/';
}

bool KnownNotes::id_missing(std::string_view id) const { return ids_ && !ids_->resolve_id(id).has_value(); }

bool KnownNotes::file_missing(std::string_view path) const {
    if (!note_paths_) return false;
    const std::string_view written = path.substr(0, path.find("::"));
    // Exactly "org" after a name, as following the link reads it: anything else is no note.
    const std::size_t name = written.rfind('/') + 1;  // 0 without a "/"
    if (!written.ends_with(".org") || written.size() - name <= 4) return false;
    std::string absolute = written.starts_with('~') ? link_resolver::expand_tilde(written).native() : std::string(written);
    if (!absolute.starts_with('/')) {
        if (!document_folder_) return false;
        absolute = document_folder_->native() + "/" + absolute;
    }
    const std::string normal = normal_absolute(absolute);
    if (normal.size() <= notes_folder_prefix_.size() || !normal.starts_with(notes_folder_prefix_)) return false;
    // Below a folder starting with ".", which the index does not read.
    const std::string_view inside = std::string_view(normal).substr(notes_folder_prefix_.size());
    for (std::size_t at = 0, slash; (slash = inside.find('/', at)) != std::string_view::npos; at = slash + 1)
        if (inside[at] == '.') return false;
    return !note_paths_->contains(normal);
}

}  // namespace org_editor
