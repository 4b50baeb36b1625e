#pragma once
// The left pane's sections: a header with a title and a chevron that turns
// as the section opens or closes, and the section's rows, which appear one
// after the other when it opens and leave from the last when it closes.
// Stateless elements rebuilt every frame; the open and closing flags and the
// 250 ms timer that ends a closing live in the owner. UI thread only.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/div.hpp"
#include "platform/element.hpp"

namespace quorvel {

// The visibility (0 to 1) of the section row at position `k` of `total` at
// eased progress `p`: opening, row k starts at min(0.12·k, 0.6); closing,
// the last row starts first. `total` 0 counts as 1.
float section_item_visibility(std::size_t k, std::size_t total, bool closing, float p);

// The rows of one part of a section: none while closed, unchanged without
// animations, else each wrapped in a clipping box keyed by `id_prefix` and
// 2·k + (1 when closing) whose height (at most 40 px) and opacity follow
// `section_item_visibility` over 200 ms. `offset` is the first row's
// position in the whole section.
std::vector<platform::AnyElement> animate_section_items(std::vector<platform::AnyElement> items, std::size_t total,
                                                        std::size_t offset, bool expanded, bool animating,
                                                        bool animations, const std::string& id_prefix);

using SectionPress = std::function<void(const platform::MouseDownEvent&, platform::Window&, platform::App&)>;

class CollapsibleSectionHeader {
public:
    CollapsibleSectionHeader(platform::ElementId id, std::string label, bool expanded, bool animating)
        : id_(std::move(id)), label_(std::move(label)), expanded_(expanded), animating_(animating) {}
    CollapsibleSectionHeader on_click(SectionPress f) && { on_click_ = std::move(f); return std::move(*this); }
    platform::AnyElement render(platform::Window& window, platform::App& app) &&;
    platform::AnyElement into_element() && { return platform::component(std::move(*this)); }

private:
    platform::ElementId id_;
    std::string label_;
    bool expanded_;
    bool animating_;
    SectionPress on_click_;
};

class CollapsibleSection {
public:
    CollapsibleSection(platform::ElementId header_id, std::string label, bool expanded, bool animating, bool animations)
        : header_id_(std::move(header_id)), label_(std::move(label)), expanded_(expanded), animating_(animating),
          animations_(animations) {}
    CollapsibleSection children(std::vector<platform::AnyElement> rows) && {
        for (auto& r : rows) children_.push_back(std::move(r));
        return std::move(*this);
    }
    CollapsibleSection on_click(SectionPress f) && { on_click_ = std::move(f); return std::move(*this); }
    platform::AnyElement render(platform::Window& window, platform::App& app) &&;
    platform::AnyElement into_element() && { return platform::component(std::move(*this)); }

private:
    platform::ElementId header_id_;
    std::string label_;
    bool expanded_;
    bool animating_;
    bool animations_;
    std::vector<platform::AnyElement> children_;
    SectionPress on_click_;
};

}  // namespace quorvel
