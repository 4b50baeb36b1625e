#pragma once
// The control of a text setting: a text input whose every edit goes to the
// setter at once (no commit on Enter or blur). The input lives in a keyed
// `string::State` under "string-state-{page}-{group}-{item}", kept while the
// row is drawn in consecutive frames; a value changed elsewhere replaces the
// text without calling the setter. `T` is `SharedString` or `std::string`.
// UI thread only.

#include "component/input/text_input_state.hpp"
#include "component/setting/field.hpp"
#include "platform/subscription.hpp"

#include <functional>
#include <optional>
#include <string>

namespace component {

namespace string {

struct State {
    platform::Entity<SingleLineState> input;
    std::optional<platform::Subscription> subscription;
};

// The renderer with the field's value type taken out.
platform::AnyElement render_string_field(std::string value, std::function<void(std::string, platform::App&)> setter,
                                         const RenderOptions& options, platform::StyleRefinement style,
                                         platform::Window& window, platform::App& app);

}  // namespace string

// The value of a string field of either type, and its setter taking an owned string.
template <SettingValue T>
std::string string_value(const SettingField<T>& field, platform::App& app) {
    return static_cast<const std::string&>(field.get(app));
}
template <SettingValue T>
std::function<void(std::string, platform::App&)> string_setter(const SettingField<T>& field) {
    return [setter = field.setter()](std::string text, platform::App& a) { (*setter)(T(std::move(text)), a); };
}

// Logs "Failed to downcast setting field" (a renderer was handed a field of
// another value type) and gives the empty element drawn instead.
platform::AnyElement failed_downcast();

template <SettingValue T>
class StringField final : public SettingFieldRender {
public:
    platform::AnyElement render(const std::shared_ptr<const AnySettingField>& field, const RenderOptions& options,
                                platform::StyleRefinement style, platform::Window& window,
                                platform::App& app) const override {
        const SettingField<T>* f = field->downcast<T>();
        if (!f) return failed_downcast();
        return string::render_string_field(string_value(*f, app), string_setter(*f), options, std::move(style), window,
                                           app);
    }
};

}  // namespace component
