// Reading and writing an Org document with its backup and autosave files.
#include "org_core/document.hpp"

#include "platform/log.hpp"

namespace document {

namespace fs = platform::fs;
using platform::Error;
using platform::Result;

namespace {

constexpr std::string_view org_document_log_target = "org_core::document";

Error path_error(std::string_view what, const Path& path, const Error& cause) {
    return Error(std::string(what) + " " + fs::quoted(path), cause);
}

// Removes the autosave file of `path` when it holds nothing but what the
// document put there or what the file now holds (`file_bytes`, as on disk); another instance's
// unsaved edits (or an older session's) stay for the user to decide on.
void remove_own_autosave(const Path& path, std::optional<std::uint64_t> own_hash, std::string_view file_bytes) {
    const Path autosave = autosave_path(path);
    auto held = fs::read_bytes(autosave);
    if (!held.ok()) return;
    if (*held == file_bytes || (own_hash && text_hash(*held) == *own_hash)) {
        (void)fs::remove_file(autosave);
        return;
    }
    platform::log::warn(org_document_log_target, "{} holds edits this document did not write; it is kept",
                        fs::quoted(autosave));
}

std::string file_label(const Path& path) { return fs::lossy(path.filename()); }

}  // namespace

Result<OrgDocument> OrgDocument::open(const Path& path) {
    // The stamp before the read: a write between the two shows as a change, never the reverse.
    auto stamp = document::disk_stamp(path);
    auto text = fs::read_to_string(path);
    if (!text.ok()) return path_error("Failed to read", path, text.error());
    OrgDocument doc;
    const std::uint64_t bytes_hash = text_hash(*text);
    doc.form = to_text_in_place(*text);
    doc.rope = platform::Rope(*text);
    doc.saved_hash = bytes_hash;
    doc.saved_text = std::move(*text);
    doc.file_path = fs::normal_path(path);
    doc.disk_stamp = stamp;
    return doc;
}

Result<OrgDocument> OrgDocument::open_from_autosave(const Path& path) {
    const Path autosave = autosave_path(path);
    auto recovered = fs::read_to_string(autosave);
    if (!recovered.ok()) return path_error("Failed to read autosave", autosave, recovered.error());
    OrgDocument doc;
    // The file itself may be gone; the autosave text is then all there is.
    auto stamp = document::disk_stamp(path);
    auto file_text = fs::read_to_string(path);
    if (file_text.ok()) doc.disk_stamp = stamp;
    // What the autosave file holds as bytes, before it becomes text.
    doc.autosave_hash = text_hash(*recovered);
    doc.saved_text = file_text.ok() ? std::move(*file_text) : std::string();
    const FileForm file_form = to_text_in_place(doc.saved_text);
    // The autosave is written in the note's form; one without a line end
    // cannot say which line ends the note has.
    doc.form = to_text_in_place(*recovered);
    if (recovered->find('\n') == std::string::npos) doc.form.crlf = file_form.crlf;
    doc.saved_hash = text_hash(doc.saved_file_bytes());
    doc.dirty = *recovered != doc.saved_text;
    doc.rope = platform::Rope(*recovered);
    doc.file_path = fs::normal_path(path);
    return doc;
}

bool OrgDocument::has_autosave(const Path& path) {
    const Path autosave = autosave_path(path);
    if (!fs::is_file(autosave)) return false;
    if (!fs::exists(path)) return true;
    // Newer or older, an autosave holding another text than the note is the
    // only copy of that text (a sync tool may have touched the note after a
    // crash). One holding the note's own text (edits typed and undone again)
    // has nothing to recover: opening from it would only show the note as changed.
    auto recovered = fs::read_to_string(autosave);
    auto note = fs::read_to_string(path);
    if (!recovered.ok()) return false;
    return !(note.ok() && *recovered == *note);
}

bool OrgDocument::autosave_is_older(const Path& path) {
    auto autosave_time = fs::modified_time(autosave_path(path));
    auto file_time = fs::modified_time(path);
    return autosave_time.ok() && file_time.ok() && *autosave_time < *file_time;
}

void OrgDocument::discard_autosave() const {
    if (dirty || !file_path) return;
    remove_own_autosave(*file_path, autosave_hash, saved_file_bytes());
}

Result<void> OrgDocument::save(SaveGuard guard) {
    if (!file_path) return Error("No file path set for this document");
    const Path& path = *file_path;
    // Another program may have rewritten the file since it was read or last
    // written here; unless told to, the save leaves that version alone. Told
    // to, it replaces that text, which becomes the backup (as the file's first
    // version does) so that it has a copy somewhere.
    const DiskChange change = check_disk();
    if (guard == SaveGuard::Checked && change == DiskChange::Changed)
        return Error(file_label(path) + " changed on disk");
    if (guard == SaveGuard::Checked && change == DiskChange::Missing)
        return Error(file_label(path) + " is no longer on disk");
    const bool changed_elsewhere = change == DiskChange::Changed;
    if (changed_elsewhere)
        platform::log::warn(org_document_log_target, "{} changed on disk since it was read; that version goes to {}",
                            fs::quoted(path), fs::quoted(backup_path(path)));
    if ((!backup_created || changed_elsewhere) && fs::exists(path)) {
        const Path backup = backup_path(path);
        auto copied = fs::copy_file(path, backup);
        // A failed copy does not stop the save, but it is not counted as made:
        // the next save tries again instead of leaving the file without a backup.
        if (copied.ok()) {
            backup_created = true;
        } else {
            platform::log::warn(org_document_log_target, "Failed to back up {} to {}: {}", fs::quoted(path),
                                fs::quoted(backup), copied.error().full_message());
        }
    }
    std::string contents = rope.to_string();
    auto written = fs::write_replacing(path, file_bytes_of(contents, form));
    if (!written.ok()) return path_error("Failed to write", path, written.error());
    saved_in_place = *written == fs::WriteMode::in_place;
    adopt_disk_text(std::move(contents));
    remove_own_autosave(path, autosave_hash, saved_file_bytes());
    autosave_hash.reset();
    return platform::success();
}

Result<void> OrgDocument::save_as(const Path& path) {
    std::string contents = rope.to_string();
    auto written = fs::write_atomic(path, file_bytes_of(contents, form));
    if (!written.ok()) return path_error("Failed to write", path, written.error());
    // Only now that the text is safe under the new name may the old path's
    // autosave file, possibly the only copy of unsaved work, go.
    if (file_path) remove_own_autosave(*file_path, autosave_hash, file_bytes_of(contents, form));
    autosave_hash.reset();
    file_path = fs::normal_path(path);
    adopt_disk_text(std::move(contents));
    return platform::success();
}

Result<void> OrgDocument::autosave() const {
    if (!dirty || !file_path) return platform::success();
    const Path autosave = autosave_path(*file_path);
    const std::string contents = file_bytes_of(rope.to_string(), form);
    auto written = fs::write_atomic(autosave, contents);
    if (!written.ok()) return path_error("Failed to write autosave", autosave, written.error());
    autosave_hash = text_hash(contents);
    return platform::success();
}

void OrgDocument::set_text(std::string_view text) {
    // Called after every edit with the whole text: the unchanged case compares
    // lengths and then chunks, without building a string.
    if (rope == text) return;
    rope = platform::Rope(text);
    dirty = text != saved_text;
}

}  // namespace document
