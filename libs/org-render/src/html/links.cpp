// Link targets in the preview's schemes, and bare web addresses as links.
#include "html_passes.hpp"

#include "org_core/link_resolver.hpp"
#include "org_render/html_helpers.hpp"
#include "platform/unicode.hpp"

namespace preview {

namespace {

constexpr std::string_view doi_resolver = "https://doi.org/";

// Encodes blanks and nothing else: "My heading" becomes "My%20heading", while a "%" already
// present stays as it is.
std::string with_encoded_blanks(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        if (c == ' ') out += "%20";
        else out += c;
    }
    return out;
}

std::string new_target(std::string_view value, const std::optional<std::string>& base_folder) {
    const std::string t = link_resolver::unescape_link_target(value);
    if (const auto special = link_resolver::classify_special_link(t)) {
        return (special->kind == link_resolver::SpecialLinkKind::Id ? std::string("org-id://")
                                                                    : std::string(doi_resolver)) +
               special->rest;
    }
    // A manual page link is read by the reader's own program, as written.
    if (t.starts_with("info:")) return std::string(value);
    const auto [without_prefix, had_file_prefix] = link_resolver::strip_file_prefix(t);
    const auto [path, search] = link_resolver::split_file_search(without_prefix);
    // Web and mail addresses, and targets with no path left, go back exactly as they stood in the
    // HTML, not in their unescaped form.
    if (path.find("://") != std::string::npos || path.starts_with("mailto:") || path.empty()) return std::string(value);
    // A file prefix or a search part already marks the target as a file, so only a bare path can
    // be an internal link.
    if (!search && !had_file_prefix) {
        const link_resolver::InternalLinkKind kind = link_resolver::classify_internal_link(path);
        if (kind.kind != link_resolver::InternalLinkKind::External) return "org-internal://" + with_encoded_blanks(path);
        if (path.starts_with("#")) return path;
    }
    std::string out = resolve_file_path(path, base_folder);
    if (search) {
        out += "::";
        out += *search;
    }
    return out;
}

}  // namespace

// Runs new_target over the value of every href attribute and copies all other text unchanged.
std::string rewrite_link_targets(std::string_view html, const std::optional<std::string>& base_folder) {
    static constexpr std::string_view href = "href=\"";
    std::string out;
    out.reserve(html.size() + html.size() / 8);
    std::size_t pos = 0;
    while (true) {
        const std::size_t at = html.find(href, pos);
        if (at == std::string_view::npos) break;
        const std::size_t value_start = at + href.size();
        out += html.substr(pos, value_start - pos);
        const std::size_t quote = html.find('"', value_start);
        // Without a closing quote there is no value to rewrite. The text up to the value is
        // already in out, so the rest is copied from there.
        if (quote == std::string_view::npos) {
            pos = value_start;
            break;
        }
        out += new_target(html.substr(value_start, quote - value_start), base_folder);
        out += '"';
        pos = quote + 1;
    }
    out += html.substr(pos);
    return out;
}

namespace {

// Tells whether the character at this offset ends an address. It sets length in either case, so
// that the caller can step over a whole multi-byte character; ASCII is settled without decoding.
bool ends_url(std::string_view html, std::size_t at, std::size_t& length) {
    const auto byte = static_cast<unsigned char>(html[at]);
    if (byte < 0x80) {
        length = 1;
        return byte == '<' || byte == '>' || byte == '"' || byte == ')' || byte == '+' || byte == ' ' ||
               (byte >= 0x09 && byte <= 0x0d);
    }
    const auto d = platform::unicode::decode_at(html, at);
    length = d.length;
    const char32_t c = d.code_point;
    return c == '<' || c == '>' || c == '"' || c == ')' || c == '+' || platform::unicode::is_white_space(c);
}

// Length of the address «https?://[^\s<>")+]+» at `at`, 0 when none starts there.
std::size_t url_length_at(std::string_view html, std::size_t at) {
    // The caller has already found "http" here, so the offset behind it is at most the end of the
    // text, which compare accepts.
    std::size_t i = at + 4;
    if (html.compare(i, 1, "s") == 0) ++i;
    if (html.compare(i, 3, "://") != 0) return 0;
    i += 3;
    const std::size_t body = i;
    std::size_t n = 0;
    while (i < html.size() && !ends_url(html, i, n)) i += n;
    return i > body ? i - at : 0;
}

}  // namespace

// Wraps web addresses in links unless they stand in an attribute value, an existing link or
// preformatted text. It makes one forward pass, in which scan_to keeps track of the surrounding
// tags up to each address found.
std::string link_bare_urls(std::string_view html) {
    if (html.find("http") == std::string_view::npos) return std::string(html);
    std::string out;
    out.reserve(html.size() + 256);
    // State of the text before the scan position: the last "<" and, after it,
    // whether a ">" came and how many quotes; the last link openings and closing.
    std::size_t last_lt = std::string_view::npos;
    bool gt_after_lt = false;
    std::size_t quotes_after_lt = 0;
    std::size_t last_a_attr = std::string_view::npos;   // "<a "
    std::size_t last_a_plain = std::string_view::npos;  // "<a>"
    std::size_t last_a_close = std::string_view::npos;  // "</a>"
    // Preformatted text (an example or source block, code) shows addresses as written.
    std::size_t last_pre = std::string_view::npos;        // "<pre" or "<code"
    std::size_t last_pre_close = std::string_view::npos;  // "</pre>" or "</code>"
    std::size_t scanned = 0;
    // Picks up where the last call stopped, so each character is examined once however many
    // addresses there are. The offsets passed in must therefore rise, as those from the main loop
    // do.
    const auto scan_to = [&](std::size_t end) {
        for (; scanned < end; ++scanned) {
            const char c = html[scanned];
            if (c != '<' && c != '>' && c != '"') continue;
            if (c == '<') {
                // Each "<" starts the count afresh, so the quotes counted belong to the latest tag
                // and not to text before it.
                last_lt = scanned;
                gt_after_lt = false;
                quotes_after_lt = 0;
                if (html.compare(scanned, 3, "<a ") == 0) last_a_attr = scanned;
                else if (html.compare(scanned, 3, "<a>") == 0) last_a_plain = scanned;
                else if (html.compare(scanned, 4, "</a>") == 0) last_a_close = scanned;
                else if (html.compare(scanned, 4, "<pre") == 0 || html.compare(scanned, 5, "<code") == 0) last_pre = scanned;
                else if (html.compare(scanned, 6, "</pre>") == 0 || html.compare(scanned, 7, "</code>") == 0)
                    last_pre_close = scanned;
            } else if (c == '>') {
                gt_after_lt = true;
            } else if (c == '"') {
                ++quotes_after_lt;
            }
        }
    };
    // The end of the input already written to out. It moves only when a link is made; an address
    // left alone is copied later, along with the text around it.
    std::size_t copied = 0;
    std::size_t pos = 0;
    while (true) {
        const std::size_t at = html.find("http", pos);
        if (at == std::string_view::npos) break;
        const std::size_t length = url_length_at(html, at);
        if (length == 0) {
            pos = at + 1;
            continue;
        }
        scan_to(at);
        const bool in_attribute = last_lt != std::string_view::npos && !gt_after_lt && quotes_after_lt % 2 == 1;
        const std::size_t opening = last_a_attr != std::string_view::npos ? last_a_attr : last_a_plain;
        const bool in_link = opening != std::string_view::npos &&
                             (last_a_close == std::string_view::npos || last_a_close < opening);
        const bool in_pre = last_pre != std::string_view::npos &&
                            (last_pre_close == std::string_view::npos || last_pre_close < last_pre);
        if (!in_attribute && !in_link && !in_pre) {
            const std::string_view url = html.substr(at, length);
            out += html.substr(copied, at - copied);
            // The address can stand between the quotes as it is, since ends_url stops at quotes
            // and angle brackets.
            out += "<a href=\"";
            out += url;
            out += "\">";
            out += url;
            out += "</a>";
            copied = at + length;
        }
        // Continues behind the whole address, linked or not, so a second "http" within it is not
        // taken for a new one.
        pos = at + length;
    }
    out += html.substr(copied);
    return out;
}

}  // namespace preview
