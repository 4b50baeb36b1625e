// Image links and file addresses.
#include "org_render/html_helpers.hpp"

#include "org_core/link_resolver.hpp"
#include "platform/fs.hpp"
#include "platform/unicode.hpp"

namespace preview {

// Goes by the extension alone and never looks at the file: "file:a/Pic.PNG" loses its prefix,
// yields "png" and matches.
bool is_image_href(std::string_view href) {
    if (href.starts_with("file://")) href.remove_prefix(7);
    else if (href.starts_with("file:")) href.remove_prefix(5);
    else if (href.starts_with("attachment:")) href.remove_prefix(11);
    const std::size_t dot = href.rfind('.');
    const std::string ext = platform::unicode::ascii_lower(dot == std::string_view::npos ? href : href.substr(dot + 1));
    static constexpr std::string_view images[] = {"png", "jpg", "jpeg", "gif", "svg", "webp", "bmp", "tif", "tiff"};
    for (std::string_view image : images)
        if (ext == image) return true;
    return false;
}

std::string resolve_file_path(std::string_view path, const std::optional<std::string>& folder) {
    const platform::fs::Path expanded = link_resolver::expand_tilde(path);
    if (expanded.is_absolute()) return "file://" + expanded.string();
    if (!folder) return std::string(path);
    platform::fs::Path joined = platform::fs::Path(*folder) / expanded;
    // Still relative here means that the folder itself was relative.
    if (!joined.is_absolute()) joined = platform::fs::canonical_or_self(joined);
    return "file://" + joined.string();
}

}  // namespace preview
