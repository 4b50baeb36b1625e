#pragma once

// Decoded images by source path. Decoding runs off the UI thread when a
// dispatcher is given (the window asks for another frame when it is done);
// without one it runs in place (rasterising for tests). Only regular files
// up to a size cap are read; a failure is kept so it is not retried each frame.
// An image compiled into the program is decoded from its bytes, which are
// static data and outlive every decode.

#include <cairo.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dispatcher.hpp"

namespace platform {

class ImageCache {
public:
    ImageCache(std::shared_ptr<Dispatcher> dispatcher, std::size_t max_bytes, std::function<void()> on_loaded = {});
    ~ImageCache();

    // The decoded surface, or null while loading or after a failure.
    // `embedded`: the bytes of an image compiled into the program under `path`.
    cairo_surface_t* get(const std::string& path, bool grayscale, std::optional<std::string_view> embedded = std::nullopt);
    // Counts finished decodes: a change means pixels painted before may now differ.
    std::uint64_t generation() const;

private:
    struct Entry {
        cairo_surface_t* surface = nullptr;
        bool done = false;
    };
    struct Shared {
        std::mutex mutex;
        std::map<std::string, Entry> entries;
        bool alive = true;
        std::uint64_t generation = 0;
    };
    std::shared_ptr<Dispatcher> dispatcher_;
    std::size_t max_bytes_;
    std::function<void()> on_loaded_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

// Decodes an image file into a cairo surface (null on failure).
cairo_surface_t* decode_image_file(const std::string& path, std::size_t max_bytes, bool grayscale);
// Decodes image bytes held in memory (null on failure).
cairo_surface_t* decode_image_bytes(std::string_view bytes, bool grayscale);

}  // namespace platform
