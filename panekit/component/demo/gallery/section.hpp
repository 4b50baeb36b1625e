#pragma once
// A section of the component gallery: what it draws, and the "key=value"
// lines it adds to the state file of the end-to-end tests. Each section
// lives in its own file here and is listed in `gallery::sections()`.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/color.hpp"
#include "platform/element.hpp"
#include "platform/geometry.hpp"
#include "platform/window.hpp"

namespace gallery {

struct Section {
    std::string title;
    std::function<platform::AnyElement(platform::Window&, platform::App&)> render;
    std::function<std::string(platform::Window&, platform::App&)> report;
};

// "x,y,width,height" in whole pixels as the state file gives boxes; "none"
// for a box not laid out.
std::string box_text(std::optional<platform::Bounds> b);
// "#rrggbb".
std::string hex_text(platform::Hsla c);

Section inputs_section();
Section menus_section();
Section buttons_section();
Section date_picker_section();
Section settings_section();

inline std::vector<Section> sections() {
    return {inputs_section(), menus_section(), buttons_section(), date_picker_section(), settings_section()};
}

}  // namespace gallery
