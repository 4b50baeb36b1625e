#pragma once

// Decoded images by source path. Decoding runs off the UI thread when a
// dispatcher is given (the window asks for another frame when it is done);
// without one it runs in place (rasterising for tests). Only regular files
// up to a size cap are read; a failure is kept so it is not retried each frame.

#include <cairo.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/dispatcher.hpp"

namespace platform {

class ImageCache {
public:
    ImageCache(std::shared_ptr<Dispatcher> dispatcher, std::size_t max_bytes, std::function<void()> on_loaded = {});
    ~ImageCache();

    // The decoded surface, or null while loading or after a failure.
    cairo_surface_t* get(const std::string& path, bool grayscale);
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

}  // namespace platform
