#include "org_render/html_helpers.hpp"

#include "platform/fs.hpp"
#include "text_lines.hpp"

namespace preview {

namespace {

bool is_safe_name_part(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
}

}  // namespace

std::string planning_icon_path(std::string_view name, std::string_view svg_template, std::string_view color) {
    if (!is_safe_name_part(name) || !is_safe_name_part(color)) return {};
    const auto cache = platform::fs::cache_dir();
    if (!cache) return {};
    // A private folder of this user: nobody else can plant files or links in it.
    const platform::fs::Path folder = *cache / "icons";
    (void)platform::fs::create_dir_all(folder, 0700);
    const platform::fs::Path file = folder / (std::string(name) + "-" + std::string(color) + ".svg");
    // Written whole through a rename, so a conversion running meanwhile sees
    // either no file or all of it.
    if (!platform::fs::exists(file)) (void)platform::fs::write_atomic(file, lines::replace_literal(svg_template, "{color}", color));
    return file.string();
}

}  // namespace preview
