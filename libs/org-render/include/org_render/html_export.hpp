#pragma once
// The body of the HTML export: the preview's HTML made to stand on its own as
// a page that is read anywhere, without the program.
//
// - What the note marks as not for export (a COMMENT heading, a "noexport"
//   subtree) is left out; the preview shows it.
// - Footnote links point to the footnote's anchors on the page ("#fn-1",
//   "#fnref-1"), and internal links to the heading ("[[*Title]]", the title
//   without its keyword, cookies and tags), the custom ID ("[[#id]]") or the
//   target ("[[name]]" to "<<name>>", else a heading of that title). Headings
//   get ids for them: their CUSTOM_ID, else "sec-" and the title's letters and
//   digits. An internal link to nothing on the page keeps its text, unlinked.
// - Pictures of the program's caches (rendered formulas, planning icons) are
//   put into the page, so it names no path of the cache: a picture shown once
//   as its <img>'s data URL, one shown more often once in the page, each
//   place showing it by reference (an inline <svg> with a <use>), unless it
//   holds more than plain drawing.
//
// Reads the cached pictures; else a pure function. Any thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace preview {

// The page's body for `text` (`base_folder`, `color_hex` and `font_size` as
// for `org_to_html`). `cache_folders`: the folders whose pictures go into the
// page (the formula and icon caches).
std::string html_export_body(std::string_view text, const std::optional<std::string>& base_folder,
                             std::string_view color_hex, float font_size,
                             const std::vector<std::string>& cache_folders);

// The folders of the formula cache and of the icon cache.
std::vector<std::string> picture_cache_folders();

// The parts on their own, for the tests.
// Every "<<name>>" target becomes an empty anchor the HTML keeps.
std::string anchor_targets(std::string_view text);
// The links and headings of converted HTML as described above.
std::string link_within_page(std::string_view html, std::string_view text);
// Links to another note ("file:x.org::*Heading") lead to its page exported
// beside it ("x.html#sec-heading") when that page exists, else to the note
// itself (a browser opens no "::" search).
std::string link_other_notes(std::string_view html);
// Every <img> whose file lies in one of the folders put into the page as above.
std::string embed_cached_pictures(std::string_view html, const std::vector<std::string>& cache_folders);

}  // namespace preview
