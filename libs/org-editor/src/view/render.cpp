// The editor's element tree: the code editor with the command listeners, and
// the timestamp picker above it while it is open.
#include "component/date_picker.hpp"
#include "component/input/editor_style.hpp"
#include "component/theme/theme.hpp"
#include "org_editor/action_handlers.hpp"
#include "org_editor/editor.hpp"
#include "platform/anchored.hpp"
#include "platform/deferred.hpp"
#include "platform/div.hpp"

namespace org_editor {

namespace {

constexpr float editor_line_height = 1.8f;
constexpr float picker_margin = 8;

}  // namespace

platform::AnyElement OrgEditor::render(platform::Window&, Cx& cx) {
    platform::App& app = cx.app();
    auto weak = cx.weak_entity();
    platform::Div root = platform::div().size_full();
    if (app.has_global<component::Theme>()) {
        const auto& theme = component::Theme::global(app);
        root = std::move(root)
                   .bg(theme.colors.background)
                   .font_family(theme.mono_font_family)
                   .text_size(theme.mono_font_size)
                   .line_height(platform::LineHeight{editor_line_height, true});
        // The bare input view takes no colours of its own: without the theme's
        // style its highlighter has no resolver and the note shows uncoloured.
        input_.update(app, [&](Input& s, Input::Cx&) {
            s.view.editor_style = component::themed_editor_style(s.view.editor_style, app);
        });
    }
    for (const OrgActionEntry& entry : handled_actions()) {
        if (!entry.handler) continue;  // not written yet: the action goes on along the dispatch path
        root = std::move(root).on_action_of_type(
            entry.type, [weak, handler = entry.handler](const platform::Action&, platform::Window& w, platform::App& a) {
                (void)weak.update(a, [&](OrgEditor& self, Cx& ecx) { handler(self, w, ecx); });
            });
    }
    root = std::move(root).child(platform::div().size_full().child(platform::view(input_)));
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
