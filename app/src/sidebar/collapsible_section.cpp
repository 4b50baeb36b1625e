/*
 * Draws a collapsible section as a header with a turning chevron above its rows.
 * `CollapsibleSection::render` passes the owner's flags to the header and to
 * `animate_section_items`, which decides whether rows exist at all and wraps them for the
 * animation. While a section closes, `animating` is set and the rows are still produced; they
 * vanish once the owner clears it with `expanded` false. Both `render` methods consume their
 * object, so an element is built, rendered once and dropped.
 */
#include "sidebar/collapsible_section.hpp"

#include <numbers>

#include "component/icon.hpp"
#include "component/theme/theme.hpp"
#include "platform/window.hpp"
#include "sidebar/folder_rows.hpp"
#include "motion/one_shot_animation.hpp"
#include "sidebar/sidebar_icon.hpp"

namespace quorvel {

using platform::px;

float section_item_visibility(std::size_t k, std::size_t total, bool closing, float p) {
    return stagger_visibility(k, total == 0 ? 1 : total, !closing, p);
}

std::vector<platform::AnyElement> animate_section_items(std::vector<platform::AnyElement> items, std::size_t total,
                                                        std::size_t offset, bool expanded, bool animating,
                                                        bool animations, const std::string& id_prefix) {
    // Rows are left out only when the section is closed and no closing is running.
    if (!expanded && !animating) return {};
    if (!animations) return items;
    std::vector<platform::AnyElement> out;
    out.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Counted over the whole section, so rows passed in several parts still follow one another
        // as a single sequence.
        std::size_t k = offset + i;
        // Row 3 has number 6 when opening and 7 when closing, so a change of direction gives its
        // box a new id and its animation starts anew.
        platform::ElementId id(id_prefix, 2 * k + (animating ? 1 : 0));
        auto box = platform::div().id(id).overflow_hidden().child(std::move(items[i]));
        out.push_back(animate_once(id, std::chrono::milliseconds(200), std::move(box),
                                   [k, total, animating](platform::Div& d, float p) {
                                       float v = section_item_visibility(k, total, animating, p);
                                       // At v = 0.5 a row gets at most 20 px and half opacity. The
                                       // limit stays at 40 px when v reaches 1, so a taller row
                                       // would be clipped.
                                       d.style().max_height = px(40 * v);
                                       d.style().opacity = v;
                                   }));
    }
    return out;
}

platform::AnyElement CollapsibleSectionHeader::render(platform::Window& window, platform::App& app) && {
    const theme::ThemeColor& c = component::Theme::global(app).colors;
    float rem = window.rem_size();
    // A closing section counts as not open even if `expanded_` is still set, so the chevron turns
    // back as soon as the closing begins.
    bool open = expanded_ && !animating_;
    auto chevron_box = platform::div().flex_shrink(0);
    platform::ElementId chevron_id(open ? "chevron-rot-open" : "chevron-rot-closed", 0);
    auto chevron = animate_once(
        chevron_id, std::chrono::milliseconds(200), std::move(chevron_box),
        [open, rem, color = c.muted_foreground](platform::Div& d, float t) {
            // Towards open the chevron turns from pointing right to pointing down.
            float degrees = open ? -90 * (1 - t) : -90 * t;
            // Opening goes from -90 degrees at t = 0 to 0 at t = 1, and closing goes the other
            // way; halfway both stand at -45.
            d = std::move(d).child(sidebar_icon("icons/chevron-down.svg", color, rem, degrees));
        });
    auto label = platform::div()
                     .flex_shrink(0)
                     .whitespace_nowrap()
                     .text_size(0.75f * rem)
                     .text_color(c.muted_foreground)
                     .child(platform::AnyElement(label_));
    label.style().text.font_weight = platform::FontWeight{600};
    auto row = platform::div()
                   .id(id_)
                   .flex_row()
                   .items(platform::Align::center)
                   .gap(px(4))
                   .rounded(8)
                   .min_h(px(32))
                   .cursor(platform::CursorStyle::pointing_hand)
                   .hover([bg = c.list_hover_background](platform::StyleRefinement& s) { s.background = platform::Background(bg); })
                   .child(platform::AnyElement(std::move(label)))
                   .child(std::move(chevron));
    row.style().margin_left = row.style().margin_right = px(8);
    row.style().padding_top = row.style().padding_bottom = px(3);
    row.style().padding_left = px(12);
    row.style().padding_right = px(0.5f * rem);
    // The handler runs on the press of the button, not on its release.
    if (on_click_) row = std::move(row).on_mouse_down(platform::MouseButton::left, std::move(on_click_));
    return platform::AnyElement(std::move(row));
}

// The count is taken before the rows are moved out. All rows are passed in one part, so the offset
// is 0.
platform::AnyElement CollapsibleSection::render(platform::Window&, platform::App&) && {
    std::size_t total = children_.size();
    auto header = CollapsibleSectionHeader(header_id_, label_, expanded_, animating_);
    if (on_click_) header = std::move(header).on_click(std::move(on_click_));
    return platform::AnyElement(platform::div().flex_col().child(std::move(header).into_element()).children(
        animate_section_items(std::move(children_), total, 0, expanded_, animating_, animations_, "section-item")));
}

}  // namespace quorvel
