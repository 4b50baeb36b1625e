#pragma once

// Text elements: a measured leaf that takes the inherited text style, wraps
// to its width (unless white-space is nowrap) and paints shaped lines.
// Highlights restyle byte ranges (colour, background, weight, underline …).

#include <memory>
#include <string>
#include <vector>

#include "platform/element.hpp"
#include "platform/style.hpp"
#include "platform/text_system.hpp"

namespace platform {

struct TextHighlight {
    std::size_t start = 0;
    std::size_t end = 0;
    TextStyleRefinement style;
};

class Text final : public Element {
public:
    explicit Text(std::string text);
    Text&& highlights(std::vector<TextHighlight> h) && {
        highlights_ = std::move(h);
        return std::move(*this);
    }

    LayoutId request_layout(Window& window, App& app) override;
    void paint(Bounds bounds, Window& window, App& app) override;

    struct Layout;

private:
    std::string text_;
    std::vector<TextHighlight> highlights_;
    std::shared_ptr<Layout> layout_;
};

inline Text text(std::string s) { return Text(std::move(s)); }

// Builds the runs covering `text` for a base style and highlights (which may overlap; later win).
std::vector<TextRun> text_runs(std::string_view text, const TextStyle& base, const std::vector<TextHighlight>& highlights);

}  // namespace platform
