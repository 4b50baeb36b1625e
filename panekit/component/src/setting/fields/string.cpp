/*
 * Draws a text setting as an input whose text follows the stored string in both directions. The
 * input lives in window state keyed by page, group and item index. A change event sends the whole
 * text to the setter, and each render replaces the text if it differs from the stored value.
 */
#include "component/setting/fields/string.hpp"

#include "component/input/input.hpp"
#include "platform/context.hpp"
#include "platform/log.hpp"
#include "platform/window.hpp"

#include <fmt/format.h>

namespace component {

// Shared by the field renderers: a field of the wrong value type leaves an empty control in its
// row instead of ending the render.
platform::AnyElement failed_downcast() {
    platform::log::error("component::setting", "Failed to downcast setting field");
    return platform::empty_element();
}

namespace string {

platform::AnyElement render_string_field(std::string value, std::function<void(std::string, platform::App&)> setter,
                                         const RenderOptions& options, platform::StyleRefinement style,
                                         platform::Window& window, platform::App& app) {
    auto& state = window.element_state_at<std::shared_ptr<State>>(
        fmt::format("string-state-{}-{}-{}", options.page_ix, options.group_ix, options.item_ix), [&] {
            auto input = app.new_entity<SingleLineState>(
                [&](SingleLineState::Cx& cx) { return SingleLineState::make(window, cx).with_default_value(value); });
            auto s = std::make_shared<State>(State{input, std::nullopt});
            // Moved into shared storage so that the event handler owns the setter after this call
            // returns.
            auto set = std::make_shared<const std::function<void(std::string, platform::App&)>>(std::move(setter));
            // The handler holds the input weakly, so the subscription alone does not keep the
            // input alive.
            s->subscription = app.subscribe<input::InputEvent>(
                input.id(), [weak = input.downgrade(), set](const input::InputEvent& e, platform::App& a) {
                    auto in = weak.upgrade();
                    if (!in) return false;
                    // Text is written on each change; Enter, focus and blur write nothing.
                    if (e.kind == input::InputEvent::Kind::Change) (*set)(in->read(a).core().text.to_string(), a);
                    return true;
                });
            return s;
        });
    // A value changed elsewhere replaces the text.
    if (state->input.read(app).core().text.to_string() != value)
        state->input.update(app, [&](SingleLineState& s, SingleLineState::Cx& cx) { s.set_value(value, cx); });
    const bool horizontal = options.horizontal;
    return Input(state->input)
        .size(options.size)
        .disabled(options.disabled)
        .style([&](platform::StyleRefinement& s) {
            s.width = horizontal ? platform::rems(16) : platform::percent(100);
            s.refine(style);
        })
        .into_element();
}

}  // namespace string

}  // namespace component
