#pragma once

// SVG icons (an asset path or inline SVG text, tinted, rotated) and images.

#include <optional>
#include <string>

#include "platform/element.hpp"
#include "platform/style.hpp"

namespace platform {

class Svg final : public Element {
public:
    Svg&& path(std::string asset_path) && { path_ = std::move(asset_path); return std::move(*this); }
    Svg&& data(std::string svg_text) && { data_ = std::move(svg_text); return std::move(*this); }
    // Without a tint the icon takes the inherited text colour.
    Svg&& tint(Hsla c) && { tint_ = c; return std::move(*this); }
    Svg&& rotate(float degrees) && { rotation_ = degrees; return std::move(*this); }
    Svg&& size(Length l) && { style_.width = l; style_.height = l; return std::move(*this); }
    Svg&& style(std::function<void(StyleRefinement&)> f) && { f(style_); return std::move(*this); }
    LayoutId request_layout(Window& window, App& app) override;
    void paint(Bounds bounds, Window& window, App& app) override;

private:
    std::string path_, data_;
    std::optional<Hsla> tint_;
    Hsla inherited_;
    float rotation_ = 0;
    StyleRefinement style_;
};

// An image file drawn into its bounds. A side without a length takes the
// file's natural size (see image_size.hpp): no width, the natural width at
// most as wide as the room; no height, the height that keeps the aspect.
class Img final : public Element {
public:
    explicit Img(std::string source) : source_(std::move(source)) {}
    Img&& size(Length w, Length h) && { style_.width = w; style_.height = h; return std::move(*this); }
    Img&& rounded(float r) && { radii_ = Corners<float>::all(r); return std::move(*this); }
    Img&& grayscale(bool g = true) && { grayscale_ = g; return std::move(*this); }
    LayoutId request_layout(Window& window, App& app) override;
    void paint(Bounds bounds, Window& window, App& app) override;

private:
    std::string source_;
    StyleRefinement style_;
    Corners<float> radii_;
    bool grayscale_ = false;
};

inline Svg svg() { return Svg(); }
inline Img img(std::string source) { return Img(std::move(source)); }

}  // namespace platform
