/*
 * Passes rendering on to a custom element, which receives the options but neither the field nor
 * its style.
 */
#include "component/setting/fields/element.hpp"

namespace component {

platform::AnyElement ElementField::render(const std::shared_ptr<const AnySettingField>&, const RenderOptions& options,
                                          platform::StyleRefinement, platform::Window& window, platform::App& app) const {
    return element_->render_field(options, window, app);
}

}  // namespace component
