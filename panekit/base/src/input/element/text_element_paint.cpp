#include "base/input/text_element.hpp"

namespace input {

PaintOutcome paint_text(InputCore&, TextViewState&, const TextFrameInputs&, platform::Bounds, PrepaintState&,
                        platform::Window&, platform::App&) {
    return {};
}

}  // namespace input
