/*
 * Turns a note into the body of an HTML page that works outside the application. The note first
 * loses its unexported subtrees and has its link targets replaced by anchors; the preview's
 * converter then makes the HTML, a second time if formulas had to be rendered in between. Three
 * passes over that HTML follow: links within the page get ids to point to, links to other notes
 * lead to their exported pages, and cached pictures move into the page. Links and anchors meet
 * because both sides build their names with the same helpers.
 */
#include <filesystem>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <unordered_map>
#include <unordered_set>

#include "org_render/html_export.hpp"
#include "org_render/html_helpers.hpp"
#include "org_render/latex_math.hpp"
#include "org_render/latex_render.hpp"
#include "org_render/prepasses.hpp"
#include "org_render/preview.hpp"
#include "org_syntax/accessors.hpp"
#include "org_syntax/parser.hpp"
#include "platform/fs.hpp"
#include "platform/unicode.hpp"
#include "shared_pictures.hpp"

namespace preview {

namespace {

using org_syntax::Kind;
using org_syntax::NodeId;

bool is_ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// A name's letters and digits, lower case, runs of anything else as one "-".
std::string slug(std::string_view name) {
    // No "-" goes in before the first letter or digit, and a closing one is taken off: "Café au
    // lait!" gives "caf-au-lait". Bytes outside ASCII count as anything else, so a title without
    // ASCII letters or digits gives an empty slug.
    std::string out;
    for (const char c : name) {
        if (is_ascii_alnum(c)) out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        else if (!out.empty() && out.back() != '-') out += '-';
    }
    while (!out.empty() && out.back() == '-') out.pop_back();
    return out;
}

// The anchors and the links to them are both named here, so they meet when their slugs agree. A
// slug holds nothing that needs escaping in an attribute.
std::string target_id(std::string_view name) { return "target-" + slug(name); }

// A title as a link names it: statistics cookies ("[1/3]", "[50%]") out,
// blanks run together.
std::string link_title(std::string_view title) {
    // Headings and links both pass through here before they are compared. "Plan [1/3]  now" gives
    // "Plan now", while "[]", a bracket with other text or one left open stays.
    std::string out;
    for (std::size_t i = 0; i < title.size(); ++i) {
        if (title[i] == '[') {
            const std::size_t close = title.find(']', i);
            if (close != std::string_view::npos) {
                const std::string_view inner = title.substr(i + 1, close - i - 1);
                const bool cookie = !inner.empty() && std::all_of(inner.begin(), inner.end(), [](char c) {
                    return (c >= '0' && c <= '9') || c == '/' || c == '%';
                });
                if (cookie) {
                    i = close;
                    continue;
                }
            }
        }
        const char c = title[i];
        if (c == ' ' || c == '\t') {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    return std::string(platform::unicode::trim(out));
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percent_decoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape that is cut short or not hexadecimal stays as written. One round is undone, so
        // "%2520" gives "%20".
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hex_digit(text[i + 1]);
            const int low = hex_digit(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string html_unescaped(std::string_view text) {
    std::string out(text);
    // The ampersand comes last: "&amp;lt;" must give "&lt;", and were it first, the step for "<"
    // would decode that result once more.
    for (const auto& [from, to] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}}) {
        std::string next;
        std::size_t at = 0;
        for (std::size_t found; (found = out.find(from, at)) != std::string::npos; at = found + std::string_view(from).size())
            next.append(out, at, found - at) += to;
        next.append(out, at);
        out = std::move(next);
    }
    return out;
}

// The headlines of the text in order: the id each gets and the names links reach it by.
struct Headings {
    std::vector<std::string> ids;                          // by headline, in order
    std::unordered_map<std::string, std::string> by_title;  // link title -> id (the first heading of it)
    std::unordered_map<std::string, std::string> by_custom_id;
};

Headings collect_headings(std::string_view text) {
    const org_syntax::Tree tree = org_syntax::parse(text);
    Headings h;
    std::unordered_set<std::string> used;
    for (NodeId n = 0; n < tree.size(); ++n) {
        if (tree.kind(n) != Kind::headline) continue;
        const NodeId title_node = org_syntax::headline_title(tree, n);
        const std::string title = title_node == org_syntax::no_node ? std::string() : link_title(tree.source(title_node));
        std::optional<std::string> custom_id;
        const NodeId section = org_syntax::headline_section(tree, n);
        if (section != org_syntax::no_node) {
            // The section also holds the headings below this one, so the search ends at the first
            // of them; otherwise a child's CUSTOM_ID could go to its parent.
            for (NodeId p = section; p < tree.node(section).subtree_end; ++p) {
                if (tree.kind(p) == Kind::headline) break;
                if (tree.kind(p) == Kind::node_property &&
                    platform::unicode::ascii_iequals(org_syntax::property_name(tree, p), "CUSTOM_ID")) {
                    custom_id = std::string(platform::unicode::trim(org_syntax::property_value(tree, p)));
                    break;
                }
            }
        }
        std::string id = custom_id && !custom_id->empty() ? *custom_id : "sec-" + slug(title);
        if (id == "sec-") id = "sec";
        // The insertion fails while the id is taken, so a second "Intro" gets "sec-intro-2" and a
        // third "sec-intro-3".
        for (int k = 2; !used.insert(id).second; ++k) id = fmt::format("{}-{}", custom_id ? *custom_id : "sec-" + slug(title), k);
        // emplace keeps an existing entry, so a link to a repeated title or CUSTOM_ID leads to the
        // first heading that has it.
        if (!title.empty()) h.by_title.emplace(title, id);
        if (custom_id) h.by_custom_id.emplace(*custom_id, id);
        h.ids.push_back(std::move(id));
    }
    return h;
}

// "<h1>" … "<h6>" as the writer opens a headline.
bool is_heading_open(std::string_view html, std::size_t at) {
    // Tags with attributes do not match. The count of headings and the later handing out of ids
    // both ask here, which keeps them in step. The position must not lie beyond the end, or the
    // unsigned difference wraps.
    return html.size() - at >= 4 && html[at] == '<' && html[at + 1] == 'h' && html[at + 2] >= '1' && html[at + 2] <= '6' &&
           html[at + 3] == '>';
}

std::size_t count_heading_opens(std::string_view html) {
    std::size_t n = 0;
    for (std::size_t at = html.find("<h"); at != std::string_view::npos; at = html.find("<h", at + 1))
        n += is_heading_open(html, at) ? 1 : 0;
    return n;
}

// The data URL of an SVG file: every byte that could end the attribute or is not plain ASCII escaped.
std::string svg_data_url(std::string_view svg) {
    std::string out = "data:image/svg+xml,";
    for (const char c : svg) {
        // Without the cast a byte of 0x80 or more could be negative and would not print as two
        // hexadecimal digits. "#" and "%" come out as %23 and %25, since in a URL one starts a
        // fragment and the other an escape.
        const auto u = static_cast<unsigned char>(c);
        if (is_ascii_alnum(c) || (u >= 0x20 && u < 0x7f && std::string_view(" -_.~:/=;,()!*'@$+?").find(c) != std::string_view::npos))
            out += c;
        else
            out += fmt::format("%{:02X}", u);
    }
    return out;
}

bool inside(std::string_view path, const std::vector<std::string>& folders) {
    return std::any_of(folders.begin(), folders.end(), [&](const std::string& folder) {
        if (folder.empty()) return false;
        // The closing slash keeps "/cache-old/a.svg" out of "/cache". The test compares text and
        // asks no disk, so a path with "/../" is refused even if it would lead back inside.
        const std::string prefix = folder.back() == '/' ? folder : folder + "/";
        return path.starts_with(prefix) && path.find("/../") == std::string_view::npos;
    });
}

}  // namespace

std::string anchor_targets(std::string_view text) {
    const org_syntax::Tree tree = org_syntax::parse(text);
    std::string out;
    std::size_t pos = 0;
    for (NodeId n = 0; n < tree.size(); ++n) {
        if (tree.kind(n) != Kind::target) continue;
        const org_syntax::Node& node = tree.node(n);
        if (node.start < pos) continue;
        out.append(text.substr(pos, node.start - pos));
        // An export snippet reaches the HTML as raw markup: "<<My spot>>" becomes an empty anchor
        // with the id "target-my-spot".
        out += fmt::format("@@html:<a id=\"{}\"></a>@@", target_id(org_syntax::target_value(tree, n)));
        pos = node.end;
    }
    out.append(text.substr(pos));
    return out;
}

// The Org text must be the one the HTML was made from, since headings are paired with their ids by
// position alone. Headings, targets and footnote numbers are gathered first; a last scan copies
// the page and rewrites links as it goes.
std::string link_within_page(std::string_view html, std::string_view text) {
    const Headings headings = collect_headings(text);
    // The writer's headings in order are the text's headlines; raw HTML of the
    // note's own that opens headings would shift them, so then none gets an id.
    const bool ids = count_heading_opens(html) == headings.ids.size();
    std::unordered_set<std::string> targets;
    for (std::size_t at = html.find("<a id=\"target-"); at != std::string_view::npos; at = html.find("<a id=\"target-", at + 1)) {
        const std::size_t end = html.find('"', at + 7);
        if (end != std::string_view::npos) targets.insert(std::string(html.substr(at + 7, end - at - 7)));
    }
    // A name with "#" is looked up among the CUSTOM_IDs, one with "*" among the titles; a bare
    // name tries the targets first, then the titles. A heading counts as found only if this page's
    // headings get ids, as the link would lead nowhere otherwise.
    const auto resolve = [&](std::string_view link) -> std::optional<std::string> {
        const std::string name = html_unescaped(percent_decoded(link));
        if (name.starts_with('#')) {
            const auto found = headings.by_custom_id.find(name.substr(1));
            if (found != headings.by_custom_id.end() && ids) return found->second;
            return std::nullopt;
        }
        if (name.starts_with('*')) {
            const auto found = headings.by_title.find(link_title(name.substr(1)));
            if (found != headings.by_title.end() && ids) return found->second;
            return std::nullopt;
        }
        if (targets.contains(target_id(name))) return target_id(name);
        const auto found = headings.by_title.find(link_title(name));
        if (found != headings.by_title.end() && ids) return found->second;
        return std::nullopt;
    };

    // Footnote anchors carry the note's number ("fn-2", "fnref-2") while the
    // preview's links name its key ("def/two"): the first reference of each
    // key tells its number.
    std::unordered_map<std::string, std::string> footnote_numbers;
    static constexpr std::string_view reference = "<a href=\"org-fnote://def/";
    for (std::size_t at = html.find(reference); at != std::string_view::npos; at = html.find(reference, at + 1)) {
        const std::size_t key_end = html.find('"', at + reference.size());
        if (key_end == std::string_view::npos) break;
        static constexpr std::string_view id = " id=\"fnref-";
        // The id must follow the link directly to tell a number: key "two" with the id "fnref-2"
        // gives "2".
        if (html.substr(key_end + 1, id.size()) != id) continue;
        const std::size_t number = key_end + 1 + id.size();
        std::size_t number_end = number;
        while (number_end < html.size() && html[number_end] >= '0' && html[number_end] <= '9') ++number_end;
        if (number_end == number) continue;
        footnote_numbers.emplace(std::string(html.substr(at + reference.size(), key_end - at - reference.size())),
                                 std::string(html.substr(number, number_end - number)));
    }

    std::string out;
    out.reserve(html.size() + headings.ids.size() * 24);
    std::size_t heading = 0;
    std::size_t pos = 0;
    while (pos < html.size()) {
        const std::size_t lt = html.find('<', pos);
        // This and the breaks below leave pos at the first character not yet copied, so the rest
        // is taken over unchanged after the loop.
        if (lt == std::string_view::npos) break;
        out.append(html.substr(pos, lt - pos));
        pos = lt;
        if (ids && is_heading_open(html, lt)) {
            out.append(html.substr(lt, 3));
            // The index cannot run past the ids: an opening that matches here was also counted
            // above, and ids are given only when that count equals their number.
            out += fmt::format(" id=\"{}\">", html_escape(headings.ids[heading++]));
            pos = lt + 4;
            continue;
        }
        static constexpr std::string_view fnote = "<a href=\"org-fnote://";
        static constexpr std::string_view internal = "<a href=\"org-internal://";
        if (html.substr(lt).starts_with(fnote)) {
            const std::size_t at = lt + fnote.size();
            const std::size_t quote = html.find('"', at);
            if (quote == std::string_view::npos) break;
            const std::string_view where = html.substr(at, quote - at);  // "def/1" or "ref/1"
            const bool def = where.starts_with("def/");
            // Both prefixes are 4 characters long, and the minimum keeps substr from throwing on a
            // shorter value. With number 2 for key "two", "def/two" becomes "#fn-2"; a key without
            // a number is used itself.
            const std::string key(where.substr(std::min<std::size_t>(4, where.size())));
            const auto number = footnote_numbers.find(key);
            out += fmt::format("<a href=\"#{}{}\"", def ? "fn-" : "fnref-",
                               number != footnote_numbers.end() ? number->second : key);
            pos = quote + 1;
            continue;
        }
        if (html.substr(lt).starts_with(internal)) {
            const std::size_t at = lt + internal.size();
            const std::size_t quote = html.find('"', at);
            if (quote == std::string_view::npos) break;
            if (const auto id = resolve(html.substr(at, quote - at))) {
                // A CUSTOM_ID is free text of the note, so it is escaped here just as in the
                // heading's id.
                out += fmt::format("<a href=\"#{}\"", html_escape(*id));
            } else {
                out += "<a";  // an anchor without a target: its text stays, not a link
                // A heading search shown as its own text shows the heading's name, not its "*".
                if (html.substr(at).starts_with("*") && html.substr(quote + 1).starts_with(">*")) {
                    out += '>';
                    pos = quote + 3;
                    continue;
                }
            }
            pos = quote + 1;
            continue;
        }
        out += '<';
        pos = lt + 1;
    }
    if (pos < html.size()) out.append(html.substr(pos));
    return out;
}

std::string embed_cached_pictures(std::string_view html, const std::vector<std::string>& cache_folders) {
    static constexpr std::string_view src = " src=\"";
    struct Place {
        std::size_t tag, value, quote, tag_end;
        std::string path;
    };
    // Places are gathered before anything is written, because the first use of a picture must
    // already know whether more follow. The offsets point into the input, which does not change.
    std::vector<Place> places;
    std::unordered_map<std::string, std::size_t> uses;
    for (std::size_t at = html.find("<img"); at != std::string_view::npos; at = html.find("<img", at + 1)) {
        const std::size_t tag_end = html.find('>', at);
        const std::size_t s = html.find(src, at);
        if (tag_end == std::string_view::npos || s == std::string_view::npos || s > tag_end) continue;
        const std::size_t value = s + src.size();
        const std::size_t quote = html.find('"', value);
        if (quote == std::string_view::npos) break;
        std::string path = html_unescaped(html.substr(value, quote - value));
        if (path.starts_with("file://")) path.erase(0, 7);
        // A picture outside the given folders keeps its src as it is.
        if (!inside(path, cache_folders)) continue;
        ++uses[path];
        places.push_back({at, value, quote, tag_end, std::move(path)});
    }
    // Each picture is read and encoded once; one shown more than once is put
    // into the page once and shown by reference.
    struct Picture {
        std::optional<std::string> data_url;
        std::optional<shared_pictures::SharedPicture> shared;
        std::string id;
        bool in_page = false;
    };
    std::unordered_map<std::string, Picture> pictures;
    std::string symbols;
    std::string out;
    out.reserve(html.size());
    std::size_t pos = 0;
    for (const Place& place : places) {
        // The entry is made even when the file cannot be read. It then has no data URL, so later
        // places of the same path skip the disk and keep their src.
        auto [found, fresh] = pictures.try_emplace(place.path);
        Picture& picture = found->second;
        if (fresh) {
            const auto svg = platform::fs::read_to_string(place.path);
            if (!svg) continue;
            picture.data_url = svg_data_url(*svg);
            if (uses[place.path] > 1) {
                // The size already counts this entry, so no two pictures get the same number.
                picture.id = fmt::format("qv-picture-{}", pictures.size());
                picture.shared = shared_pictures::shared_picture(*svg, picture.id);
            }
        }
        if (!picture.data_url) continue;
        if (picture.shared) {
            const std::string_view attributes = html.substr(place.tag + 4, place.tag_end - place.tag - 4);
            // When these attributes give no reference, the place falls through and gets the data
            // URL instead.
            if (auto use = shared_pictures::picture_use(attributes, *picture.shared, picture.id)) {
                // The symbol goes in with the first reference, so a picture that never gets one
                // adds none.
                if (!std::exchange(picture.in_page, true)) symbols += picture.shared->symbol;
                out.append(html.substr(pos, place.tag - pos)) += *use;
                pos = place.tag_end + 1;
                continue;
            }
        }
        // Just the value between the quotes is replaced here, and the tag's other attributes stay;
        // a reference replaces the whole tag.
        out.append(html.substr(pos, place.value - pos)) += *picture.data_url;
        pos = place.quote;
    }
    out.append(html.substr(pos));
    return symbols.empty() ? out : shared_pictures::symbol_holder(symbols) + out;
}

std::vector<std::string> picture_cache_folders() {
    std::vector<std::string> folders{platform::fs::lossy(latex_render::RENDERER().cache_dir())};
    if (const auto cache = platform::fs::cache_dir()) folders.push_back(platform::fs::lossy(*cache));
    return folders;
}

std::string link_other_notes(std::string_view html) {
    static constexpr std::string_view href = "href=\"file://";
    std::string out;
    out.reserve(html.size());
    std::size_t pos = 0;
    for (std::size_t at = html.find(href); at != std::string_view::npos; at = html.find(href, pos)) {
        const std::size_t value = at + href.size();
        const std::size_t quote = html.find('"', value);
        if (quote == std::string_view::npos) break;
        out.append(html.substr(pos, value - pos));
        pos = quote;
        const std::string target = html_unescaped(html.substr(value, quote - value));
        const std::size_t search_at = target.find("::");
        const std::string file = target.substr(0, search_at);
        const bool note = file.size() > 4 && platform::unicode::ascii_iequals(std::string_view(file).substr(file.size() - 4), ".org");
        if (!note) {
            out.append(html.substr(value, quote - value));
            continue;
        }
        const std::string search = search_at == std::string::npos ? "" : target.substr(search_at + 2);
        std::string page = file.substr(0, file.size() - 4) + ".html";
        std::error_code ec;
        // The file on disk has the decoded name, while the link keeps its escapes. With an error
        // code the test does not throw, and a failure counts as no page.
        if (!std::filesystem::is_regular_file(percent_decoded(page), ec)) {
            // No page beside it: the note itself, which a browser opens as text.
            out += html_escape(file);
            continue;
        }
        // These are the steps that make a heading's id from its title, so "b.org::*My Plan" leads
        // to "b.html#sec-my-plan". A search with neither "*" nor "#" is dropped, and the link
        // opens the page itself.
        if (search.starts_with('*')) page += "#sec-" + slug(link_title(percent_decoded(search.substr(1))));
        else if (search.starts_with('#')) page += search;
        out += html_escape(page);
    }
    out.append(html.substr(pos));
    return out;
}

std::string html_export_body(std::string_view text, const std::optional<std::string>& base_folder,
                             std::string_view color_hex, float font_size,
                             const std::vector<std::string>& cache_folders) {
    // One text serves both conversions and the linking of the page; with the full note, the
    // removed headings would upset the pairing by position.
    const std::string exported = anchor_targets(remove_unexported_subtrees(text));
    // The formulas not in the caches are typeset side by side first (one at a
    // time, a long note's hundreds took most of a minute), then the page is
    // written from the caches.
    CachedHtml page = org_to_html_from_caches(exported, base_folder, color_hex, font_size);
    // The first conversion also lists what must be rendered; with nothing pending it is already
    // the result.
    if (!page.pending_formulas.empty()) {
        std::unordered_set<std::string> failed;
        // The largest time point sets no deadline. Keys that end up in the failed set make the
        // second conversion show those formulas as failed.
        render_pending_formulas(page.pending_formulas, latex_render::RENDERER(), color_hex, font_size,
                                std::chrono::steady_clock::time_point::max(), failed);
        page = org_to_html_from_caches(exported, base_folder, color_hex, font_size, nullptr, &failed);
    }
    // The pictures go in last, so the link passes do not scan their data or take a picture's own
    // markup for links of the page.
    return embed_cached_pictures(link_other_notes(link_within_page(page.html, exported)), cache_folders);
}

}  // namespace preview
