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

}  // namespace

Result<OrgDocument> OrgDocument::open(const Path& path) {
    auto text = fs::read_to_string(path);
    if (!text.ok()) return path_error("Failed to read", path, text.error());
    OrgDocument doc;
    doc.form = to_text_in_place(*text);
    doc.rope = platform::Rope(*text);
    doc.saved_text = std::move(*text);
    doc.file_path = fs::normal_path(path);
    return doc;
}

Result<OrgDocument> OrgDocument::open_from_autosave(const Path& path) {
    const Path autosave = autosave_path(path);
    auto recovered = fs::read_to_string(autosave);
    if (!recovered.ok()) return path_error("Failed to read autosave", autosave, recovered.error());
    OrgDocument doc;
    // The file itself may be gone; the autosave text is then all there is.
    doc.saved_text = fs::read_to_string(path).value_or(std::string());
    const FileForm file_form = to_text_in_place(doc.saved_text);
    // The autosave is written in the note's form; one without a line end
    // cannot say which line ends the note has.
    doc.form = to_text_in_place(*recovered);
    if (recovered->find('\n') == std::string::npos) doc.form.crlf = file_form.crlf;
    doc.dirty = *recovered != doc.saved_text;
    doc.rope = platform::Rope(*recovered);
    doc.file_path = fs::normal_path(path);
    return doc;
}

bool OrgDocument::has_autosave(const Path& path) {
    const Path autosave = autosave_path(path);
    if (!fs::exists(autosave)) return false;
    auto autosave_time = fs::modified_time(autosave);
    if (!autosave_time.ok()) return false;
    auto file_time = fs::modified_time(path);
    if (!file_time.ok()) return true;
    if (!(*autosave_time > *file_time)) return false;
    // An autosave that holds the note's own text (edits typed and undone
    // again) has nothing to recover: opening from it would only show the note
    // as changed.
    auto recovered = fs::read_to_string(autosave);
    auto note = fs::read_to_string(path);
    return !(recovered.ok() && note.ok() && *recovered == *note);
}

void OrgDocument::discard_autosave() const {
    if (dirty || !file_path) return;
    (void)fs::remove_file(autosave_path(*file_path));
}

Result<void> OrgDocument::save() {
    if (!file_path) return Error("No file path set for this document");
    const Path& path = *file_path;
    // Another program may have rewritten the file since it was read or last
    // written here; the save would replace that text with no copy anywhere,
    // so it becomes the backup, as the file's first version does.
    bool changed_elsewhere = false;
    if (backup_created && fs::exists(path)) {
        auto on_disk = fs::read_bytes(path);
        changed_elsewhere = on_disk.ok() && *on_disk != saved_file_bytes();
    }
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
    auto written = fs::write_atomic(path, file_bytes_of(contents, form));
    if (!written.ok()) return path_error("Failed to write", path, written.error());
    saved_text = std::move(contents);
    dirty = false;
    (void)fs::remove_file(autosave_path(path));
    return platform::success();
}

Result<void> OrgDocument::save_as(const Path& path) {
    std::string contents = rope.to_string();
    auto written = fs::write_atomic(path, file_bytes_of(contents, form));
    if (!written.ok()) return path_error("Failed to write", path, written.error());
    // Only now that the text is safe under the new name may the old path's
    // autosave file, possibly the only copy of unsaved work, go.
    if (file_path) (void)fs::remove_file(autosave_path(*file_path));
    file_path = fs::normal_path(path);
    saved_text = std::move(contents);
    dirty = false;
    return platform::success();
}

Result<void> OrgDocument::autosave() const {
    if (!dirty || !file_path) return platform::success();
    const Path autosave = autosave_path(*file_path);
    auto written = fs::write_atomic(autosave, file_bytes_of(rope.to_string(), form));
    if (!written.ok()) return path_error("Failed to write autosave", autosave, written.error());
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
