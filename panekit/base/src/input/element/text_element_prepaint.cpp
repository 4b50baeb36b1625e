#include "base/input/text_element.hpp"

namespace input {

PrepaintState prepaint_text(InputCore&, TextViewState&, const TextFrameInputs&, platform::Bounds, platform::Window&,
                            platform::App&) {
    return {};
}

}  // namespace input
