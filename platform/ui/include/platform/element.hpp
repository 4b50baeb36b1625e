#pragma once

// Elements: the per-frame tree a window draws. Each element goes through
// request_layout (ask the layout engine for a node), prepaint (bounds known:
// insert hitboxes, read bounds, register what paint needs) and paint (record
// into the scene, attach listeners). Trees are rebuilt every frame; what must
// survive lives in entities or in keyed element state.

#include <concepts>
#include <cstdint>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/entity.hpp"
#include "platform/geometry.hpp"
#include "platform/layout.hpp"

namespace platform {

class App;
class Window;

// An element identifier: a name, an integer, a (name, index) pair or a call site.
class ElementId {
public:
    ElementId(std::string_view name) : key_("s:" + std::string(name)) {}
    ElementId(const char* name) : ElementId(std::string_view(name)) {}
    ElementId(const std::string& name) : ElementId(std::string_view(name)) {}
    ElementId(std::int64_t n) : key_("i:" + std::to_string(n)) {}
    ElementId(int n) : ElementId(static_cast<std::int64_t>(n)) {}
    ElementId(std::size_t n) : ElementId(static_cast<std::int64_t>(n)) {}
    ElementId(std::string_view name, std::size_t index) : key_("p:" + std::string(name) + "#" + std::to_string(index)) {}
    static ElementId here(std::source_location at = std::source_location::current());
    static ElementId of_entity(EntityId id) { return ElementId(std::string_view("entity-" + std::to_string(id.value))); }

    // Canonical form; equal ids have equal keys.
    const std::string& key() const { return key_; }
    // Readable form: "name", "42", "name#3", "file.cpp:12:5".
    std::string to_string() const { return key_.substr(2); }
    bool operator==(const ElementId&) const = default;

private:
    struct Raw {};
    ElementId(Raw, std::string key) : key_(std::move(key)) {}
    std::string key_;
};

class Element {
public:
    virtual ~Element() = default;
    virtual LayoutId request_layout(Window& window, App& app) = 0;
    virtual void prepaint(Bounds bounds, Window& window, App& app) { (void)bounds, (void)window, (void)app; }
    virtual void paint(Bounds bounds, Window& window, App& app) { (void)bounds, (void)window, (void)app; }
};

// A type-erased element that remembers its layout node between phases.
class AnyElement {
public:
    AnyElement() = default;
    AnyElement(std::unique_ptr<Element> element) : element_(std::move(element)) {}
    template <class E>
        requires std::derived_from<std::remove_cvref_t<E>, Element> && (!std::is_lvalue_reference_v<E>)
    AnyElement(E&& element) : element_(std::make_unique<std::remove_cvref_t<E>>(std::move(element))) {}
    // Text is an element too.
    AnyElement(std::string text);
    AnyElement(const char* text) : AnyElement(std::string(text)) {}

    AnyElement(AnyElement&&) noexcept = default;
    AnyElement& operator=(AnyElement&&) noexcept = default;

    explicit operator bool() const { return element_ != nullptr; }
    Element* get() const { return element_.get(); }

    LayoutId request_layout(Window& window, App& app);
    // Bounds come from the layout (plus the window's element offset).
    void prepaint(Window& window, App& app);
    void paint(Window& window, App& app);
    LayoutId layout_id() const { return layout_id_; }
    // Lays the element out as its own root at `origin` and prepaints it.
    void layout_as_root(Point origin, Size available, Window& window, App& app);

private:
    std::unique_ptr<Element> element_;
    LayoutId layout_id_ = 0;
    Bounds bounds_;
};

AnyElement empty_element();

namespace detail {
// Renders an entity's view; the window records the entity so its notify redraws.
class ViewElement final : public Element {
public:
    using RenderFn = AnyElement (*)(const AnyEntity&, Window&, App&);
    ViewElement(AnyEntity entity, RenderFn render) : entity_(std::move(entity)), render_(render) {}
    LayoutId request_layout(Window& window, App& app) override;
    void prepaint(Bounds bounds, Window& window, App& app) override;
    void paint(Bounds bounds, Window& window, App& app) override;

private:
    AnyEntity entity_;
    RenderFn render_;
    AnyElement child_;
};

template <class C>
class ComponentElement final : public Element {
public:
    explicit ComponentElement(C c) : component_(std::move(c)) {}
    LayoutId request_layout(Window& window, App& app) override {
        child_ = std::move(component_).render(window, app);
        return child_.request_layout(window, app);
    }
    void prepaint(Bounds, Window& window, App& app) override { child_.prepaint(window, app); }
    void paint(Bounds, Window& window, App& app) override { child_.paint(window, app); }

private:
    C component_;
    AnyElement child_;
};
}  // namespace detail

// A view: an entity whose `AnyElement render(Window&, Context<T>&)` runs every
// frame it is drawn; a notify of the entity redraws the windows showing it.
template <class T>
AnyElement view(const Entity<T>& entity);

// A component: a value whose `AnyElement render(Window&, App&) &&` runs once.
template <class C>
AnyElement component(C c) {
    return AnyElement(std::unique_ptr<Element>(new detail::ComponentElement<C>(std::move(c))));
}

}  // namespace platform
