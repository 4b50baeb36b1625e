// Following links: inside the text, into other Org files, through the ID
// index, and out to the desktop for what is safe to open.
#include "org_editor/link_commands.hpp"

#include <string>

#include "org_core/link_resolver.hpp"
#include "org_editor/handler_pattern.hpp"
#include "org_editor/link_targets.hpp"
#include "org_editor/note_links.hpp"
#include "org_editor/outline_commands.hpp"
#include "platform/fs.hpp"
#include "platform/log.hpp"

namespace org_editor {

namespace {

constexpr std::string_view links_log_target = "org_editor::links";

// Hands a checked URL to the desktop, or logs why it is refused.
void open_outside(const platform::Result<std::string>& url, std::string_view target, OrgEditor::Cx& cx) {
    if (!url.ok()) {
        platform::log::warn(links_log_target, "Refused to open link {}: {}", target, url.error().message());
        return;
    }
    if (auto opener = cx.app().services().url_opener) opener->open_url(*url);
}

// Another file may replace the document only when nothing unsaved is lost:
// a dirty document with a file is saved first, an untitled one is kept.
bool may_leave_document(OrgEditor& editor, OrgEditor::Cx& cx) {
    if (!editor.document().dirty) return true;
    if (!editor.document_path()) {
        platform::log::warn(links_log_target, "Link not followed: the untitled note has unsaved changes");
        return false;
    }
    if (auto saved = editor.save(cx); !saved.ok()) {
        platform::log::warn(links_log_target, "Link not followed: {}", saved.error().full_message());
        return false;
    }
    return true;
}

// Opens an Org file and places the cursor where `place(text)` says, if anywhere.
template <class Place>
platform::Result<void> open_org_file(OrgEditor& editor, const Path& path, platform::Window& window, OrgEditor::Cx& cx,
                                     Place&& place) {
    if (!may_leave_document(editor, cx)) return {};
    if (auto opened = editor.open_file(path, window, cx); !opened.ok()) return opened;
    if (const std::optional<std::size_t> at = place(editor.current_text(cx.app())))
        editor.move_cursor_to(*at, window, cx);
    return {};
}

// The note that holds the ID, from the notes folder's index or a scan; the
// file opens only if the editor still shows the note the link was followed in.
void look_up_id_beyond_note(OrgEditor& editor, const std::optional<Path>& document, std::string id,
                            platform::Window& window, OrgEditor::Cx& cx) {
    platform::Window* const window_ptr = &window;
    const std::uint64_t serial = editor.document_serial();
    auto task = locate_id(id, document, cx.app(),
        [weak = cx.weak_entity(), serial, id, window_ptr](const link_resolver::OrgIdEntry& entry, platform::App& app) {
            bool window_open = false;
            for (platform::Window* w : app.windows()) window_open = window_open || w == window_ptr;
            if (!window_open) return;
            (void)weak.update(app, [&](OrgEditor& self, OrgEditor::Cx& ecx) {
                if (self.document_serial() != serial) return;
                auto opened = open_org_file(self, entry.file, *window_ptr, ecx, [&](std::string_view text) {
                    return link_resolver::resolve_id_link_in_document(text, id);
                });
                if (!opened.ok())
                    platform::log::error(links_log_target, "Failed to open id: link target: {}", opened.error().full_message());
            });
        });
    editor.set_id_lookup(std::move(task));
}

// What a heading or custom id link that leads nowhere says: the name
// without the "*" or "#" that marks its kind.
std::string no_heading_message(std::string_view target) {
    if (!target.empty() && (target.front() == '*' || target.front() == '#')) target.remove_prefix(1);
    return "No heading " + std::string(target);
}

void follow_file_link(OrgEditor& editor, std::string_view target, platform::Window& window, OrgEditor::Cx& cx) {
    const auto [path_text, search] = link_resolver::split_file_search(target);
    const Path path = resolve_link_path(path_text, editor.document_path());
    // Exactly "org": a note of ours; anything else (".ORG" included) belongs to the desktop.
    if (path.extension() != ".org") {
        open_outside(file_link_url(path), target, cx);
        return;
    }
    if (!platform::fs::exists(path)) {
        show_link_message(no_note_message(path_text), cx.app());
        return;
    }
    auto opened = open_org_file(editor, path, window, cx, [&](std::string_view text) -> std::optional<std::size_t> {
        if (!search) return std::nullopt;
        return link_resolver::resolve_file_search(text, link_resolver::parse_file_search_option(*search));
    });
    if (!opened.ok()) platform::log::error(links_log_target, "Failed to open linked file: {}", opened.error().full_message());
}

}  // namespace

void handle_mark_ring_back(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    const auto mark = editor.pop_mark_ring();
    if (!mark) return;
    // A mark left in another note opens that note again, as following a link did.
    if (mark->file && mark->file != editor.document_path()) {
        auto opened = open_org_file(editor, *mark->file, window, cx,
                                    [&](std::string_view) -> std::optional<std::size_t> { return mark->offset; });
        if (!opened.ok()) platform::log::error(links_log_target, "Failed to go back: {}", opened.error().full_message());
        return;
    }
    editor.move_cursor_to(mark->offset, window, cx);
}

void handle_follow_link_at_point(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    const std::string text = editor.current_text(cx.app());
    const auto link = link_resolver::find_link_at_cursor(text, editor.cursor_offset(cx.app()));
    if (!link) return;
    // Before anything is resolved, so a link that leads nowhere still leaves a mark.
    editor.push_mark_ring(cx);
    // A newer link supersedes an ID lookup still running.
    editor.set_id_lookup(platform::Task<void>());

    std::string target = link_resolver::unescape_link_target(link->target);
    if (auto expanded = link_resolver::expand_link_abbreviation(target, link_resolver::parse_link_abbreviations(text)))
        target = std::move(*expanded);

    const LinkDestination to = link_destination(target);
    switch (to.kind) {
        case LinkDestination::Kind::doi: open_outside(web_link_url(doi_url(to.value)), target, cx); return;
        case LinkDestination::Kind::id:
            if (const auto at = link_resolver::resolve_id_link_in_document(text, to.value)) {
                editor.move_cursor_to(*at, window, cx);
                return;
            }
            look_up_id_beyond_note(editor, editor.document_path(), to.value, window, cx);
            return;
        case LinkDestination::Kind::internal:
            if (const auto at = link_resolver::resolve_internal_link(text, to.value)) editor.move_cursor_to(*at, window, cx);
            else show_link_message(no_heading_message(to.value), cx.app());
            return;
        case LinkDestination::Kind::web: open_outside(web_link_url(to.value), to.value, cx); return;
        case LinkDestination::Kind::file: follow_file_link(editor, to.value, window, cx); return;
    }
}

void handle_next_link(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    run_navigation_op(editor, window, cx, link_resolver::next_link_position);
}

void handle_previous_link(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx) {
    run_navigation_op(editor, window, cx, link_resolver::previous_link_position);
}

void navigate_to_internal_link(OrgEditor& editor, std::string_view target, platform::Window& window,
                               OrgEditor::Cx& cx) {
    if (const auto at = link_resolver::resolve_internal_link(editor.current_text(cx.app()), target))
        editor.move_cursor_to(*at, window, cx);
    else
        show_link_message(no_heading_message(target), cx.app());
}

void navigate_to_internal_link_offset(OrgEditor& editor, std::size_t offset, platform::Window& window,
                                      OrgEditor::Cx& cx) {
    editor.move_cursor_to(offset, window, cx);
}

}  // namespace org_editor
