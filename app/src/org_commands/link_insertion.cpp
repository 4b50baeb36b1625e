/*
 * Writes a link at the cursor, or rewrites the one under it, through a chain of steps that each
 * run after the previous one has returned. `handle_insert_link` takes a snapshot and, for a note
 * with a folder, lists that folder in the background; `ask_target` then asks for the target and
 * the description and writes the result. Each callback holds its own copies of the context, the
 * link and the captured place, and the place is compared with the live text just before the write.
 */
#include "org_commands/link_insertion.hpp"

#include "org_core/link_resolver.hpp"
#include "platform/app.hpp"
#include "platform/fs.hpp"

namespace quorvel {

namespace {

std::string build_link(const std::string& target, const std::string& description) {
    return description.empty() ? "[[" + target + "]]" : "[[" + target + "][" + description + "]]";
}

// `link` selects the mode throughout. With one, both prompts start from its parts and its bytes
// are replaced; without one, the prompts start blank and `place` serves only to check the
// document.
void ask_target(const OrgCommandContext& context, std::optional<link_resolver::LinkAtCursor> link,
                CapturedPlace place, std::vector<std::string> completions, platform::App& app) {
    std::optional<std::string> initial;
    if (link) initial = link->target;
    ask(
        context, "Link target:", std::move(initial), std::move(completions),
        [context, link, place](std::string target, platform::App& app) {
            if (target.empty()) return;
            // The second prompt waits until the current update has ended, so the target prompt has
            // closed before the minibuffer is used again.
            defer_step(
                context,
                [context, link, place, target](platform::App& app) {
                    std::string label = link ? "Description:" : "Description (optional):";
                    std::optional<std::string> initial;
                    if (link) initial = link->description.value_or("");
                    ask(
                        context, std::move(label), std::move(initial), std::nullopt,
                        [context, link, place, target](std::string description, platform::App& app) {
                            const std::string written = build_link(target, description);
                            // `ran` and `held` keep two failures apart: if the editor or window is
                            // gone there is nobody to tell, but if the editor ran and the place
                            // did not hold, the user gets the message.
                            bool held = false;
                            const bool ran = with_editor(
                                context, app,
                                [&](org_editor::OrgEditor& e, platform::Window& w, org_editor::OrgEditor::Cx& cx) {
                                    if (!place.holds(e.document_serial(), e.current_text(cx.app()))) return;
                                    held = true;
                                    // `place.text` is the captured link itself, so its size gives
                                    // the end: a link captured at [10, 24) has 14 bytes and
                                    // exactly those are replaced.
                                    if (link) e.replace_range(place.start, place.start + place.text.size(), written, w, cx);
                                    else e.insert_text(written, w, cx);
                                });
                            if (ran && !held) show_message(context, std::string(buffer_changed_message), app);
                        },
                        app);
                },
                app);
        },
        app);
}

}  // namespace

std::vector<std::string> sibling_org_files(const Path& folder, const std::string& own_name) {
    std::vector<std::string> names;
    auto entries = platform::fs::list_dir(folder);
    if (!entries) return names;
    for (const platform::fs::DirEntry& entry : *entries) {
        // Directories are dropped even when their name ends in ".org", and so is the note itself.
        if (entry.is_dir || entry.name == own_name) continue;
        if (entry.path.extension() == ".org") names.push_back(entry.name);
    }
    return names;
}

void handle_insert_link(const OrgCommandContext& context, platform::App& app) {
    auto snap = snapshot_editor(context, app);
    if (!snap) return;
    std::optional<link_resolver::LinkAtCursor> link = link_resolver::find_link_at_cursor(snap->text, snap->cursor);
    // With a link, its bytes must still be there; without one, the document must be the same.
    CapturedPlace place = link ? CapturedPlace::range(*snap, link->start, link->end) : CapturedPlace::range(*snap, 0, 0);
    std::vector<std::string> headings = link_resolver::collect_headings(snap->text);
    // A path that is a bare file name such as "a.org" has no parent folder to list and is treated
    // like an untitled note.
    if (!snap->document_path || !snap->document_path->has_parent_path()) {
        ask_target(context, std::move(link), std::move(place), std::move(headings), app);
        return;
    }
    const Path folder = snap->document_path->parent_path();
    const std::string own = platform::fs::lossy(snap->document_path->filename());
    // The background job gets only copies of two plain values. The editor and minibuffer handles
    // stay with the second callback, which gets the `App` to use them with.
    app.background([folder, own] { return sibling_org_files(folder, own); },
                   [context, link, place, headings](std::vector<std::string> files, platform::App& app) mutable {
                       auto now = snapshot_editor(context, app);
                       // Only the serial is compared, so typing while the folder is listed does
                       // not stop the prompt. Whether a link still stands at its place is checked
                       // when the answer is written.
                       if (!now || now->document_serial != place.document_serial) return;
                       auto minibuffer = context.minibuffer.upgrade();
                       if (!minibuffer || minibuffer->read(app).active()) return;
                       // The note's own headings come first in the offered list, followed by the
                       // file names.
                       headings.insert(headings.end(), files.begin(), files.end());
                       ask_target(context, std::move(link), std::move(place), std::move(headings), app);
                   })
        .detach();
}

}  // namespace quorvel
