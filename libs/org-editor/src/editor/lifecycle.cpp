// Opening, importing, saving and autosaving the editor's document.
#include <fmt/format.h>

#include <optional>

#include "org_core/file_form.hpp"
#include "org_core/md_import.hpp"
#include "org_core/org_ops.hpp"
#include "org_core/settings.hpp"
#include "org_core/state.hpp"
#include "org_core/tags.hpp"
#include "editor/folding.hpp"
#include "org_editor/editor.hpp"
#include "org_editor/editor_messages.hpp"
#include "org_editor/line_limit.hpp"
#include "platform/fs.hpp"
#include "platform/fs_noreplace.hpp"
#include "platform/log.hpp"

namespace org_editor {

namespace {

constexpr std::string_view lifecycle_log_target = "org_editor::editor";

// Where the conversion of a Markdown file goes: the names "<stem>.org",
// "<stem>_imported.org", "<stem>_imported_2.org", ... in the source's folder,
// in that order. `same` is the first taken one whose text is `converted` (when
// one is given): the note an earlier open of the file made, to be opened
// again rather than copied once more. `free` is the first name not taken.
struct ImportNames {
    std::optional<Path> same;
    Path free;
};

ImportNames import_names(const Path& source, std::optional<std::string_view> converted) {
    const Path folder = source.has_parent_path() ? source.parent_path() : Path(".");
    const std::string stem = source.stem().string();
    Path candidate = source;
    candidate.replace_extension("org");
    for (std::uint64_t n = 1;; ++n) {
        if (!platform::fs::exists(candidate)) return {std::nullopt, candidate};
        if (converted) {
            auto text = platform::fs::read_to_string(candidate);
            if (text.ok()) {
                document::to_text_in_place(*text);
                if (*text == *converted) return {candidate, candidate};
            }
        }
        candidate = folder / (n == 1 ? stem + "_imported.org" : fmt::format("{}_imported_{}.org", stem, n));
    }
}

}  // namespace

void OrgEditor::reset_autosave() {
    edit_count_ = 0;
    autosave_task_ = platform::Task<void>();
}

void OrgEditor::show_document(document::OrgDocument doc, const std::string& text, Cx& cx) {
    document_ = std::move(doc);
    recovered_unedited_ = false;
    disk_change_said_ = false;
    set_read_only(false, cx);
    ++document_serial_;
    ++text_changes_;
    input_.update(cx.app(), [&](Input& s, Input::Cx& icx) {
        s.view.map().set_tag_padding_ranges({});
        s.set_value(text, icx);
    });
    // The text is new: every decoration is computed afresh (at once, or in the background for a large note).
    refresh_decorations(true, cx, &text);
    reset_autosave();
}

platform::Result<void> OrgEditor::open_file(const Path& given, platform::Window& window, Cx& cx) {
    // One spelling per note: view states and the last file are found again however it was typed.
    const Path path = platform::fs::normal_path(given);
    if (md_import::is_markdown_file(path)) return import_markdown(path, window, cx, MarkdownImport::Open);

    if (document_.file_path) file_view_states_[*document_.file_path] = FileViewState::capture(input_.read(cx.app()));

    const bool from_autosave = document::OrgDocument::has_autosave(path);
    auto loaded = from_autosave ? document::OrgDocument::open_from_autosave(path) : document::OrgDocument::open(path);
    if (!loaded.ok()) return loaded.error();
    // One copy of a large note's text serves the line check, the input and the start-up visibility.
    const std::string text = loaded->text();
    if (auto long_line = first_line_longer_than(text))
        return platform::Error(long_line_message(*long_line, platform::fs::lossy(path.filename())));
    show_document(std::move(loaded).value(), text, cx);
    recovered_unedited_ = from_autosave && document_.dirty;
    set_read_only(platform::fs::is_read_only_file(path), cx);

    const auto word = org_ops::parse_startup_visibility(text);
    const auto folding = word ? startup_folding(*word) : std::nullopt;
    pending_startup_visibility_.reset();
    if (folding) {
        if (has_syntax_fold_candidates(input_.read(cx.app()))) apply_global_visibility(*folding, cx);
        else pending_startup_visibility_ = folding;
    } else {
        global_visibility_ = GlobalVisibility::ShowAll;
        if (!word) {
            auto remembered = file_view_states_.find(path);
            if (remembered != file_view_states_.end()) {
                const FileViewState state = remembered->second;
                input_.update(cx.app(), [&](Input& s, Input::Cx& icx) { state.restore(s, icx); });
            }
        }
    }
    settings::AppState::save_last_file(path);
    cx.notify();
    return {};
}

platform::Result<void> OrgEditor::import_markdown(const Path& path, platform::Window& window, Cx& cx,
                                                  MarkdownImport how) {
    auto markdown = platform::fs::read_to_string(path);
    if (!markdown.ok()) return platform::Error("Failed to read " + platform::fs::quoted(path), markdown.error());
    const std::string converted = md_import::markdown_to_org(*markdown);
    const bool opening = how == MarkdownImport::Open;
    ImportNames names = import_names(path, opening ? std::optional<std::string_view>(converted) : std::nullopt);
    if (names.same) return open_file(*names.same, window, cx);
    document::OrgDocument doc;
    doc.set_text(converted);
    doc.set_file_path(names.free);
    if (opening) {
        // Only reading: the conversion is what the note would hold, so it is
        // clean, and moving on writes nothing until the user edits it (or
        // saves it). Nothing is on disk yet.
        doc.saved_text = converted;
        doc.dirty = false;
    } else {
        // An import is asked for: the note comes into being with the first save.
        doc.dirty = true;
    }
    const std::string text = doc.text();
    show_document(std::move(doc), text, cx);
    global_visibility_ = GlobalVisibility::ShowAll;
    pending_startup_visibility_.reset();
    cx.notify();
    return {};
}

void OrgEditor::replace_whole_text_keeping_cursor(const std::string& text, Cx& cx) {
    // The cursor keeps its line and column of the text before the change.
    input_.update(cx.app(), [&](Input& s, Input::Cx& icx) {
        s.edit(icx, [&](input::InputCore& core) {
            input::set_value_undoable(core, s, s.view, text, input::view_now(icx.app()));
        });
    });
    sync_from_editor(cx);
}

void OrgEditor::align_tags_in_place(std::size_t column, Cx& cx) {
    const std::string text = document_.text();
    std::vector<tags::TagLineEdit> moved = tags::tag_alignment_edits(text, column);
    if (moved.empty()) return;
    if (moved.size() > max_tag_line_edits) {
        // Each edit moves the styles, fold candidates and decorations of the
        // whole note: thousands of them cost more than one replacement of the
        // span they cover. No line comes or goes, so the folds are put back.
        const std::string aligned = tags::align_all_tags(text, column);
        input_.update(cx.app(), [&](Input& s, Input::Cx& icx) {
            std::vector<input::FoldRange> folds = s.view.map().save_folds();
            s.edit(icx, [&](input::InputCore& core) {
                input::set_value_undoable(core, s, s.view, aligned, input::view_now(icx.app()));
                input::restore_folds_after_edit(core, s.view, std::move(folds));
            });
        });
        sync_from_editor(cx);
        return;
    }
    // Only the heading lines whose tags move are edited, each in place: folds,
    // styles and the cursor elsewhere stay as they are.
    std::vector<input::EditItem> edits;
    for (tags::TagLineEdit& line : moved) edits.push_back(input::EditItem{{line.start, line.end}, std::move(line.line)});
    input_.update(cx.app(), [&](Input& s, Input::Cx& icx) {
        s.edit(icx, [&](input::InputCore& core) { input::replace_within_lines_undoable(core, s, s.view, std::move(edits)); });
    });
    sync_from_editor(cx);
}

void OrgEditor::set_read_only(bool on, Cx& cx) {
    read_only_ = on;
    input_.update(cx.app(), [&](Input& s, Input::Cx&) { s.core_mut().read_only = on; });
}

bool OrgEditor::refuse_read_only(platform::App& app) const {
    if (!read_only_) return false;
    show_editor_message(app, document_.display_name() + " is read-only");
    return true;
}

platform::Result<void> OrgEditor::save(Cx& cx, document::SaveGuard guard) {
    if (read_only_) return platform::Error(document_.display_name() + " is read-only");
    const document::DiskChange change = document_.check_disk();
    if (guard == document::SaveGuard::Checked && change != document::DiskChange::None)
        return platform::Error(display_name() +
                               (change == document::DiskChange::Changed ? " changed on disk" : " is no longer on disk"));
    // Nothing to write: the file holds the text already, and a stamp or a
    // realignment would change a note nobody edited.
    if (!document_.dirty && document_.file_path && document_.disk_stamp && change == document::DiskChange::None)
        return {};
    const settings::AppSettings settings = settings::AppSettings::load();
    if (settings.tags_column != 0) align_tags_in_place(static_cast<std::size_t>(settings.tags_column), cx);
    if (auto stamped = org_ops::update_last_modified(document_.text())) replace_whole_text_keeping_cursor(*stamped, cx);
    auto written = document_.save(guard);
    if (!written.ok()) return written;
    recovered_unedited_ = false;
    disk_change_said_ = false;
    reset_autosave();
    cx.notify();
    return {};
}

platform::Result<void> OrgEditor::revert_from_disk(Cx& cx) {
    if (!document_.file_path) return platform::Error("No file path set for this document");
    const Path path = *document_.file_path;
    // Read as an open reads it: its line ends and byte-order mark are the file's now.
    auto fresh = document::OrgDocument::open(path);
    if (!fresh.ok()) return fresh.error();
    const std::string text = fresh->saved_text;
    if (auto long_line = first_line_longer_than(text))
        return platform::Error(long_line_message(*long_line, platform::fs::lossy(path.filename())));
    document_.form = fresh->form;
    document_.adopt_disk_text(text);
    document_.disk_stamp = fresh->disk_stamp;
    document_.saved_hash = fresh->saved_hash;
    replace_whole_text_keeping_cursor(text, cx);
    recovered_unedited_ = false;
    disk_change_said_ = false;
    reset_autosave();
    cx.notify();
    return {};
}

platform::Result<void> OrgEditor::save_as(const Path& path, Cx& cx) {
    auto written = document_.save_as(path);
    if (!written.ok()) return written;
    recovered_unedited_ = false;
    reset_autosave();
    settings::AppState::save_last_file(path);
    cx.notify();
    return {};
}

void OrgEditor::follow_rename(const Path& path, Cx& cx) {
    if (document_.file_path) {
        const Path old_path = *document_.file_path;
        if (auto state = file_view_states_.find(old_path); state != file_view_states_.end()) {
            file_view_states_[path] = state->second;
            file_view_states_.erase(state);
        }
        // Unsaved edits kept in the old name's autosave file must be found under the new name.
        const Path old_autosave = document::autosave_path(old_path);
        if (platform::fs::exists(old_autosave)) {
            if (auto moved = platform::fs::rename_noreplace(old_autosave, document::autosave_path(path)); !moved.ok())
                platform::log::error(lifecycle_log_target, "Failed to move autosave {}: {}", platform::fs::lossy(old_autosave),
                                     moved.error().full_message());
        }
    }
    document_.set_file_path(path);
    settings::AppState::save_last_file(path);
    cx.notify();
}

void OrgEditor::do_autosave(Cx& cx) {
    // Only unsaved changes of a titled document: stamping a clean document would
    // make it dirty and leave an autosave newer than the note for the next open.
    if (document_.dirty && document_.file_path) {
        const platform::Rope current = document_.rope;
        if (auto stamped = org_ops::update_last_modified(document_.text())) document_.set_text(*stamped);
        auto written = document_.autosave();
        if (!written.ok()) {
            platform::log::error(lifecycle_log_target, "Autosave failed: {}", written.error().full_message());
            // Said once per cause: the next attempts, 30 s apart, would only repeat it.
            std::string cause = written.error().full_message();
            if (cause != autosave_failure_) {
                const platform::Error* root = &written.error();
                while (root->cause()) root = root->cause();
                show_editor_message(cx.app(),
                                    fmt::format("Autosave of {} failed: {}", document_.display_name(), root->message()));
                autosave_failure_ = std::move(cause);
            }
        } else {
            autosave_failure_.clear();
        }
        // The input keeps its text; the stamp belongs to the autosave copy only.
        document_.rope = current;
        document_.dirty = !(document_.rope == std::string_view(document_.saved_text));
    }
    edit_count_ = 0;
}

void OrgEditor::on_edit(Cx& cx) {
    // Any edit ends the failure colour of the formula markers.
    if (!decorations_.failed_formula_lines.empty()) {
        decorations_.failed_formula_lines.clear();
        update_formula_gutter_markers(cx);
        cx.notify();
    }
    // The first edit over a file another program changed says so: its save will ask.
    if (!disk_change_said_ && document_.dirty && document_.check_disk() != document::DiskChange::None) {
        disk_change_said_ = true;
        show_editor_message(cx.app(), display_name() + " changed on disk; saving will ask before writing over it");
    }
    if (++edit_count_ >= autosave_limits_.edits) do_autosave(cx);
    autosave_task_ = cx.spawn_after(std::chrono::duration_cast<platform::Duration>(autosave_limits_.idle),
                                    [](platform::WeakEntity<OrgEditor> weak, platform::App& app) {
                                        (void)weak.update(app, [](OrgEditor& self, Cx& ecx) { self.do_autosave(ecx); });
                                    });
}

}  // namespace org_editor
