// Image links, inline images and captioned figures.
#include "html_passes.hpp"

#include "org_render/html_helpers.hpp"
#include "platform/fs.hpp"
#include "platform/image_size.hpp"
#include "platform/regex.hpp"

namespace preview {

namespace {

bool ends_with_ci(std::string_view text, std::string_view lower_suffix) {
    if (text.size() < lower_suffix.size()) return false;
    for (std::size_t i = 0; i < lower_suffix.size(); ++i) {
        char c = text[text.size() - lower_suffix.size() + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lower_suffix[i]) return false;
    }
    return true;
}

// An image is shown unless it names an absolute path that is no file, or a
// picture file whose header cannot be read (cut short, damaged, too large to
// paint): that one would show nothing at all, so it stays a link with its
// name. Drawings (SVG) are read by another decoder and not checked here.
bool shows_as_image(const std::string& address) {
    std::string_view tested = address;
    if (tested.starts_with("file://")) tested.remove_prefix(7);
    if (tested.empty() || tested[0] != '/') return true;
    const std::string path(tested);
    if (!platform::fs::is_file(platform::fs::Path(path))) return false;
    return ends_with_ci(path, ".svg") || platform::read_image_natural_size(path).has_value();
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
