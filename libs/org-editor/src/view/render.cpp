// The editor's element tree: the kit's framed code editor (with its find bar,
// completion and code-action menus, hover and diagnostic popovers, and the
// editor's own right-click menu) under the command listeners, and the
// timestamp picker above it while it is open.
#include "base/input/actions.hpp"
#include "base/input/editor/editor_features.hpp"
#include "component/date_picker.hpp"
#include "component/input/editor.hpp"
#include "component/theme/theme.hpp"
#include "org_editor/action_handlers.hpp"
#include "org_editor/context_menu.hpp"
#include "org_editor/editor.hpp"
#include "platform/anchored.hpp"
#include "platform/deferred.hpp"
#include "platform/div.hpp"

namespace org_editor {

namespace {

constexpr float editor_line_height = 1.8f;
constexpr float picker_margin = 8;

// The find bar lies inside the editor, so keys typed in its fields pass the
// command listeners on their way up; there the Org commands stand aside and
// the fields' own bindings (Tab between the fields, say) get the key.
bool focus_in_find_bar(const platform::Window& window) {
    for (const platform::KeyContext& context : window.context_path())
        if (context.contains("SearchPanel")) return true;
    return false;
}

// Tab and Return are Org commands in the editor; while the completion menu is
// open they take its selected item, as Enter does.
bool takes_completion(std::type_index type) {
    return type == std::type_index(typeid(TableTab)) || type == std::type_index(typeid(TableReturn));
}

bool accept_open_completion(const platform::Entity<OrgEditor::Input>& input, platform::App& app) {
    return input.update(app, [](OrgEditor::Input& s, OrgEditor::Input::Cx& icx) {
        if (!s.extras.context_menu.completion_open) return false;
        return input::handle_action_for_context_menu(s, icx, input::Enter{false, false}, true);
    });
}

}  // namespace

platform::AnyElement OrgEditor::render(platform::Window&, Cx& cx) {
    platform::App& app = cx.app();
    auto weak = cx.weak_entity();
    platform::Div root = platform::div().size_full();
    const bool themed = app.has_global<component::Theme>();
    float text_size = 0;
    if (themed) {
        const auto& theme = component::Theme::global(app);
        text_size = theme.mono_font_size;
        root = std::move(root)
                   .bg(theme.colors.background)
                   .font_family(theme.mono_font_family)
                   .text_size(text_size)
                   .line_height(platform::LineHeight{editor_line_height, true});
    }
    for (const OrgActionEntry& entry : handled_actions()) {
        if (!entry.handler) continue;  // not written yet: the action goes on along the dispatch path
        root = std::move(root).on_action_of_type(
            entry.type, [weak, handler = entry.handler, input = input_, type = entry.type](
                            const platform::Action&, platform::Window& w, platform::App& a) {
                if (focus_in_find_bar(w)) {
                    a.propagate();
                    return;
                }
                if (takes_completion(type) && accept_open_completion(input, a)) return;
                (void)weak.update(a, [&](OrgEditor& self, Cx& ecx) { handler(self, w, ecx); });
            });
    }
    // A paste that would make a line longer than the editor opens is refused
    // here, before the input takes it: saved, the note could not be opened again.
    root = std::move(root).capture_action<input::Paste>([weak](const input::Paste&, platform::Window& w, platform::App& a) {
        bool refused = false;
        if (!focus_in_find_bar(w)) (void)weak.update(a, [&](OrgEditor& self, Cx& ecx) { refused = self.refuse_long_paste(ecx); });
        if (!refused) a.propagate();
    });
    platform::AnyElement editor;
    if (themed) {
        editor = component::Editor(input_)
                     .height(platform::percent(100))
                     .style([text_size](platform::StyleRefinement& s) {
                         s.text.font_size = text_size;
                         s.text.line_height = platform::LineHeight{editor_line_height * text_size, false};
                     })
                     .context_menu(&code_editor_menu)
                     .accessibility_label("Note")
                     .read_only(read_only_)
                     .into_element();
    } else {
        // Headless, without the kit's theme: the bare input view, which needs none.
        editor = platform::view(input_);
    }
    root = std::move(root).child(platform::div().size_full().child(std::move(editor)));
    if (date_picker_open_) {
        platform::AnyElement picker =
            platform::div()
                .id("timestamp-prompt")
                .p(platform::px(picker_margin))
                .on_mouse_up_out(platform::MouseButton::left,
                                 [weak](const platform::MouseUpEvent&, platform::Window&, platform::App& a) {
                                     // Decided once the event is done, when the picker's own popup
                                     // has seen the release too.
                                     a.defer([weak](platform::App& later) {
                                         (void)weak.update(later, [](OrgEditor& self, Cx& ecx) {
                                             self.on_release_outside_date_picker(ecx);
                                         });
                                     });
                                 })
                .child(component::DatePicker(date_picker_).id("timestamp-picker").into_element());
        root = std::move(root).child(platform::deferred(platform::anchored()
                                                             .position(date_picker_position_)
                                                             .fit(platform::AnchorFit::snap_to_window)
                                                             .child(std::move(picker))));
    }
    return std::move(root);
}

}  // namespace org_editor
