#pragma once
// A one-line text that ends in "…" when its box is narrower than the text:
// the text is cut at the last character boundary that leaves room for the
// ellipsis. Its natural width is the whole text's, so a flex parent that
// allows it to shrink (min-width 0) decides how much of it shows. It takes
// the inherited text style. UI thread only.
#include <memory>
#include <string>

#include "platform/element.hpp"
#include "platform/text.hpp"

namespace quorvel {

// The bytes of `line`'s text that fit in `width` together with an ellipsis
// `ellipsis_width` wide, cut at a character boundary; the whole text when it fits.
std::size_t ellipsis_cut(const platform::ShapedLine& line, float width, float ellipsis_width);

class EllipsisText final : public platform::Element {
public:
    explicit EllipsisText(std::string text) : text_(std::move(text)) {}

    platform::LayoutId request_layout(platform::Window& window, platform::App& app) override;
    void prepaint(platform::Bounds bounds, platform::Window& window, platform::App& app) override;
    void paint(platform::Bounds bounds, platform::Window& window, platform::App& app) override;

    struct State;

private:
    std::string text_;
    std::shared_ptr<State> state_;
};

inline platform::AnyElement ellipsis_text(std::string text) { return platform::AnyElement(EllipsisText(std::move(text))); }

}  // namespace quorvel
