#pragma once
// `component::TextView`: a rich text view styled from the component theme.
//
// It wraps a `base::TextView` (HTML or Markdown through a view-state entity, or
// Markdown source with keyed state of its own). Without a style it is the base
// view unchanged, which takes the installed `TextViewDefaults` and so follows
// every theme switch. With a `component::TextViewStyle`, each layout resolves
// that style over the current theme's and hands it to the base view; a style
// whose highlight theme is not the shared default-light one gets a code-block
// highlighter for it, kept in element state under the view's id, so each view
// makes one highlighter per highlight theme object rather than one per frame.
//
// Copyable: a copy is the same description, ready to be drawn in another
// frame. UI thread only.

#include "base/text/text_view.hpp"
#include "component/text/text_view_style.hpp"
#include "platform/element.hpp"

#include <functional>
#include <optional>
#include <string>

namespace component {

class TextView final : public platform::Element {
public:
    // A view of the state `state`, named by the entity id in decimal.
    explicit TextView(platform::Entity<base::TextViewState> state);
    // A Markdown view of `source` with its own state under `id`.
    static TextView markdown(platform::ElementId id, std::string source);

    TextView&& style(TextViewStyle s) && { style_ = std::move(s); return std::move(*this); }
    // Passed on to the base view.
    TextView&& selectable(bool on) && { std::move(base_).selectable(on); return std::move(*this); }
    TextView&& scrollable(bool on) && { std::move(base_).scrollable(on); return std::move(*this); }
    TextView&& refine(std::function<void(platform::StyleRefinement&)> f) && {
        std::move(base_).refine(std::move(f));
        return std::move(*this);
    }
    TextView&& on_link_click(base::TextView::LinkClickFn f) && {
        std::move(base_).on_link_click(std::move(f));
        return std::move(*this);
    }

    const platform::ElementId& id() const { return base_.id(); }
    const std::optional<TextViewStyle>& view_style() const { return style_; }
    const base::TextView& base_view() const { return base_; }

    platform::LayoutId request_layout(platform::Window& window, platform::App& app) override;
    void prepaint(platform::Bounds bounds, platform::Window& window, platform::App& app) override;
    void paint(platform::Bounds bounds, platform::Window& window, platform::App& app) override;

private:
    explicit TextView(base::TextView base) : base_(std::move(base)) {}

    base::TextView base_;
    std::optional<TextViewStyle> style_;
};

}  // namespace component
