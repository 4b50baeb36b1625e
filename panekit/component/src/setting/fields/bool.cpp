/*
 * Draws a boolean setting as a Switch or a Checkbox, as use_switch_ says, and hands each change to
 * the field's setter. The value is read from the field at every render, so no state is kept here.
 */
#include "component/setting/fields/bool.hpp"

#include "component/checkbox.hpp"
#include "component/setting/fields/string.hpp"
#include "platform/div.hpp"

namespace component {

platform::AnyElement BoolField::render(const std::shared_ptr<const AnySettingField>& field, const RenderOptions& options,
                                       platform::StyleRefinement style, platform::Window&, platform::App& app) const {
    const SettingField<bool>* f = field->downcast<bool>();
    if (!f) return failed_downcast();
    const bool value = f->get(app);
    // Holds the setter rather than f, because the handler runs after this render has returned and
    // nothing here keeps the field alive until then.
    auto on_change = [setter = f->setter()](bool checked, platform::Window&, platform::App& a) { (*setter)(checked, a); };
    platform::AnyElement control =
        use_switch_ ? Switch(platform::ElementId("check"))
                          .checked(value)
                          .disabled(options.disabled)
                          .size(options.size)
                          .on_change(on_change)
                          .into_element()
                    : Checkbox("check")
                          .checked(value)
                          .disabled(options.disabled)
                          .size(options.size)
                          .on_change(on_change)
                          .into_element();
    platform::Div box = platform::div();
    box.style().refine(style);
    return platform::AnyElement(std::move(box).child(std::move(control)));
}

}  // namespace component
