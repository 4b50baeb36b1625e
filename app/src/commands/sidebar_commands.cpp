/*
 * Carries out the sidebar's requests for a new file, a new folder, a rename or a deletion. Each
 * request arrives through a callback set by install_sidebar_commands, asks its question in the
 * minibuffer, and leaves the work to a helper that gets the answer together with the view, if that
 * still exists. The helpers change the disk first and then bring the editor and the sidebar into
 * line with it. Rename and delete share path_after_rename to find out whether the open note is
 * affected.
 */
#include "commands/sidebar_commands.hpp"

#include <cerrno>
#include <filesystem>

#include <fmt/format.h>

#include "main_view_port/command_steps.hpp"
#include "org_core/document.hpp"
#include "platform/fs_noreplace.hpp"
#include "platform/services.hpp"
#include "platform/unicode.hpp"

namespace quorvel {

namespace {

using org_editor::OrgEditor;

// The entry's name for the prompts: the last component (a folder may end with "/").
std::string entry_name(const Path& entry) {
    // For "notes/work/" filename() is empty and parent_path() is "notes/work", so the name is
    // "work".
    Path p = entry.filename().empty() ? entry.parent_path() : entry;
    return platform::fs::lossy(p.filename());
}

// 17 is EEXIST on Linux and macOS. The test reads the message text, so it holds only while errors
// are worded this way.
bool already_exists(const platform::Error& e) { return e.message().find("(os error 17)") != std::string::npos; }

// Runs `step` with the answer on the view, if it still exists.
template <class Step>
PromptCallback on_view(WeakView weak, Step step) {
    return [weak, step](std::string_view answer, platform::Window& w, platform::App& a) {
        std::string text(answer);
        // The captures by reference rely on with_view running its body before it returns.
        with_view(weak, w, a, [&](MainViewPort& v, platform::Window& win, ViewContext& c) { step(text, v, win, c); });
    };
}

void create_file(const Path& folder, const std::string& typed, MainViewPort& view, platform::Window& window,
                 ViewContext& cx) {
    auto name = new_file_name(typed);
    if (!name) return;
    platform::App& app = cx.app();
    const Path path = folder / *name;
    // An existing path makes this fail, so typing the name of a note already there does not empty
    // it.
    if (auto made = platform::fs::create_new(path); !made) {
        platform::log::error(command_log_target, "Failed to create file: {}", made.error().full_message());
        if (already_exists(made.error())) say(view, "File already exists: " + *name, app);
        return;
    }
    // The file is on disk by now. If the switch fails it stays there, and the refresh below still
    // runs.
    if (auto opened = view.switch_document(path, window, cx); !opened)
        platform::log::error(command_log_target, "Failed to open new file: {}", opened.error().full_message());
    refresh_sidebar(view, app);
}

void create_folder(const Path& folder, const std::string& typed, MainViewPort& view, ViewContext& cx) {
    // Blank input cancels. Unlike new_file_name, this adds no extension.
    std::string name(platform::unicode::trim(typed));
    if (name.empty()) return;
    if (auto made = platform::fs::create_dir(folder / name); !made)
        platform::log::error(command_log_target, "Failed to create folder: {}", made.error().full_message());
    refresh_sidebar(view, cx.app());
}

void rename_to(const Path& entry, const std::string& typed, MainViewPort& view, ViewContext& cx) {
    std::string name(platform::unicode::trim(typed));
    // The prompt starts with the present name, so accepting it unchanged must end here and not go
    // on to rename the entry onto itself.
    if (name.empty() || name == entry_name(entry)) return;
    platform::App& app = cx.app();
    const Path from = entry.filename().empty() ? entry.parent_path() : entry;
    // The typed name is joined to the entry's own folder: "b.org" for notes/a.org gives
    // notes/b.org. A name with a folder in it moves the entry, as "old/b.org" gives
    // notes/old/b.org, and an absolute path replaces the folder altogether.
    const Path to = from.has_parent_path() ? from.parent_path() / name : Path(name);
    if (auto moved = platform::fs::rename_noreplace(from, to); !moved) {
        platform::log::error(command_log_target, "Failed to rename {} to {}: {}", platform::fs::lossy(from),
                             platform::fs::lossy(to), moved.error().full_message());
        if (already_exists(moved.error()))
            say(view, name + " already exists", app);
        else if (!platform::fs::is_dir(to.parent_path()))
            say(view, fmt::format("Not renamed: there is no folder {}", platform::fs::lossy(Path(name).parent_path())), app);
        else
            say(view, "Not renamed: " + moved.error().message(), app);
        // Backup and open editor still belong to the old path after a failed rename, so neither
        // may be touched.
        return;
    }
    // The note's backup goes with it, under the new name; one already there
    // (another note's) is left alone.
    if (const Path backup = document::backup_path(from); !std::filesystem::is_directory(from) && platform::fs::is_file(backup))
        (void)platform::fs::rename_noreplace(backup, document::backup_path(to));
    // Covers a renamed folder as well: with notes/old renamed to notes/new, an open
    // notes/old/a.org follows to notes/new/a.org. An open note outside the entry gives no path and
    // is left alone.
    if (auto open = view.editor().read(app).document_path()) {
        // The next save must reach the renamed file, not recreate the old one.
        if (auto followed = path_after_rename(*open, from, to))
            view.editor().update(app, [&](OrgEditor& e, OrgEditor::Cx& ecx) { e.follow_rename(*followed, ecx); });
    }
    refresh_sidebar(view, app);
}

void trash_entry(const Path& entry, MainViewPort& view, platform::Window& window, ViewContext& cx) {
    platform::App& app = cx.app();
    const Path target = entry.filename().empty() ? entry.parent_path() : entry;
    // Asked before the deletion, while the target still has a place in the sidebar to look onward
    // from.
    auto next = view.ports().sidebar->next_visible_file(target);
    auto open = view.editor().read(app).document_path();
    // With the target as both old and new path the mapping becomes a containment test: a value
    // means the open note is the target or lies below it.
    bool open_was_inside = open && path_after_rename(*open, target, target).has_value();
    bool deleted = false;
    // What the user saw goes to the Trash, not the older text on disk: the
    // buffer is written into the note first.
    if (open_was_inside && view.editor().read(app).document().dirty) {
        const document::OrgDocument& doc = view.editor().read(app).document();
        if (auto written = platform::fs::write_atomic(*open, document::file_bytes_of(doc.text(), doc.form)); !written) {
            report_failure(view, "Not deleted: " + written.error().full_message(), app);
            // Going on would trash the file while the newest text existed only in the buffer.
            return;
        }
    }
    // A returned value is the error text, so this branch is the failure and the else branch the
    // success.
    if (auto failed = app.services().trash->move_to_trash(platform::fs::lossy(target))) {
        platform::log::error(command_log_target, "Failed to delete {}: {}", platform::fs::lossy(target), *failed);
    } else {
        deleted = true;
        // An autosave left beside a deleted note would come back with the next note of that name.
        const Path autosave = document::autosave_path(target);
        if (platform::fs::is_file(autosave)) (void)app.services().trash->move_to_trash(platform::fs::lossy(autosave));
        // So would its backup, and it is the note's: it goes to the Trash with it.
        const Path backup = document::backup_path(target);
        if (platform::fs::is_file(backup)) (void)app.services().trash->move_to_trash(platform::fs::lossy(backup));
    }
    refresh_sidebar(view, app);
    // The buffer may be dropped only if the deletion worked and took the open note with it. After
    // a failed deletion a dirty note is still worth keeping, so the move to the next file then
    // goes through switch_document.
    const bool discard = deleted && open_was_inside;
    if (next) {
        platform::Result<void> opened;
        if (discard) {
            // The deleted note is dropped as asked: saving it would bring it back.
            opened = view.editor().update(app, [&](OrgEditor& e, OrgEditor::Cx& ecx) {
                return e.open_file(*next, window, ecx);
            });
        } else {
            opened = view.switch_document(*next, window, cx);
        }
        if (!opened) platform::log::error(command_log_target, "Failed to open next file: {}", opened.error().full_message());
        view.ports().sidebar->set_active_file(*next, app);
    } else if (discard) {
        // No next file to show, so an empty editor takes the deleted note's place. Unlike
        // handle_new_file, this does not call keep_current_edits first, as the edits went to the
        // Trash with the note.
        auto fresh = app.new_entity<OrgEditor>([&](OrgEditor::Cx& ecx) { return OrgEditor::make(window, ecx); });
        view.replace_editor(std::move(fresh), window, cx);
    }
}

}  // namespace

std::optional<std::string> new_file_name(std::string_view typed) {
    std::string name(platform::unicode::trim(typed));
    if (name.empty()) return std::nullopt;
    if (name.find('.') == std::string::npos) name += ".org";
    return name;
}

// A byte offset just before the last dot, or the end when there is none: 7 for "plan.v2.org", 5
// for "notes", 0 for ".org".
std::size_t rename_cursor(std::string_view name) {
    auto dot = name.rfind('.');
    return dot == std::string_view::npos ? name.size() : dot;
}

// Carries a path below `from` over to the same place below `to`, and gives nothing for a path
// outside it. Whole components are compared, so from a/b to a/c the path a/b/x.org becomes
// a/c/x.org, but a/bc/x.org is not matched.
std::optional<Path> path_after_rename(const Path& path, const Path& from, const Path& to) {
    // Normalising works on the text alone: "." and ".." are folded, links are not followed, and
    // the files need not exist, which matters because the rename has already happened when
    // rename_to calls this.
    const Path p = path.lexically_normal(), f = from.lexically_normal();
    auto pi = p.begin();
    for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi) {
        if (fi->empty() && std::next(fi) == f.end()) break;  // a trailing "/"
        // The end test comes first, as a path shorter than `from` would otherwise be read past its
        // last component.
        if (pi == p.end() || *pi != *fi) return std::nullopt;
    }
    Path out = to;
    // Appends what is left below `from`. When the two paths are equal nothing is left and the
    // result is `to` itself.
    for (; pi != p.end(); ++pi) out /= *pi;
    return out;
}

void new_file_in_folder(const Path& folder, MainViewPort& view, platform::Window& window, ViewContext& cx) {
    // The folder is captured by value, since the answer comes after this call has returned.
    ask_text(view, "New file name:", "",
             on_view(cx.weak_entity(), [folder](const std::string& typed, MainViewPort& v, platform::Window& w,
                                                ViewContext& c) { create_file(folder, typed, v, w, c); }),
             window, cx.app());
}

void new_folder_in_folder(const Path& folder, MainViewPort& view, platform::Window& window, ViewContext& cx) {
    ask_text(view, "New folder name:", "",
             on_view(cx.weak_entity(), [folder](const std::string& typed, MainViewPort& v, platform::Window&,
                                                ViewContext& c) { create_folder(folder, typed, v, c); }),
             window, cx.app());
}

void rename_entry(const Path& entry, MainViewPort& view, platform::Window& window, ViewContext& cx) {
    const std::string name = entry_name(entry);
    ask_text(view, "Rename to:", name,
             on_view(cx.weak_entity(), [entry](const std::string& typed, MainViewPort& v, platform::Window&,
                                               ViewContext& c) { rename_to(entry, typed, v, c); }),
             window, cx.app());
    // Has to follow ask_text, which puts the name into the input. For "plan.org" the cursor lands
    // at 4, so typing extends the name and not the extension.
    view.minibuffer().update(cx.app(), [&](Minibuffer& m, Minibuffer::Cx& mcx) {
        m.set_input_cursor(rename_cursor(name), mcx);
    });
}

void delete_entry(const Path& entry, MainViewPort& view, platform::Window& window, ViewContext& cx) {
    std::string name = entry_name(entry);
    // A path such as "/" has no last component even after the parent step, and the question still
    // needs a word.
    if (name.empty()) name = "item";
    // The open note, or a folder holding it, with edits not on disk: the question names them.
    const OrgEditor& e = view.editor().read(cx.app());
    const Path target = entry.filename().empty() ? entry.parent_path() : entry;
    auto open = e.document_path();
    std::string question = fmt::format("Delete {}? (y/n)", name);
    // Only the wording differs: both questions lead to trash_entry, which writes the unsaved text
    // into the file before moving it.
    if (open && e.document().dirty && path_after_rename(*open, target, target))
        question = fmt::format("{} has unsaved edits: delete anyway? (y/n)", e.display_name());
    // Destructive: only a lower-case "y" goes on.
    ask_key(view, question,
            on_view(cx.weak_entity(),
                    [entry](const std::string& key, MainViewPort& v, platform::Window& w, ViewContext& c) {
                        if (key == "y") trash_entry(entry, v, w, c);
                    }),
            window, cx.app());
}

void install_sidebar_commands(SidebarPort& sidebar, WeakView view) {
    using Step = void (*)(const Path&, MainViewPort&, platform::Window&, ViewContext&);
    // Wraps a command in the form the sidebar calls. The view is held weakly, so the callbacks
    // stored in the sidebar do not keep it alive, and a request made after it is gone does
    // nothing.
    auto callback = [view](Step step) {
        return [view, step](const Path& path, platform::Window& w, platform::App& a) {
            with_view(view, w, a,
                      [&](MainViewPort& v, platform::Window& win, ViewContext& c) { step(path, v, win, c); });
        };
    };
    sidebar.set_on_new_file_in_dir(callback(&new_file_in_folder));
    sidebar.set_on_new_folder_in_dir(callback(&new_folder_in_folder));
    sidebar.set_on_rename_entry(callback(&rename_entry));
    sidebar.set_on_delete_entry(callback(&delete_entry));
}

}  // namespace quorvel
