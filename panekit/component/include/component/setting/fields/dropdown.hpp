#pragma once
// The control of a choice among strings: an outlined button showing the
// label of the first choice whose value is the current one (the raw value
// when none is), opening a menu of every choice, each checked when its value
// is the current one; a click hands the choice's value to the setter. It
// keeps no state of its own. `T` is `SharedString` or `std::string`.

#include "component/setting/field.hpp"
#include "component/setting/fields/string.hpp"

#include <functional>
#include <string>
#include <vector>

namespace component {

namespace dropdown {

// The button's text for `value`.
std::string button_label(const std::vector<DropdownChoice>& choices, const std::string& value);

platform::AnyElement render_dropdown_field(std::string value, const std::vector<DropdownChoice>& choices,
                                           bool scrollable, std::function<void(std::string, platform::App&)> setter,
                                           const RenderOptions& options, platform::StyleRefinement style,
                                           platform::Window& window, platform::App& app);

}  // namespace dropdown

template <SettingValue T>
class DropdownField final : public SettingFieldRender {
public:
    DropdownField(std::vector<DropdownChoice> choices, bool scrollable)
        : choices_(std::move(choices)), scrollable_(scrollable) {}

    platform::AnyElement render(const std::shared_ptr<const AnySettingField>& field, const RenderOptions& options,
                                platform::StyleRefinement style, platform::Window& window,
                                platform::App& app) const override {
        const SettingField<T>* f = field->downcast<T>();
        if (!f) return failed_downcast();
        return dropdown::render_dropdown_field(string_value(*f, app), choices_, scrollable_, string_setter(*f), options,
                                               std::move(style), window, app);
    }

private:
    std::vector<DropdownChoice> choices_;
    bool scrollable_;
};

}  // namespace component
