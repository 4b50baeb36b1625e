#pragma once
// The window root of the widget kit goes around every window's content once
// the kit's component layer provides it; until then the content is the root.
#include "platform/element.hpp"

namespace quorvel {

inline platform::AnyElement wrap_in_root(platform::AnyElement content, platform::Window&, platform::App&) {
    return content;
}

}  // namespace quorvel
