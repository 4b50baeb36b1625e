#pragma once
// A section of the component gallery: what it draws, and the "key=value"
// lines it adds to the state file of the end-to-end tests. Each section
// lives in its own file here and is listed in `gallery::sections()`.

#include <functional>
#include <string>
#include <vector>

#include "platform/element.hpp"
#include "platform/window.hpp"

namespace gallery {

struct Section {
    std::string title;
    std::function<platform::AnyElement(platform::Window&, platform::App&)> render;
    std::function<std::string(platform::Window&, platform::App&)> report;
};

Section inputs_section();
Section menus_section();

inline std::vector<Section> sections() { return {inputs_section(), menus_section()}; }

}  // namespace gallery
