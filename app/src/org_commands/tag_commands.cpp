/*
 * Both commands take a snapshot of the editor, ask in the minibuffer and do their work in the
 * answer callback, which reaches the editor again through with_editor. Setting tags works out the
 * new heading line from the captured text and writes it only if that line still holds. The sparse
 * tree changes no text, so it folds whatever the document contains when the answer comes.
 */
#include "org_commands/tag_commands.hpp"

#include <fmt/format.h>

#include "org_core/tags.hpp"
#include "org_editor/outline_commands.hpp"
#include "platform/unicode.hpp"

namespace quorvel {

void handle_set_tags(const OrgCommandContext& context, platform::App& app) {
    auto snap = snapshot_editor(context, app);
    if (!snap) return;
    auto heading = tags::find_heading_at_offset(snap->text, snap->cursor);
    if (!heading) {
        show_message(context, std::string(not_on_heading_message), app);
        return;
    }
    // Range and text are kept together, so the callback can tell whether the same line still
    // stands in the same place before it writes over it.
    CapturedPlace line = CapturedPlace::line(*snap, heading->start, heading->end);
    std::vector<std::string> current = tags::extract_tags(line.text);
    std::vector<tags::TagGroup> definitions = tags::parse_tag_definitions(snap->text);
    std::vector<std::string> rows =
        tags::format_tag_completions(tags::collect_available_tags(snap->text), current, definitions);
    std::string label = current.empty() ? std::string("Set tags:")
                                        : fmt::format("Tags ({}): toggle/add:", tags::format_tag_string(current));
    ask(
        context, std::move(label), std::nullopt, std::move(rows),
        [context, line, current, definitions](std::string answer, platform::App& app) {
            if (answer.empty()) return;
            auto tag = tags::resolve_tag_input(answer, definitions);
            if (!tag) return;
            // The tags read at the start still apply here, since the write below goes ahead only
            // while the line is unchanged.
            auto new_line = tags::set_heading_tags(line.text, tags::toggle_tag(current, *tag, definitions), set_tags_column);
            if (!new_line) return;
            // `ran` tells whether the editor was reached, `held` whether the line was still in
            // place; the message is for a reached editor whose line moved or changed.
            bool held = false;
            const bool ran = with_editor(context, app, [&](org_editor::OrgEditor& e, platform::Window& w, org_editor::OrgEditor::Cx& cx) {
                if (!line.holds(e.document_serial(), e.current_text(cx.app()))) return;
                held = true;
                if (*new_line != line.text) e.replace_range(line.start, line.start + line.text.size(), *new_line, w, cx);
            });
            if (ran && !held) show_message(context, std::string(buffer_changed_message), app);
        },
        app);
}

void handle_sparse_tree_tags(const OrgCommandContext& context, platform::App& app) {
    auto snap = snapshot_editor(context, app);
    if (!snap) return;
    ask(
        context, "Match tag: ", std::nullopt, tags::collect_available_tags(snap->text),
        [context](std::string answer, platform::App& app) {
            // Trimmed first, so an answer of spaces ends the command like an empty one.
            std::string tag(platform::unicode::trim(answer));
            if (tag.empty()) return;
            std::size_t n = 0;
            if (!with_editor(context, app, [&](org_editor::OrgEditor& e, platform::Window&, org_editor::OrgEditor::Cx& cx) {
                    n = org_editor::apply_sparse_tree_for_tag(e, tag, cx);
                }))
                return;
            show_message(context, fmt::format("{} for tag :{}:", match_count(n), tag), app);
        },
        app);
}

}  // namespace quorvel
