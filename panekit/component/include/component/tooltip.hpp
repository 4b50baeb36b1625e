#pragma once
// Tooltips of the kit, drawn by the single tooltip overlay of the window's
// root (which owns the 500 ms show and 300 ms hide delays).
//
// `managed_tooltip_with_placement` makes an element report the pointer
// entering and leaving it to that overlay, and a left press on it hides the
// tooltip at once; in a window without a root nothing happens.
// `ComponentTooltip` is the tooltip description a component carries.
// `component::Tooltip` is the tooltip view: a small rounded panel with a text
// and, when it names an action, that action's key binding in muted plain
// glyphs. `render_tooltip` is the overlay's content renderer (the root
// installs it): a fresh tooltip slides up 4 px and fades in over 150 ms; one
// that replaces a visible tooltip in the same row (tops under 10 px apart)
// glides from the old anchor over 200 ms. UI thread only.

#include "base/positioner.hpp"
#include "base/tooltip.hpp"
#include "component/text/text.hpp"
#include "platform/action.hpp"
#include "platform/context.hpp"
#include "platform/div.hpp"
#include "platform/element.hpp"
#include "platform/style.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace component {

// Makes the tooltip's view in the window it shows in.
using TooltipBuilder = std::function<platform::AnyElement(platform::Window&, platform::App&)>;

class Tooltip {
public:
    using Context = platform::Context<Tooltip>;

    explicit Tooltip(Text text) : text_(std::move(text)) {}

    // The action whose binding (in `context`, when given) follows the text.
    Tooltip action(const platform::Action& action, std::optional<std::string> context = std::nullopt) && {
        action_ = action.boxed_clone();
        context_ = std::move(context);
        return std::move(*this);
    }
    Tooltip style(platform::StyleRefinement s) && { style_ = std::move(s); return std::move(*this); }

    // Keeps the tooltip in a new entity and returns its view.
    static platform::AnyElement build(Tooltip tooltip, platform::Window& window, platform::App& app);
    // A builder of a text tooltip, with the action's key hint when given.
    static TooltipBuilder text_builder(Text text, std::shared_ptr<const platform::Action> action = nullptr,
                                       std::optional<std::string> context = std::nullopt);

    const Text& text() const { return text_; }
    platform::AnyElement render(platform::Window& window, Context& cx);

private:
    platform::StyleRefinement style_;
    Text text_;
    std::shared_ptr<const platform::Action> action_;
    std::optional<std::string> context_;
};

// `element` with a managed tooltip: its last child is an invisible full-size
// canvas that records where the element is and watches the pointer.
platform::Div managed_tooltip_with_placement(platform::Div element, std::optional<popup::Side> placement,
                                             TooltipBuilder builder);

// What a component stores to describe its tooltip.
struct ComponentTooltip {
    std::optional<Text> text;
    std::shared_ptr<const platform::Action> action;  // used only with a text
    std::optional<std::string> context;
    TooltipBuilder builder;

    bool empty() const { return !text && !builder; }
    // With a builder, attaches it; else with a text, a text builder; else
    // returns `element` unchanged. Never a placement.
    platform::Div apply(platform::Div element) const;
};

// The overlay's content renderer.
platform::AnyElement render_tooltip(platform::AnyElement view, const tooltip::TooltipTransition& frame,
                                    platform::Window& window, platform::App& app);

}  // namespace component
