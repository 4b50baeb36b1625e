/*
 * Path helpers that work on whole components rather than on characters, so separators and partial
 * folder names do not mislead them, along with thin calls to the link resolver and the platform.
 */
#include "paths/paths.hpp"

#include <array>

#include "org_core/link_resolver.hpp"
#include "platform/system_services.hpp"

namespace quorvel {

Path expand_tilde(std::string_view text) { return link_resolver::expand_tilde(text); }

// A path ending in a separator has an empty filename, and its parent is the path without it. The
// root has no relative part, which ends the loop; its parent is itself, so the filename test alone
// would never stop.
Path without_trailing_separators(Path folder) {
    while (folder.has_relative_path() && !folder.has_filename()) folder = folder.parent_path();
    return folder;
}

std::string collapse_home_path(const Path& path) {
    auto home = platform::fs::home_dir();
    if (home && !home->empty()) {
        Path h = home->lexically_normal();
        if (!h.empty() && h.filename().empty()) h = h.parent_path();  // drop a trailing separator
        // Home is a prefix only if its iterator reaches the end: "/home/al" does not match
        // "/home/alice".
        auto hi = h.begin();
        auto pi = path.begin();
        for (; hi != h.end() && pi != path.end(); ++hi, ++pi)
            if (*hi != *pi) break;
        if (hi == h.end()) {
            Path rest;
            // A trailing separator leaves an empty last component; skipping it turns
            // "/home/al/notes/" into "~/notes".
            for (; pi != path.end(); ++pi)
                if (!pi->empty()) rest /= *pi;
            return "~/" + platform::fs::lossy(rest);
        }
    }
    return platform::fs::lossy(path);
}

bool is_image_file(const Path& path) {
    // std::filesystem gives ".png" no extension (a dot file), as wanted.
    std::string ext = path.extension().string();
    // A name ending in a dot has the extension ".", with nothing after it to compare.
    if (ext.size() < 2) return false;
    static constexpr std::array<std::string_view, 8> images{"png", "jpg", "jpeg", "gif", "svg", "bmp", "webp", "tiff"};
    std::string_view e = std::string_view(ext).substr(1);
    for (auto i : images)
        if (e == i) return true;
    return false;
}

platform::Hsla accent_color() { return platform::system_accent_color(); }

void set_window_appearance(platform::Window&, bool) {}

}  // namespace quorvel
