// Planning keyword icons and code line numbers.
#include "html_passes.hpp"

#include <algorithm>

#include "org_render/html_helpers.hpp"
#include "org_render/prepasses.hpp"

namespace preview {

namespace {

constexpr std::string_view clock_icon =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 28 24\" fill=\"none\" "
    "stroke=\"#{color}\" stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\">"
    "<path d=\"M16 14v2.2l1.6 1\"/><path d=\"M16 2v4\"/>"
    "<path d=\"M21 7.5V6a2 2 0 0 0-2-2H5a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h3.5\"/>"
    "<path d=\"M3 10h5\"/><path d=\"M8 2v4\"/><circle cx=\"16\" cy=\"16\" r=\"6\"/></svg>";

constexpr std::string_view check_icon =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 28 24\" fill=\"none\" "
    "stroke=\"#{color}\" stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\">"
    "<path d=\"M8 2v4\"/><path d=\"M16 2v4\"/><rect width=\"18\" height=\"18\" x=\"3\" y=\"4\" rx=\"2\"/>"
    "<path d=\"M3 10h18\"/><path d=\"m9 16 2 2 4-4\"/></svg>";

}  // namespace

// Two cursors, one per keyword, are merged in text order. The keywords stay in the text: each
// slice from `copied` up to a keyword goes out, then the icon, then the keyword itself.
std::string add_planning_icons(std::string_view html, std::string_view color_hex) {
    // Without either keyword no icon path is requested and the ranges are not searched.
    if (html.find("SCHEDULED:") == std::string_view::npos && html.find("DEADLINE:") == std::string_view::npos)
        return std::string(html);
    const std::string clock = planning_icon_path("calendar-clock", clock_icon, color_hex);
    const std::string check = planning_icon_path("calendar-check", check_icon, color_hex);
    std::vector<PreformattedRange> code = find_preformatted_ranges(html);
    std::sort(code.begin(), code.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    // Ranges sorted by start; `reach` is the furthest end among those started.
    std::size_t next_range = 0;
    std::size_t reach = 0;
    // The offsets passed in must not decrease between calls, since `next_range` does not go back.
    // The maximum matters for nested ranges: with 10–50 and 20–30, offset 40 is still in code.
    const auto in_code = [&](std::size_t at) {
        while (next_range < code.size() && code[next_range].start <= at) reach = std::max(reach, code[next_range++].end);
        return at < reach;
    };
    std::string out;
    out.reserve(html.size() + 1024);
    std::size_t pos = 0;
    std::size_t copied = 0;
    std::size_t s = html.find("SCHEDULED:");
    std::size_t d = html.find("DEADLINE:");
    while (true) {
        // A cursor is searched again when it has fallen behind `pos`; one that reached npos stays
        // there, so a missing keyword is not searched for repeatedly.
        if (s != std::string_view::npos && s < pos) s = html.find("SCHEDULED:", pos);
        if (d != std::string_view::npos && d < pos) d = html.find("DEADLINE:", pos);
        if (s == std::string_view::npos && d == std::string_view::npos) break;
        // npos is the largest value, so the comparison also works when one keyword has run out: 40
        // against npos picks SCHEDULED, npos against 12 picks DEADLINE.
        const bool scheduled = s < d;
        const std::size_t at = scheduled ? s : d;
        const std::size_t length = scheduled ? 10 : 9;
        if (!in_code(at)) {
            out += html.substr(copied, at - copied);
            out += "<img src=\"";
            out += scheduled ? clock : check;
            out += "\" width=\"23\" height=\"20\">";
            out += html.substr(at, length);
            copied = at + length;
        }
        // For a keyword inside code `pos` advances but `copied` does not, so its text goes out
        // unchanged with the next slice.
        pos = at + length;
    }
    out += html.substr(copied);
    return out;
}

std::string add_code_line_starts(std::string_view html, const std::vector<std::optional<std::uint64_t>>& starts) {
    bool any = false;
    for (const auto& s : starts) any = any || s.has_value();
    if (!any) return std::string(html);
    std::string out;
    out.reserve(html.size() + 256);
    std::size_t pos = 0;
    std::size_t block = 0;
    while (true) {
        const std::size_t at = html.find("<pre", pos);
        if (at == std::string_view::npos) break;
        const std::size_t gt = html.find('>', at);
        if (gt == std::string_view::npos) break;
        // The closing ">" is held back so that an attribute can still be added inside the tag.
        out += html.substr(pos, gt - pos);
        const std::string_view tag = html.substr(at, gt - at);
        // A <pre> of another form takes no entry, which keeps `block` in step with `starts`.
        const bool counted = tag.find("class=\"example\"") != std::string_view::npos || html.compare(gt + 1, 5, "<code") == 0;
        if (counted) {
            if (block < starts.size() && starts[block]) {
                out += " data-line-start=\"";
                out += std::to_string(*starts[block]);
                out += '"';
            }
            // Blocks without a number count too: with entries {none, 5} the first block is
            // unchanged and the second gets 5.
            ++block;
        }
        out += '>';
        pos = gt + 1;
    }
    out += html.substr(pos);
    return out;
}

}  // namespace preview
