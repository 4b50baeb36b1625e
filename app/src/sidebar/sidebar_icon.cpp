/*
 * Turns an asset path into a finished element: a style with equal sides and no shrinking goes in
 * first, and a rotation only for a non-zero angle.
 */
#include "sidebar/sidebar_icon.hpp"

#include <string>

#include "component/icon.hpp"

namespace quorvel {

platform::AnyElement sidebar_icon(std::string_view path, platform::Hsla color, float size, float rotation_degrees) {
    platform::StyleRefinement s;
    s.width = platform::px(size);
    s.height = platform::px(size);
    s.flex_shrink = 0;
    auto icon = component::Icon().source(component::IconSource::Path(std::string(path))).color(color).style(s);
    if (rotation_degrees != 0) icon = std::move(icon).rotate(rotation_degrees);
    return std::move(icon).into_element();
}

}  // namespace quorvel
