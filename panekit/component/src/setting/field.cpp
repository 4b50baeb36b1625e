/*
 * Gives a setting's dropdown choices, or a shared empty list without them.
 */
#include "component/setting/field.hpp"

namespace component {

const std::vector<DropdownChoice>& SettingFieldType::choices() const {
    static const std::vector<DropdownChoice> none;
    return choices_ ? *choices_ : none;
}

}  // namespace component
