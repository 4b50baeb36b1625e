#pragma once
// The image behind a menu item's icon: its bytes and their format, from the
// icon's SVG text, its asset (relative path) or its file (absolute path).
// The format comes from the path's extension, else from the first bytes.
// A file is read only when it is a regular file of at most 1 MiB, so a path
// naming a FIFO or a device never blocks the UI thread and a huge file is not
// read into memory. Nothing here reports an error: a missing, unreadable or
// unrecognised image is no image.

#include "component/icon.hpp"
#include "platform/assets.hpp"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace native_menu {

enum class ImageFormat { Png, Jpeg, Webp, Gif, Svg, Bmp, Tiff, Ico, Pnm };

struct IconImage {
    ImageFormat format = ImageFormat::Svg;
    std::shared_ptr<const std::string> bytes;
};

inline constexpr std::size_t kMaxIconFileBytes = std::size_t{1} << 20;

std::optional<IconImage> resolve_icon_image(const component::Icon& icon, const platform::EmbeddedAssets& assets);
// Whether the bytes look like SVG text: "<svg" or "<?xml" after leading white
// space, within the first 256 bytes, which must be whole UTF-8.
bool is_svg_bytes(std::string_view bytes);

}  // namespace native_menu
