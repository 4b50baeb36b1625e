// Names of an Org file's companions and of untitled buffers.
#include "org_core/document.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "platform/siphash.hpp"
#include "platform/unicode.hpp"

namespace document {

namespace {

// A path cut into its folder and last component. Trailing separators and "."
// components do not count as a last component, and neither does ".." or the
// root, so "notes/" names "notes" and "/" names nothing.
struct PathParts {
    std::optional<Path> parent;  // absent for an empty path or the root alone
    std::optional<Path> name;    // absent when the last component is not a name
};

PathParts split(const Path& path) {
    std::vector<Path> components;
    for (const Path& part : path) {
        const auto& text = part.native();
        if (text.empty()) continue;                          // trailing separator
        if (text == "." && !components.empty()) continue;   // "a/./b" is "a/b"
        components.push_back(part);
    }
    PathParts parts;
    if (components.empty()) return parts;
    const Path& last = components.back();
    const bool is_root = last.has_root_directory() && last.relative_path().empty();
    if (is_root) return parts;
    Path parent;
    for (std::size_t i = 0; i + 1 < components.size(); ++i) parent /= components[i];
    parts.parent = std::move(parent);
    if (last.native() != "." && last.native() != "..") parts.name = last;
    return parts;
}

// "#name#" when the folder can hold that name; for a name of the last two
// bytes a folder allows (a long CJK title), the name cut on a character
// boundary and a hash of it whole, so every note keeps its own autosave file
// and finds it again.
std::string autosave_name(const std::string& name) {
    if (name.size() + 2 <= NAME_MAX) return "#" + name + "#";
    platform::SipHasher hasher;
    hasher.write(name);
    const std::string tag = fmt::format("~{:016x}", hasher.finish());
    const std::size_t keep = platform::unicode::floor_char_boundary(name, NAME_MAX - 2 - tag.size());
    return "#" + name.substr(0, keep) + tag + "#";
}

}  // namespace

Path autosave_path(const Path& path) {
    const PathParts parts = split(path);
    const std::string name = parts.name ? platform::fs::lossy(*parts.name) : std::string();
    const Path folder = parts.parent ? *parts.parent : Path(".");
    return folder / autosave_name(name);
}

Path backup_path(const Path& path) {
    const PathParts parts = split(path);
    if (!parts.name) return Path(path.native() + "~");
    return *parts.parent / Path(parts.name->native() + "~");
}

std::string OrgDocument::display_name() const {
    if (file_path) {
        if (auto name = split(*file_path).name) return platform::fs::lossy(*name);
    }
    return local_timestamp_name();
}

std::string local_timestamp_name(const platform::time::Clock& clock) {
    namespace t = platform::time;
    const std::int64_t seconds = std::max<std::int64_t>(0, t::unix_seconds(clock.now()));
    const t::LocalDateTime local = t::local_date_time(t::from_unix(seconds));
    return fmt::format("{:04}.{:02}.{:02}_{:02}.{:02}", local.year, local.month, local.day, local.hour,
                       local.minute);
}

}  // namespace document
