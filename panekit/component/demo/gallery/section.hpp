#pragma once
// A section of the component gallery: what it draws, and the "key=value"
// lines it adds to the state file of the end-to-end tests. Each section
// lives in its own file here and is listed in `gallery::sections()`, and
// keeps its helpers in a namespace of its own (gallery::<section>): the
// gallery's sources are compiled together as a unity build, where an unnamed
// namespace or a using-directive at file scope would reach the files after it.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/color.hpp"
#include "platform/context.hpp"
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

// The view entity of a section that keeps state between frames, held in the
// window's element state under `key` while the gallery is drawn; `build` (a
// function of its context) makes it the first time.
template <class View>
struct HeldView {
    std::optional<platform::Entity<View>> view;
};
template <class View, class Build>
platform::Entity<View> held_view(platform::Window& window, platform::App& app, const std::string& key, Build&& build) {
    HeldView<View>& held = window.element_state_at<HeldView<View>>(key, [] { return HeldView<View>{}; });
    if (!held.view) held.view = app.new_entity<View>(std::forward<Build>(build));
    return *held.view;
}

Section inputs_section();
Section menus_section();
Section buttons_section();
Section date_picker_section();
Section settings_section();

inline std::vector<Section> sections() {
    return {inputs_section(), menus_section(), buttons_section(), date_picker_section(), settings_section()};
}

}  // namespace gallery
