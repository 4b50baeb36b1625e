/*
 * Carries out clicks on preview links by finding a byte offset in a note's text and moving the
 * editor there. `route_preview_link` picks a handler by the URL's scheme, and its result tells the
 * preview whether the click has been dealt with. An ID that is not in the shown note, and any file
 * link, goes through `open_other`, after which the text is read again, because an offset is valid
 * only in the text it was computed from. The ID lookup is the one step that finishes later, so its
 * callback checks the document serial before it acts.
 */
#include "org_commands/link_following.hpp"

#include "org_core/link_resolver.hpp"
#include "org_core/org_ops/footnotes.hpp"
#include "org_editor/link_commands.hpp"
#include "org_editor/note_links.hpp"
#include "platform/app.hpp"
#include "platform/log.hpp"

namespace quorvel {

namespace {

constexpr const char* link_following_log_target = "quorvel";

void move_to(const OrgCommandContext& context, std::size_t offset, platform::App& app) {
    (void)with_editor(context, app, [&](org_editor::OrgEditor& e, platform::Window& w, org_editor::OrgEditor::Cx& cx) {
        org_editor::navigate_to_internal_link_offset(e, offset, w, cx);
    });
}

// An editor that is gone reads as an empty text, just like an empty note. `follow_id_link` has to
// tell the two apart, so it starts from `snapshot_editor` instead.
std::string current_text(const OrgCommandContext& context, const platform::App& app) {
    auto snap = snapshot_editor(context, app);
    return snap ? std::move(snap->text) : std::string();
}

// Opens the file through the main view; the error goes to the log under `what`.
bool open_other(const OrgCommandContext& context, const Path& path, std::string_view what, platform::App& app) {
    platform::Window* window = app.window(context.window);
    // Calling an empty `std::function` throws, so a context without `switch_document` is turned
    // away first. This exit is silent; only a failed switch is logged.
    if (window == nullptr || !context.switch_document) return false;
    if (auto opened = context.switch_document(path, *window, app); !opened) {
        platform::log::error(link_following_log_target, "{}: {}", what, opened.error().message());
        return false;
    }
    return true;
}

}  // namespace

void follow_footnote_link(const OrgCommandContext& context, FootnoteJump jump, std::string_view label,
                          platform::App& app) {
    const std::string text = current_text(context, app);
    const auto wanted = jump == FootnoteJump::Definition ? org_ops::FootnoteKind::Definition : org_ops::FootnoteKind::Reference;
    // The first range with both the label and the wanted kind wins, so "ref/1" passes over the
    // definition labelled "1" and stops at the first reference to it. Without a match nothing
    // happens.
    for (const auto& f : org_ops::compute_footnote_ranges(text)) {
        if (f.label != label || f.kind != wanted) continue;
        (void)with_editor(context, app, [&](org_editor::OrgEditor& e, platform::Window& w, org_editor::OrgEditor::Cx& cx) {
            // The mark has to be pushed before the move, while the cursor is still at its old
            // place. It is pushed only after a match, so a label without a footnote leaves the
            // ring as it was.
            e.push_mark_ring(cx);
            org_editor::navigate_to_internal_link_offset(e, f.start, w, cx);
        });
        return;
    }
}

void follow_id_link(const OrgCommandContext& context, const std::string& id, platform::App& app) {
    auto snap = snapshot_editor(context, app);
    if (!snap) return;
    // The live text is searched first, so an ID that was typed but not yet saved is found here and
    // no lookup starts.
    if (auto at = link_resolver::resolve_id_link_in_document(snap->text, id)) {
        move_to(context, *at, app);
        return;
    }
    const std::uint64_t serial = snap->document_serial;
    // The answer counts only while the editor still shows the note the link was in.
    auto task = org_editor::locate_id(id, snap->document_path, app,
                                      [context, id, serial](const link_resolver::OrgIdEntry& entry, platform::App& a) {
                                          auto now = snapshot_editor(context, a);
                                          if (!now || now->document_serial != serial) return;
                                          if (!open_other(context, entry.file, "Failed to open id: link target", a)) return;
                                          // The editor now shows `entry.file`, so the offset is
                                          // worked out in that text and not in the snapshot taken
                                          // before. If the ID is not in it, the note stays open
                                          // without a jump.
                                          if (auto at = link_resolver::resolve_id_link_in_document(current_text(context, a), id))
                                              move_to(context, *at, a);
                                      });
    // A newer lookup replaces (and so cancels) one still running.
    (void)context.editor.update(app, [&](org_editor::OrgEditor& e, org_editor::OrgEditor::Cx&) {
        e.set_id_lookup(std::move(task));
    });
}

bool follow_org_file_link(const OrgCommandContext& context, const Path& path, const std::optional<std::string>& search,
                          platform::App& app) {
    // The comparison is case-sensitive: "a.ORG" is not taken here.
    if (path.extension() != ".org") return false;
    if (!platform::fs::exists(path)) {
        org_editor::show_link_message(org_editor::no_note_message(platform::fs::lossy(path)), app);
        return true;
    }
    // True even when opening failed, so the preview does not try the same link again. The search
    // is skipped then, since its offset would be applied to the note still on screen.
    if (!open_other(context, path, "Failed to open org link", app)) return true;
    if (search) {
        if (auto at = link_resolver::resolve_file_search(current_text(context, app),
                                                         link_resolver::parse_file_search_option(*search)))
            move_to(context, *at, app);
    }
    return true;
}

bool route_preview_link(const OrgCommandContext& context, std::string_view url, platform::App& app) {
    if (url.starts_with("org-fnote://")) {
        std::string_view rest = url.substr(12);
        if (rest.starts_with("def/")) follow_footnote_link(context, FootnoteJump::Definition, rest.substr(4), app);
        else if (rest.starts_with("ref/")) follow_footnote_link(context, FootnoteJump::Reference, rest.substr(4), app);
        return true;
    }
    if (url.starts_with("org-internal://")) {
        std::string target(url.substr(15));
        // Each pass turns one "%20" into a blank and shortens the text by two bytes, so the loop
        // ends: "My%20First%20Note" becomes "My First Note" in two passes. Other percent escapes
        // stay as written.
        for (std::size_t at; (at = target.find("%20")) != std::string::npos;) target.replace(at, 3, " ");
        (void)with_editor(context, app, [&](org_editor::OrgEditor& e, platform::Window& w, org_editor::OrgEditor::Cx& cx) {
            org_editor::navigate_to_internal_link(e, target, w, cx);
        });
        return true;
    }
    if (url.starts_with("org-id://")) {
        follow_id_link(context, std::string(url.substr(9)), app);
        return true;
    }
    // The one scheme whose result can still be false: a file without the ".org" extension goes
    // back to the preview.
    if (url.starts_with("file://")) {
        auto [file, search] = link_resolver::split_file_search(url.substr(7));
        return follow_org_file_link(context, Path(file), search, app);
    }
    return false;
}

}  // namespace quorvel
