#include "component/notification.hpp"

#include <fmt/format.h>

namespace component {

std::string NotificationId::system_tag() const {
    // The type's run-time name and the element id's canonical key keep tags of
    // different ids apart (a name "1" and the number 1 differ).
    std::string type = fmt::format("TypeId({})", type_.name());
    if (!element_) return fmt::format("{}Id({})", kNotificationTagPrefix, type);
    return fmt::format("{}IdAndElementId({}, ElementId({}))", kNotificationTagPrefix, type, element_->key());
}

}  // namespace component
