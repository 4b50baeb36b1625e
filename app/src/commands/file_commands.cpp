/*
 * Handles quit, save, save as, open and new file by reading the editor's state, settling on a path
 * or a question, and then writing or switching. Answers come later, so the callbacks hold a weak
 * view and go through with_view instead of keeping the reference they started with. Saving before
 * leaving is shared: save_then_leave takes the last step as a function and either runs it or hands
 * it on to a question.
 */
#include "commands/file_commands.hpp"

#include <filesystem>

#include <fmt/format.h>

#include "main_view_port/command_steps.hpp"
#include "main_view_port/disk_conflict.hpp"
#include "dialogs/dialog_steps.hpp"
#include "main_view_port/untitled_note.hpp"
#include "window_host/window_host.hpp"

namespace quorvel {

namespace {

using org_editor::OrgEditor;

std::string untitled_file_name() { return document::local_timestamp_name() + ".org"; }

void quit_now(MainViewPort& view) {
    if (WindowHost* host = view.host()) host->quit();
}

// A failed save before quitting: quit only when the user says so.
void ask_quit_anyway(const std::string& error, MainViewPort& view, platform::Window& window, ViewContext& cx,
                     std::function<void(MainViewPort&)> leave) {
    // The question outlives this call, so its callback holds a weak handle and its own copy of
    // `leave`.
    auto weak = cx.weak_entity();
    ask_key(view, fmt::format("Save failed: {}; quit anyway? (y/n)", error),
            [weak, leave = std::move(leave)](std::string_view key, platform::Window& w, platform::App& a) {
                // Any key that is_yes rejects ends the quit here, with the buffer still open and
                // unsaved.
                if (!is_yes(key)) return;
                with_view(weak, w, a, [&](MainViewPort& v, platform::Window&, ViewContext&) { leave(v); });
            },
            window, cx.app());
}

}  // namespace

void handle_quit(MainViewPort& view, platform::Window& window, ViewContext& cx) {
    save_then_leave(view, window, cx, &quit_now);
}

// `leave` runs directly when there is nothing to write or the write succeeds; on the other paths
// it waits for the user's answer.
void save_then_leave(MainViewPort& view, platform::Window& window, ViewContext& cx,
                     std::function<void(MainViewPort&)> leave) {
    platform::App& app = cx.app();
    const OrgEditor& e = view.editor().read(app);
    // Recovered text not touched since stays in its autosave file, offered
    // again at the next start, rather than being written into the note unasked.
    if (!e.document().dirty || e.recovered_unedited()) {
        leave(view);
        return;
    }
    // Another program's version of the note is never written over unasked.
    if (!can_save_unasked(view, app)) {
        // The first callback goes on to leave, the second takes a failed write to the same
        // quit-anyway question as the plain save below. Each has its own copy of `leave`, as
        // either may be the one that runs.
        ask_before_writing_over_disk(
            view, window, cx, [leave](MainViewPort& v, platform::Window&, ViewContext&) { leave(v); },
            [leave](MainViewPort& v, platform::Window& w, ViewContext& c, const platform::Error& error) {
                platform::log::error(command_log_target, "Save before quit failed: {}", error.full_message());
                ask_quit_anyway(error.full_message(), v, w, c, leave);
            });
        return;
    }
    // Counts as success until assigned: the untitled branch sets it only on failure and relies on
    // this to reach `leave`.
    platform::Result<void> saved;
    if (e.document_path()) {
        saved = view.editor().update(app, [&](OrgEditor& ed, OrgEditor::Cx& ecx) { return ed.save(ecx); });
        if (!saved) platform::log::error(command_log_target, "Save before quit failed: {}", saved.error().full_message());
    } else {
        // Never over an existing note: a name taken in the same minute gets "_2".
        auto written = view.editor().update(app, [&](OrgEditor& ed, OrgEditor::Cx& ecx) {
            return save_untitled_note(ed, settings::AppSettings::load(), ecx);
        });
        if (!written) {
            saved = written.error();
            platform::log::error(command_log_target, "Auto-save before quit failed: {}", saved.error().full_message());
        }
    }
    if (saved) {
        leave(view);
        return;
    }
    ask_quit_anyway(saved.error().full_message(), view, window, cx, std::move(leave));
}

// The order of the checks matters. A note without a path asks for one; then the disk is compared,
// and only after that may a clean note be reported as having nothing to save. With the last two
// swapped, a clean buffer would hide that its file had changed.
void handle_save(MainViewPort& view, platform::Window& window, ViewContext& cx) {
    platform::App& app = cx.app();
    const OrgEditor& e = view.editor().read(app);
    if (!e.document_path()) {
        const settings::AppSettings settings = settings::AppSettings::load();
        Path suggested = expand_tilde(settings.default_save_directory) / untitled_file_name();
        auto weak = cx.weak_entity();
        ask_text(view, "File to save in:", platform::fs::lossy(suggested),
                 [weak](std::string_view answer, platform::Window& w, platform::App& a) {
                     // The answer is only a view of the typed text, so it is copied into a string
                     // that the inner lambda can own.
                     std::string typed(answer);
                     with_view(weak, w, a, [typed](MainViewPort& v, platform::Window& win, ViewContext& c) {
                         save_to_typed_path(typed, v, win, c);
                     });
                 },
                 window, app);
        return;
    }
    // Both are taken before the updates below, because the messages and the fading dot need the
    // state the command started from.
    const bool was_dirty = e.document().dirty;
    const std::string name = e.display_name();
    const auto change = view.editor().update(app, [](OrgEditor& ed, OrgEditor::Cx&) { return ed.check_disk(); });
    if (!was_dirty && change == document::DiskChange::Changed) {
        // Nothing of the buffer's own to keep: it shows the other version.
        auto reverted = view.editor().update(app, [](OrgEditor& ed, OrgEditor::Cx& ecx) { return ed.revert_from_disk(ecx); });
        if (!reverted) report_failure(view, name + " changed on disk: " + reverted.error().full_message(), app);
        else say(view, "Reverted " + name + ": changed on disk", app);
        return;
    }
    if (change != document::DiskChange::None) {
        // Reached by a dirty buffer with any disk change, or a clean one with a change other than
        // Changed. The empty argument means no further step follows, where save_then_leave passes
        // its `leave`.
        ask_before_writing_over_disk(view, window, cx, {});
        return;
    }
    // Clean and on disk as shown: nothing to write. A clean note not on disk
    // yet (a Markdown file's conversion) is written.
    if (!was_dirty && view.editor().read(app).document().disk_stamp) {
        say(view, "No changes need to be saved", app);
        return;
    }
    auto saved = view.editor().update(app, [&](OrgEditor& ed, OrgEditor::Cx& ecx) { return ed.save(ecx); });
    // The header's dot fades out rather than vanishing.
    if (saved && was_dirty && view.minibuffer().read(app).animations)
        start_closing(view, &MainViewPort::dirty_dot_fading, cx);
    // Done before the result is looked at, so a failed save refreshes the sidebar too.
    refresh_sidebar(view, app);
    if (!saved) {
        report_failure(view, "Failed to save: " + saved.error().full_message(), app);
        return;
    }
    if (view.editor().read(app).document().saved_in_place)
        say(view, "Wrote " + name + " in place: its folder takes no new files, so the save was not atomic", app);
    else
        say(view, "Wrote " + name, app);
}

// Asks with the system dialog, or in the minibuffer when there is none. The two answers take
// different routes: a path from the dialog goes straight to save_as, while a typed one goes
// through save_to_typed_path, as no dialog has asked about an existing file.
void handle_save_as(MainViewPort& view, platform::Window& window, ViewContext& cx) {
    platform::App& app = cx.app();
    const std::string name = untitled_file_name();
    auto weak = cx.weak_entity();
    auto step = [weak](platform::PathAnswer answer, platform::Window& w, platform::App& a) {
        if (answer.is_unavailable()) {
            with_view(weak, w, a, [](MainViewPort& v, platform::Window& win, ViewContext& c) {
                // With an error code current_path does not throw; on failure it returns an empty
                // path, and the suggestion is then the bare file name.
                std::error_code ec;
                Path start = std::filesystem::current_path(ec) / untitled_file_name();
                auto inner = c.weak_entity();
                ask_text(v, "Write file:", collapse_home_path(start),
                         [inner](std::string_view typed, platform::Window& w2, platform::App& a2) {
                             std::string text(typed);
                             with_view(inner, w2, a2, [text](MainViewPort& v2, platform::Window& w3, ViewContext& c2) {
                                 save_to_typed_path(text, v2, w3, c2);
                             });
                         },
                         win, c.app());
            });
            return;
        }
        // A cancelled dialog and an empty path both end silently, with nothing written.
        if (!answer.is_chosen() || answer.value.empty()) return;
        // The system dialog has asked about replacing an existing file itself.
        Path path(answer.value);
        with_view(weak, w, a, [path](MainViewPort& v, platform::Window&, ViewContext& c) {
            auto saved = v.editor().update(c.app(), [&](OrgEditor& e, OrgEditor::Cx& ecx) { return e.save_as(path, ecx); });
            if (!saved) report_failure(v, "Failed to save as: " + saved.error().full_message(), c.app());
        });
    };
    ask_new_path(app, window, ".", name, std::move(step));
}

void handle_open_file(MainViewPort& view, platform::Window& window, ViewContext& cx) {
    (void)view;
    // Dialog and typed path both end in `open`, so either way the document changes through
    // switch_document and failures are reported in one place.
    auto weak = cx.weak_entity();
    auto open = [weak](const Path& path, platform::Window& w, platform::App& a) {
        with_view(weak, w, a, [path](MainViewPort& v, platform::Window& win, ViewContext& c) {
            if (auto opened = v.switch_document(path, win, c); !opened && !is_asked_first(opened.error()))
                report_failure(v, "Failed to open file: " + opened.error().full_message(), c.app());
        });
    };
    auto step = [weak, open](platform::PathsAnswer answer, platform::Window& w, platform::App& a) {
        if (answer.is_unavailable()) {
            with_view(weak, w, a, [open](MainViewPort& v, platform::Window& win, ViewContext& c) {
                ask_text(v, "Find file:", typed_path_start(v, c.app()),
                         [open](std::string_view typed, platform::Window& w2, platform::App& a2) {
                             // An empty answer opens nothing. The tilde is expanded here, so
                             // "~/a.org" names a file in the home folder.
                             if (!typed.empty()) open(expand_tilde(typed), w2, a2);
                         },
                         win, c.app());
            });
            return;
        }
        if (!answer.is_chosen() || answer.value.empty()) return;
        // Only the first chosen path is opened; further ones are ignored.
        open(Path(answer.value.front()), w, a);
    };
    ask_open_path(cx.app(), window, std::move(step));
}

void handle_new_file(MainViewPort& view, platform::Window& window, ViewContext& cx) {
    // Must come before the new editor is put in place: replacing the old one first would drop its
    // edits. A false result leaves the view on its present document.
    if (!view.keep_current_edits(cx)) return;
    platform::App& app = cx.app();
    auto fresh = app.new_entity<OrgEditor>([&](OrgEditor::Cx& ecx) { return OrgEditor::make(window, ecx); });
    view.replace_editor(std::move(fresh), window, cx);
}

}  // namespace quorvel
