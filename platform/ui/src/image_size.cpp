/*
 * Finds an image file's pixel dimensions and remembers the answer for each path in an application
 * global. Failures are remembered too, as an empty optional.
 */
#include "platform/image_size.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sys/stat.h>

#include <unordered_map>

#include "platform/app.hpp"
#include "platform/raster.hpp"

namespace platform {

namespace {

struct ImageSizes {
    static constexpr std::size_t max_paths = 4096;
    std::unordered_map<std::string, std::optional<Size>> sizes;
};

}  // namespace

std::optional<Size> read_image_natural_size(const std::string& path) {
    // A relative path is refused, since it would depend on the working directory.
    if (path.empty() || path.front() != '/') return std::nullopt;
    struct stat st {};
    // Regular files only: a FIFO or device would block or never end.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    if (static_cast<std::size_t>(st.st_size) > RasterOptions{}.max_image_bytes) return std::nullopt;
    int width = 0, height = 0;
    if (!gdk_pixbuf_get_file_info(path.c_str(), &width, &height) || width <= 0 || height <= 0) return std::nullopt;
    return Size{static_cast<float>(width), static_cast<float>(height)};
}

std::optional<Size> image_natural_size(App& app, const std::string& path) {
    ImageSizes& known = app.default_global<ImageSizes>();
    // A remembered failure counts as a hit, and a hit does not look at the file again.
    if (auto it = known.sizes.find(path); it != known.sizes.end()) return it->second;
    // The 4097th path drops all the others first, so the map stays within max_paths.
    if (known.sizes.size() >= ImageSizes::max_paths) known.sizes.clear();
    std::optional<Size> size = read_image_natural_size(path);
    known.sizes.emplace(path, size);
    return size;
}

}  // namespace platform
