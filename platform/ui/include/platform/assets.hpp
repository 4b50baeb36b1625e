#pragma once

// Files compiled into the program (icons and the like), found by their
// relative asset path ("icons/check.svg"). Painting looks a relative SVG path
// up here before it searches the asset folders. The bytes are static data of
// the program and are never copied; the source is filled at start-up on the
// UI thread and only read afterwards.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class EmbeddedAssets {
public:
    // Adds (or replaces) the bytes of `path`; `bytes` must outlive the program's use of it.
    void add(std::string path, std::string_view bytes) { files_[std::move(path)] = bytes; }
    std::optional<std::string_view> load(std::string_view path) const {
        auto it = files_.find(path);
        if (it == files_.end()) return std::nullopt;
        return it->second;
    }
    std::size_t size() const { return files_.size(); }

private:
    std::map<std::string, std::string_view, std::less<>> files_;
};

}  // namespace platform
