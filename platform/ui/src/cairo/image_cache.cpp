/*
 * Decodes images with gdk-pixbuf into premultiplied cairo surfaces and caches them by path, colour
 * mode and origin. The first request for a key stores an empty entry and starts the decode, in
 * place without a dispatcher, else in the background; until that finishes, get returns null. The
 * state lives in a shared block behind a mutex, which background jobs hold on to, so they may
 * finish after the cache is gone. The cache owns its surfaces, and callers only borrow them.
 */
#include "cairo/image_cache.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sys/stat.h>

#include "platform/log.hpp"

namespace platform {

namespace {

// Takes the pixbuf: the premultiplied ARGB surface of it (null on failure).
cairo_surface_t* surface_from_pixbuf(GdkPixbuf* pb, bool grayscale) {
    // Gives a new reference, turned as the file's orientation tag says, so the original is
    // released and width and height are read from the result.
    GdkPixbuf* oriented = gdk_pixbuf_apply_embedded_orientation(pb);
    g_object_unref(pb);
    pb = oriented;
    int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
    int channels = gdk_pixbuf_get_n_channels(pb), stride = gdk_pixbuf_get_rowstride(pb);
    const guchar* src = gdk_pixbuf_read_pixels(pb);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        g_object_unref(pb);
        cairo_surface_destroy(s);
        return nullptr;
    }
    cairo_surface_flush(s);
    unsigned char* dst = cairo_image_surface_get_data(s);
    int dstride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y) {
        auto* out = reinterpret_cast<std::uint32_t*>(dst + y * dstride);
        const guchar* in = src + y * stride;
        for (int x = 0; x < w; ++x, in += channels) {
            unsigned r = in[0], g = in[1], b = in[2], a = channels == 4 ? in[3] : 255;
            // The weights add up to 256, so the shift divides by their sum: (200, 100, 50) gives
            // 31850 >> 8 = 124.
            if (grayscale) r = g = b = (r * 77 + g * 150 + b * 29) >> 8;
            // Cairo's ARGB32 wants colour already multiplied by alpha: red 200 at alpha 128 is
            // stored as 100.
            r = r * a / 255, g = g * a / 255, b = b * a / 255;
            out[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    // Cairo has to be told that the pixels were written behind its back.
    cairo_surface_mark_dirty(s);
    g_object_unref(pb);
    return s;
}

}  // namespace

cairo_surface_t* decode_image_file(const std::string& path, std::size_t max_bytes, bool grayscale) {
    struct stat st {};
    // Regular files only: a FIFO or device would block or never end.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    if (static_cast<std::size_t>(st.st_size) > max_bytes) return nullptr;
    GError* error = nullptr;
    GdkPixbuf* pb = gdk_pixbuf_new_from_file(path.c_str(), &error);
    if (!pb) {
        if (error) g_error_free(error);
        return nullptr;
    }
    return surface_from_pixbuf(pb, grayscale);
}

cairo_surface_t* decode_image_bytes(std::string_view bytes, bool grayscale) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    GError* error = nullptr;
    bool written = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), &error);
    // Closed in any case, so the loader is finished before it is dropped.
    bool closed = gdk_pixbuf_loader_close(loader, written ? &error : nullptr);
    if (error) g_error_free(error);
    GdkPixbuf* pb = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    // The loader owns the pixbuf, so it needs a reference of its own to outlive the loader;
    // surface_from_pixbuf then releases it.
    if (pb) g_object_ref(pb);
    g_object_unref(loader);
    return pb ? surface_from_pixbuf(pb, grayscale) : nullptr;
}

ImageCache::ImageCache(std::shared_ptr<Dispatcher> dispatcher, std::size_t max_bytes, std::function<void()> on_loaded)
    : dispatcher_(std::move(dispatcher)), max_bytes_(max_bytes), on_loaded_(std::move(on_loaded)) {}

// Clearing alive under the lock makes a decode still running destroy its own surface instead of
// storing it in a dead cache.
ImageCache::~ImageCache() {
    std::lock_guard lock(shared_->mutex);
    shared_->alive = false;
    for (auto& [k, e] : shared_->entries)
        if (e.surface) cairo_surface_destroy(e.surface);
    shared_->entries.clear();
}

std::uint64_t ImageCache::generation() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->generation;
}

cairo_surface_t* ImageCache::get(const std::string& path, bool grayscale, std::optional<std::string_view> embedded) {
    // Keeps variants of a path apart: a.png in grey is "g:a.png", and the embedded one in colour
    // "c:embedded:a.png".
    std::string key = (grayscale ? "g:" : "c:") + std::string(embedded ? "embedded:" : "") + path;
    {
        std::lock_guard lock(shared_->mutex);
        auto it = shared_->entries.find(key);
        if (it != shared_->entries.end()) return it->second.surface;
        // Stored before decoding, so later calls find it and return null rather than start the
        // same decode again.
        shared_->entries[key] = {};
    }
    if (!dispatcher_) {
        cairo_surface_t* s = embedded ? decode_image_bytes(*embedded, grayscale) : decode_image_file(path, max_bytes_, grayscale);
        if (!s) log::warn("platform::ui::image", "cannot decode image {}", path);
        std::lock_guard lock(shared_->mutex);
        shared_->entries[key] = {s, true};
        ++shared_->generation;
        return s;
    }
    auto shared = shared_;
    auto dispatcher = dispatcher_;
    auto on_loaded = on_loaded_;
    std::size_t max = max_bytes_;
    // Captures copies and not `this`, as the cache may be destroyed first. The decode runs outside
    // the lock, so get does not wait for it.
    dispatcher_->post_background([shared, dispatcher, on_loaded, key, path, max, grayscale, embedded] {
        cairo_surface_t* s = embedded ? decode_image_bytes(*embedded, grayscale) : decode_image_file(path, max, grayscale);
        {
            std::lock_guard lock(shared->mutex);
            if (!shared->alive) {
                if (s) cairo_surface_destroy(s);
                return;
            }
            shared->entries[key] = {s, true};
            ++shared->generation;
        }
        if (!s) log::warn("platform::ui::image", "cannot decode image {}", path);
        // Posted after a failed decode too, and outside the lock.
        if (on_loaded) dispatcher->post(on_loaded);
    });
    return nullptr;
}

}  // namespace platform
