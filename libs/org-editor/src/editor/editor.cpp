// Construction of the Org editor, its accessors and its display switches.
#include "org_editor/editor.hpp"

#include <functional>
#include <memory>

#include "component/highlighter/app_scheduler.hpp"
#include "decorations/formula_icon.hpp"
#include "org_core/settings.hpp"
#include "org_editor/completion.hpp"
#include "org_editor/editor_messages.hpp"
#include "org_editor/line_limit.hpp"
#include "org_editor/note_links.hpp"

namespace org_editor {

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid for callers that keep it.
const std::vector<std::string>& OrgEditor::fold_node_kinds() {
    static const std::vector<std::string> kinds{"section", "block", "drawer", "dynamic_block"};
    return kinds;
}

// Settings are read once here and copied into two places: the input, which draws and edits the
// text, and the returned editor's own fields. The subscription callbacks receive the editor as
// `self` and must not capture the local `editor`, which is returned by value and is gone after
// this function.
OrgEditor OrgEditor::make(platform::Window& window, Cx& cx) {
    const settings::AppSettings settings = settings::AppSettings::load();
    register_formula_icon(cx.app());
    OrgEditor editor;
    editor.input_ = cx.app().new_entity<Input>(
        [&](Input::Cx& icx) -> Input { return Input::make(window, icx).language("org"); });
    editor.input_.update(cx.app(), [&](Input& s, Input::Cx& icx) {
        if (auto* ce = s.view.mode.code_editor()) {
            ce->line_number = settings.line_numbers;
            ce->folding = true;
            ce->indent_guides = false;
            ce->auto_close = false;
            ce->auto_indent = false;
        }
        s.configure().soft_wrap = settings.soft_wrap;
        s.view.focus_mode = settings.focus_mode;
        input::set_animations_value(s.view, settings.animations);
        // Zero means no alignment column: the view keeps its own value here, and `save` skips
        // realigning tags.
        s.view.syntax_highlighting = settings.syntax_highlighting;
        // Tags are shown where saving aligns them.
        if (settings.tags_column != 0) s.view.tags_column = static_cast<std::size_t>(settings.tags_column);
        s.fold_node_types = fold_node_kinds();
        s.extras.lsp.completion_provider = std::make_shared<OrgCompletionProvider>();
        s.extras.lsp.completion_menu_width = 400.0f;
        s.ensure_highlighter_factory(component::app_input_highlighter_factory(icx.app()));
        s.sync_view();
    });
    // A plain pointer: the editor does not own the window.
    editor.window_ = &window;
    // In this order: the input's events, the picker's events and changes, the input's notifications.
    editor.subscriptions_.push_back(cx.subscribe<input::InputEvent>(
        editor.input_,
        [](OrgEditor& self, const input::InputEvent& event, Cx& ecx) { self.on_input_event(event, ecx); }));
    editor.make_date_picker(window, cx);
    editor.subscriptions_.push_back(
        cx.observe(editor.input_, [](OrgEditor& self, Cx& ecx) { self.on_input_notified(ecx); }));
    editor.watch_input_edits(cx);
    editor.subscriptions_.push_back(
        cx.observe_global<NoteLinksGlobal>([](OrgEditor& self, Cx& ecx) { self.on_note_links_changed(ecx); }));
    // `toggle_line_numbers` flips this copy, not the input's flag, so both must start from the
    // same setting or the first toggle would do nothing visible.
    editor.line_numbers_ = settings.line_numbers;
    editor.hide_emphasis_markers_ = settings.hide_emphasis_markers;
    editor.pretty_entities_ = settings.pretty_entities;
    editor.sub_superscript_mode_ = settings.use_sub_superscripts;
    return editor;
}

std::string OrgEditor::current_text(const platform::App& app) const { return input_.read(app).core().text.to_string(); }

// The head is the end of the selection that moves, so with a selection made backwards this is its
// lower bound, not its end.
std::size_t OrgEditor::cursor_offset(const platform::App& app) const {
    return input_.read(app).core().selections.active().head();
}

std::pair<std::size_t, std::size_t> OrgEditor::selected_byte_range(const platform::App& app) const {
    const auto& active = input_.read(app).core().selections.active();
    return {active.start, active.end};
}

// True means the paste must be dropped and the user has been told why. A missing clipboard
// service, a clipboard without text and an acceptable paste all give false, leaving the caller to
// paste as usual.
bool OrgEditor::refuse_long_paste(Cx& cx) {
    platform::App& app = cx.app();
    if (!app.services().clipboard) return false;
    const std::optional<std::string> pasted = app.services().clipboard->read_text();
    if (!pasted) return false;
    const auto [start, end] = selected_byte_range(app);
    // The selection counts as already removed, because the paste replaces it: pasting over part of
    // a long line may be accepted where inserting the same text would not be.
    const auto long_line = pasted_line_longer_than(current_text(app), start, end, *pasted);
    if (!long_line) return false;
    show_editor_message(app, long_paste_message(*long_line));
    return true;
}

void OrgEditor::focus(platform::Window& window, Cx& cx) {
    input_.update(cx.app(), [&](Input& s, Input::Cx& icx) {
        window.focus(s.focus_handle);
        (void)s.blink_cursor.update(icx.app(), [](input::BlinkCursor& b, input::BlinkCursor::Cx& bcx) { b.start(bcx); });
    });
    cx.notify();
}

// ---- display switches

bool OrgEditor::toggle_line_numbers(Cx& cx) {
    // The setter writes `line_numbers_`, so the value returned next is the new state.
    set_line_numbers_value(!line_numbers_, cx);
    return line_numbers_;
}

bool OrgEditor::toggle_focus_mode(Cx& cx) {
    // Focus mode, highlighting and animations have no copy in the editor; the input's view holds
    // the current value, and the toggles read it from there.
    const bool on = !input_.read(cx.app()).view.focus_mode;
    set_focus_mode_value(on, cx);
    return on;
}

bool OrgEditor::toggle_syntax_highlighting(Cx& cx) {
    const bool on = !input_.read(cx.app()).view.syntax_highlighting;
    set_syntax_highlighting_value(on, cx);
    return on;
}

void OrgEditor::toggle_animations(Cx& cx) { set_animations_value(!input_.read(cx.app()).view.animations, cx); }

// Keeps the editor's copy and the input's flag in step; writing either alone would make the next
// toggle start from a stale value.
void OrgEditor::set_line_numbers_value(bool on, Cx& cx) {
    line_numbers_ = on;
    input_.update(cx.app(), [&](Input& s, Input::Cx& icx) { s.set_line_number(on, icx); });
    cx.notify();
}

// Shared path for switches that are fields of the input's view. `change` runs inside the input's
// update, then both entities notify: the input for its own observers, which include this editor
// through `on_input_notified`, and the editor for whatever observes it.
void OrgEditor::update_input_view(Cx& cx, const std::function<void(input::TextViewState&)>& change) {
    input_.update(cx.app(), [&](Input& s, Input::Cx& icx) {
        change(s.view);
        icx.notify();
    });
    cx.notify();
}

void OrgEditor::set_focus_mode_value(bool on, Cx& cx) {
    update_input_view(cx, [on](input::TextViewState& view) { view.focus_mode = on; });
}

void OrgEditor::set_animations_value(bool on, Cx& cx) {
    // Goes through the input's helper, as `make` does, instead of assigning the field directly.
    update_input_view(cx, [on](input::TextViewState& view) { input::set_animations_value(view, on); });
}

void OrgEditor::set_syntax_highlighting_value(bool on, Cx& cx) {
    update_input_view(cx, [on](input::TextViewState& view) { view.syntax_highlighting = on; });
}

void OrgEditor::set_soft_wrap_value(bool on, Cx& cx) {
    // An unchanged value returns before anything is notified, unlike the other setters here, which
    // notify even when nothing changes.
    if (input_.read(cx.app()).core().soft_wrap == on) return;
    input_.update(cx.app(), [&](Input& s, Input::Cx& icx) {
        s.configure().soft_wrap = on;
        icx.notify();
    });
    cx.notify();
}

void OrgEditor::set_hide_emphasis_markers(bool on, Cx& cx) {
    // Stored before the update so that the emphasis work sees the new value if it reads the field.
    hide_emphasis_markers_ = on;
    update_inline_emphasis(cx);
    cx.notify();
}

void OrgEditor::set_use_sub_superscripts(org_ops::SubSuperMode mode, Cx& cx) {
    // The mode lives in the editor alone, so the input is neither changed nor notified.
    sub_superscript_mode_ = mode;
    cx.notify();
}

}  // namespace org_editor
