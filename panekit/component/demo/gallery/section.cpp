/*
 * Turns boxes and colours into the short texts that the sections write to the state file.
 */
#include "gallery/section.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace gallery {

std::string box_text(std::optional<platform::Bounds> b) {
    if (!b) return "none";
    // The casts drop the fraction, so 10.9 is written as 10.
    return fmt::format("{},{},{},{}", static_cast<int>(b->left()), static_cast<int>(b->top()),
                       static_cast<int>(b->size.width), static_cast<int>(b->size.height));
}

std::string hex_text(platform::Hsla c) {
    platform::Rgba r = c.to_rgba();
    // Clamping keeps each channel within two digits; adding 0.5 rounds, so 0.5 gives 128, or 80 in
    // hexadecimal.
    auto byte = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return fmt::format("#{:02x}{:02x}{:02x}", byte(r.r), byte(r.g), byte(r.b));
}

}  // namespace gallery
