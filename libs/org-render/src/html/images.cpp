// Image links, inline images and captioned figures.
#include "html_passes.hpp"

#include "org_render/html_helpers.hpp"
#include "platform/fs.hpp"
#include "platform/regex.hpp"

namespace preview {

namespace {

// An image is shown unless it names an absolute path that is no file.
bool shows_as_image(const std::string& address) {
    std::string_view tested = address;
    if (tested.starts_with("file://")) tested.remove_prefix(7);
    return tested.empty() || tested[0] != '/' || platform::fs::is_file(platform::fs::Path(std::string(tested)));
}

// The address of an image target. The "file:" scheme is dropped first, so
// "file:pic.png" resolves against the document folder like "pic.png" does.
std::string image_address(std::string_view target, const std::optional<std::string>& base_folder) {
    if (target.starts_with("file://")) target.remove_prefix(7);
    else if (target.starts_with("file:")) target.remove_prefix(5);
    return resolve_file_path(target, base_folder);
}

}  // namespace

std::string image_links_to_images(std::string_view html, const std::optional<std::string>& base_folder) {
    if (html.find("<a href=\"") == std::string_view::npos) return std::string(html);
    static const platform::regex::Regex link_re(R"re(<a href="([^"]*)">(.*?)</a>)re");
    return link_re.replace_all(html, [&](const platform::regex::Captures& m) {
        const std::string_view target = m.get(1);
        if (!is_image_href(target)) return std::string(m.str());
        const std::string path = image_address(target, base_folder);
        if (!shows_as_image(path)) return std::string(m.str());
        return "<img src=\"" + path + "\" alt=\"" + html_escape(m.get(2)) + "\" style=\"max-width:100%;height:auto;\">";
    });
}

std::string style_inline_images(std::string_view html, const std::optional<std::string>& base_folder) {
    if (html.find("<img src=\"") == std::string_view::npos) return std::string(html);
    static const platform::regex::Regex img_re(R"re(<img src="([^"]*)">)re");
    return img_re.replace_all(html, [&](const platform::regex::Captures& m) {
        const std::string_view source = m.get(1);
        if (!is_image_href(source)) return std::string(m.str());
        const std::string path = image_address(source, base_folder);
        if (shows_as_image(path)) return "<img src=\"" + path + "\" style=\"max-width:100%;height:auto;\">";
        return "<a href=\"" + path + "\">" + html_escape(source) + "</a>";
    });
}

std::string captioned_figures(std::string_view html) {
    if (html.find("<img ") == std::string_view::npos) return std::string(html);
    static const platform::regex::Regex figure_re(R"re((?s)<p>\s*<i>([^<]*)</i>\s*(<img [^>]*>)\s*</p>)re");
    return figure_re.replace_all(html, [](const platform::regex::Captures& m) {
        std::string out = "<figure style=\"text-align:center;margin:1em 0;\">";
        out += m.get(2);
        out += "<figcaption><em>";
        out += m.get(1);
        out += "</em></figcaption></figure>";
        return out;
    });
}

}  // namespace preview
