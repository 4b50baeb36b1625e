#pragma once
// One section of the component gallery: a titled part of the page and the
// lines it adds to the state file the end-to-end tests read. Each section
// keeps what it needs between frames in its own closures.

#include "platform/color.hpp"
#include "platform/element.hpp"
#include "platform/geometry.hpp"

#include <functional>
#include <string>

namespace platform {
class App;
class Window;
}  // namespace platform

namespace gallery {

struct Section {
    std::string title;
    std::function<platform::AnyElement(platform::Window&, platform::App&)> render;
    // Appends "key=value" lines; called once a frame after painting.
    std::function<void(std::string& out, platform::Window&, platform::App&)> report;
};

// "x,y,width,height" in whole pixels, as the state file gives boxes.
std::string box_text(platform::Bounds b);
// "#rrggbb".
std::string hex_text(platform::Hsla c);

Section buttons();
Section date_picker();

}  // namespace gallery
