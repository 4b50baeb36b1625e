// The calculator markers beside table formula lines, and their click.
#include <memory>
#include <span>
#include <string_view>
#include <utility>

#include "component/theme/theme.hpp"
#include "decorations/formula_icon.hpp"
#include "org_core/org_ops.hpp"
#include "org_editor/editor.hpp"
#include "org_editor/editor_messages.hpp"
#include "platform/assets.hpp"
#include "platform/services.hpp"

namespace org_editor_icons::embedded {
std::span<const std::pair<std::string_view, std::string_view>> icon_files();
}

namespace org_editor {

void register_formula_icon(platform::App& app) {
    // A reference to the service's own pointer, so a store made here stays installed in the
    // application; one already there is added to, not replaced.
    auto& assets = app.services().assets;
    if (!assets) assets = std::make_shared<platform::EmbeddedAssets>();
    for (const auto& [path, bytes] : org_editor_icons::embedded::icon_files()) assets->add(std::string(path), bytes);
}

namespace {

constexpr const char* formula_icon = "icons/calculator.svg";

// Without a theme there is no tint at all. The optional is part of what
// update_formula_gutter_markers compares, so a changed theme colour rebuilds the markers too.
std::optional<std::uint32_t> theme_tint(const platform::App& app, bool failed) {
    if (!app.has_global<component::Theme>()) return std::nullopt;
    const auto& colors = component::Theme::global(app).colors;
    return (failed ? colors.danger_background : colors.muted_foreground).to_rgba().to_u32();
}

}  // namespace

// Builds the cheap description of the markers first and touches the input only when it differs
// from the one stored last time. The decoration passes can therefore call this after each step
// without causing needless notifications.
void OrgEditor::update_formula_gutter_markers(Cx& cx) {
    DecorationState& d = decorations_;
    std::vector<std::tuple<std::size_t, std::size_t, std::optional<std::uint32_t>>> wanted;
    wanted.reserve(d.lists.formula_groups.size());
    // The groups hold (offset, line) while the tuples hold (line, offset, tint). Failures are
    // keyed by the byte offset of the formula line, not by its line number.
    for (const auto& [offset, line] : d.lists.formula_groups)
        wanted.emplace_back(line, offset, theme_tint(cx.app(), d.failed_formula_lines.count(offset) > 0));
    if (wanted == d.stored_markers) return;

    std::vector<input::GutterMarker> markers;
    markers.reserve(wanted.size());
    platform::App* app = &cx.app();
    for (const auto& [line, offset, tint] : wanted) {
        input::GutterMarker m;
        m.icon = formula_icon;
        m.line = line;
        m.color = tint;
        // The handler holds the editor weakly, so a marker kept in the input does not keep the
        // editor alive. The offset is a copy: when an edit moves the line, the tuples differ and
        // new handlers are made.
        m.on_click = std::make_shared<std::function<void()>>([weak = cx.weak_entity(), app, offset = offset]() {
            (void)weak.update(*app, [offset](OrgEditor& self, Cx& ecx) { self.handle_tblfm_icon_click(offset, ecx); });
        });
        markers.push_back(std::move(m));
    }
    d.stored_markers = std::move(wanted);
    input_.update(cx.app(), [&](Input& s, Input::Cx& icx) {
        s.view.gutter_markers = std::move(markers);
        icx.notify();
    });
    cx.notify();
}

void OrgEditor::handle_tblfm_icon_click(std::size_t offset, Cx& cx) {
    const std::string text = current_text(cx.app());
    const org_ops::Edit result = org_ops::table_recalculate_from_tblfm_line(text, offset);
    // A recalculation that succeeds clears the failure mark even when it leaves the text as it
    // was.
    if (result) {
        decorations_.failed_formula_lines.erase(offset);
        if (result->text != text) {
            // The cursor keeps its offset, as far as the new text reaches.
            const std::size_t cursor = std::min(cursor_offset(cx.app()), result->text.size());
            // The position is computed in the new text, since the recalculation may have changed
            // the length of the rows before the cursor.
            const auto p = org_ops::offset_to_position(result->text, cursor);
            input_.update(cx.app(), [&](Input& s, Input::Cx& icx) {
                s.edit(icx, [&](input::InputCore& core) {
                    input::set_value_undoable_and_reposition(
                        core, s, s.view, result->text,
                        input::Position{static_cast<std::uint32_t>(p.line), static_cast<std::uint32_t>(p.column)},
                        input::view_now(icx.app()));
                });
            });
            // Takes the input's new text into the document and refreshes the decorations, so the
            // groups are up to date before the markers are rebuilt below.
            sync_from_editor(cx);
        }
    } else {
        decorations_.failed_formula_lines.insert(offset);
        // The line break before the formula line ends the table's last line.
        if (offset > 0) {
            if (auto refusal = org_ops::table_formula_refusal(text, offset - 1))
                show_editor_message(cx.app(), std::move(*refusal));
        }
    }
    // Needed even when the text did not change, because the failure set decides the tint.
    update_formula_gutter_markers(cx);
    cx.notify();
}

}  // namespace org_editor
