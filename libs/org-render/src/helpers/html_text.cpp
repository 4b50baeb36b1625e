// Escaping, paragraph breaks and tag pills.
#include "org_render/html_helpers.hpp"

#include "platform/unicode.hpp"

namespace preview {

std::string html_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 16);
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string render_tag_pill(std::string_view tag, const tags::TagFace* face) {
    static constexpr std::string_view default_background = "rgba(92, 120, 226, 0.15)";
    static constexpr std::string_view default_text = "rgb(72, 100, 200)";
    // The tag as written: its case is the user's ("work" and "Work" are two tags).
    const std::string label(tag);
    const std::string_view background =
        face != nullptr && face->background ? std::string_view(*face->background) : default_background;
    const std::string_view color = face != nullptr && face->foreground ? std::string_view(*face->foreground) : default_text;
    // The colours come from the document's "#+TAG_FACES:" line: escaped, they
    // can never leave the style attribute.
    std::string out = " <span class=\"org-tag\" style=\"background-color: ";
    out += html_escape(background);
    out += ";color: ";
    out += html_escape(color);
    out += ";\">";
    out += html_escape(label);
    out += "</span>";
    return out;
}

}  // namespace preview
