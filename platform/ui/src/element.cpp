/*
 * Wraps elements of different kinds, and views built from entities, so that a parent can take them
 * through layout, prepaint and paint alike. The layout id from the first step leads to the bounds
 * in the second, which are kept for the third.
 */
#include "platform/element.hpp"

#include "platform/text.hpp"
#include "platform/window.hpp"

namespace platform {

ElementId ElementId::here(std::source_location at) {
    return ElementId(Raw{}, "l:" + std::string(at.file_name()) + ":" + std::to_string(at.line()) + ":" +
                                std::to_string(at.column()));
}

AnyElement::AnyElement(std::string text) : element_(std::make_unique<Text>(std::move(text))) {}

LayoutId AnyElement::request_layout(Window& window, App& app) {
    if (!element_) {
        // An empty element still gets a layout node, so that prepaint has an id to look up.
        layout_id_ = window.request_layout(Style{}, {});
        return layout_id_;
    }
    layout_id_ = element_->request_layout(window, app);
    return layout_id_;
}

void AnyElement::prepaint(Window& window, App& app) {
    bounds_ = window.layout_bounds(layout_id_);
    if (element_) element_->prepaint(bounds_, window, app);
}

void AnyElement::paint(Window& window, App& app) {
    if (element_) element_->paint(bounds_, window, app);
}

void AnyElement::layout_as_root(Point origin, Size available, Window& window, App& app) {
    // The order matters: prepaint reads bounds that compute_layout works out from the requested
    // nodes. Painting is left to the caller.
    request_layout(window, app);
    window.compute_layout(layout_id_, available, origin);
    prepaint(window, app);
}

AnyElement empty_element() { return AnyElement(); }

namespace detail {

LayoutId ViewElement::request_layout(Window& window, App& app) {
    window.record_view(entity_.id());
    window.push_element_id(ElementId::of_entity(entity_.id()));
    // The view is rendered here only; the later phases reuse child_ and push the same entity id.
    child_ = render_(entity_, window, app);
    LayoutId id = child_.request_layout(window, app);
    window.pop_element_id();
    return id;
}

void ViewElement::prepaint(Bounds, Window& window, App& app) {
    window.push_element_id(ElementId::of_entity(entity_.id()));
    child_.prepaint(window, app);
    window.pop_element_id();
}

void ViewElement::paint(Bounds, Window& window, App& app) {
    window.push_element_id(ElementId::of_entity(entity_.id()));
    child_.paint(window, app);
    window.pop_element_id();
}

}  // namespace detail

}  // namespace platform
