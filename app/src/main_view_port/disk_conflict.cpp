/*
 * Decides whether the open note can be written without a question, and otherwise asks and writes
 * on the answer. A changed file leads to a single-key question and an overwriting save; a missing
 * one leads to a path prompt whose answer goes through `save_to_typed_path`, which may ask once
 * more. The prompts return at once, so their callbacks own copies of what they need and reach the
 * view again through a weak handle. Each write ends in either `after` or the failure path, while a
 * declined or empty answer runs neither.
 */
#include "main_view_port/disk_conflict.hpp"

#include <filesystem>

#include <fmt/format.h>

#include "paths/paths.hpp"

namespace quorvel {

namespace {

using org_editor::OrgEditor;
constexpr std::string_view asked_first_text = "Waiting for an answer before writing the note";

// `equivalent` sees through links to the same file. When it fails, as for a dangling link, the
// normalised spellings decide: "/n/./a.org" and "/n/a.org" match without touching the disk.
bool same_file(const Path& a, const Path& b) {
    std::error_code ec;
    if (std::filesystem::equivalent(a, b, ec)) return true;
    return a.lexically_normal() == b.lexically_normal();
}

void fail(MainViewPort& view, platform::Window& window, ViewContext& cx, const platform::Error& error,
          const FailedStep& failed) {
    // A given `failed` takes over completely: nothing is logged or shown here.
    if (failed) failed(view, window, cx, error);
    else report_failure(view, "Failed to save: " + error.full_message(), cx.app());
}

void write_to(const Path& path, MainViewPort& view, platform::Window& window, ViewContext& cx, const ViewStep& after,
              const FailedStep& failed) {
    platform::App& app = cx.app();
    auto saved = view.editor().update(app, [&](OrgEditor& e, OrgEditor::Cx& ecx) { return e.save_as(path, ecx); });
    // Comes before the result is looked at, so the listing is read again after a failed write too.
    refresh_sidebar(view, app);
    if (!saved) {
        fail(view, window, cx, saved.error(), failed);
        return;
    }
    say(view, "Wrote " + collapse_home_path(path), app);
    if (after) after(view, window, cx);
}

}  // namespace

platform::Error asked_first() { return platform::Error(std::string(asked_first_text)); }
// The error is known by its text alone, which is why both functions share one constant.
bool is_asked_first(const platform::Error& error) { return error.message() == asked_first_text; }

bool can_save_unasked(MainViewPort& view, platform::App& app) {
    return view.editor().update(app, [](OrgEditor& e, OrgEditor::Cx&) {
        // An untitled note has no file that could have changed.
        if (!e.document_path()) return true;
        const document::DiskChange change = e.check_disk();
        if (change == document::DiskChange::None) return true;
        // A missing file needs an answer even without unsaved edits. Any other change needs one
        // only when the buffer is dirty; with a clean buffer there are no edits to weigh against
        // the disk's version.
        return change == document::DiskChange::Missing ? false : !e.document().dirty;
    });
}

void ask_before_writing_over_disk(MainViewPort& view, platform::Window& window, ViewContext& cx, ViewStep after,
                                  FailedStep failed) {
    platform::App& app = cx.app();
    auto path = view.editor().read(app).document_path();
    // For an untitled note nothing is asked, and neither `after` nor `failed` runs.
    if (!path) return;
    const std::string name = view.editor().read(app).display_name();
    const auto change = view.editor().update(app, [](OrgEditor& e, OrgEditor::Cx&) { return e.check_disk(); });
    auto weak = cx.weak_entity();
    // Only Missing is told apart. Every other result, None included, gets the overwrite question,
    // so call this once `can_save_unasked` has answered false.
    if (change == document::DiskChange::Missing) {
        // The prompt starts with the old path, so accepting it unchanged tries to write the note
        // back where it was.
        ask_text(view, fmt::format("{} is no longer on disk; save it in:", name), collapse_home_path(*path),
                 [weak, after, failed](std::string_view answer, platform::Window& w, platform::App& a) {
                     std::string typed(answer);
                     with_view(weak, w, a, [&](MainViewPort& v, platform::Window& win, ViewContext& c) {
                         save_to_typed_path(typed, v, win, c, after, failed);
                     });
                 },
                 window, app);
        return;
    }
    ask_key(view, fmt::format("{} changed on disk; overwrite it? (y/n)", name),
            [weak, after, failed, name](std::string_view key, platform::Window& w, platform::App& a) {
                const bool yes = is_yes(key);
                with_view(weak, w, a, [&](MainViewPort& v, platform::Window& win, ViewContext& c) {
                    if (!yes) {
                        say(v, fmt::format("Not written: {} on disk keeps the other version", name), c.app());
                        return;
                    }
                    auto saved = v.editor().update(c.app(), [](OrgEditor& e, OrgEditor::Cx& ecx) {
                        // Overwrite passes the user's "y" on to the save, which is aimed at a file
                        // known to differ from the one last read.
                        return e.save(ecx, document::SaveGuard::Overwrite);
                    });
                    refresh_sidebar(v, c.app());
                    if (!saved) {
                        fail(v, win, c, saved.error(), failed);
                        return;
                    }
                    say(v, "Wrote " + name, c.app());
                    if (after) after(v, win, c);
                });
            },
            window, app);
}

void save_to_typed_path(std::string_view answer, MainViewPort& view, platform::Window& window, ViewContext& cx,
                        ViewStep after, FailedStep failed) {
    if (answer.empty()) return;
    Path path = expand_tilde(answer);
    platform::App& app = cx.app();
    auto own = view.editor().read(app).document_path();
    std::error_code ec;
    // `symlink_status` looks at the link itself, so a dangling link counts as taken and is not
    // written through unasked.
    bool taken = std::filesystem::exists(std::filesystem::symlink_status(path, ec));
    // Typing the document's own path, in whatever spelling, is an ordinary save and needs no
    // second question.
    if (!taken || (own && same_file(*own, path))) {
        write_to(path, view, window, cx, after, failed);
        return;
    }
    auto weak = cx.weak_entity();
    ask_key(view, fmt::format("{} exists; overwrite? (y/n)", collapse_home_path(path)),
            [weak, path, after, failed](std::string_view key, platform::Window& w, platform::App& a) {
                // Any other key drops the save without a message, unlike the changed-on-disk
                // question, which says that nothing was written.
                if (!is_yes(key)) return;
                with_view(weak, w, a, [&](MainViewPort& v, platform::Window& win, ViewContext& c) {
                    write_to(path, v, win, c, after, failed);
                });
            },
            window, app);
}

}  // namespace quorvel
