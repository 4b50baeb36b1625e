#pragma once
// Small operations of the preview's HTML passes: Unicode sub- and superscripts,
// image links, file addresses, the planning icons, paragraph breaks, escaping
// and tag pills.
//
// All are pure functions and safe on any thread, except:
// - `resolve_file_path` reads the home folder and may ask for a canonical path;
// - `planning_icon_path` writes icon files into the per-user cache folder
//   ("$XDG_CACHE_HOME/quorvel/icons", "~/.cache/quorvel/icons" by default,
//   created 0700). A file is written once, through a temporary file and a
//   rename, so a conversion running at the same time never reads half of it;
//   files are reused and never deleted.

#include <optional>
#include <string>
#include <string_view>

#include "org_core/tags.hpp"

namespace preview {

// The Unicode superscript / subscript form of a character, 0 when it has none
// (46 superscripts: digits, + - = ( ), lower-case letters but q, α β γ δ φ χ;
// 27 subscripts: digits, + - = ( ), a e h k l m n o p s t x).
char32_t superscript_of(char32_t c);
char32_t subscript_of(char32_t c);
bool is_superscriptable(char32_t c);
bool is_subscriptable(char32_t c);

// Appends the content of a <sup> (superscript) or <sub> element: every
// character in its Unicode form when all have one; when only a leading run
// has one and an ASCII capital follows it, that run converted and the rest as
// it is; otherwise the content unchanged. Never the element's tags.
void emit_sub_sup(std::string_view content, bool superscript, std::string& out);

// Whether a link target names an image file by its extension (png, jpg, jpeg,
// gif, svg, webp, bmp, tif, tiff; any letter case), after a "file://", "file:"
// or "attachment:" prefix is dropped.
bool is_image_href(std::string_view href);

// A file link's address: "file://" and the absolute path ("~" expanded, a
// relative path joined to the document folder and made canonical when it
// can be). A relative path without a document folder comes back as given.
std::string resolve_file_path(std::string_view path, const std::optional<std::string>& folder);

// The path of the icon file "{name}-{colour}.svg" in the icon cache folder,
// written from `svg_template` with every "{color}" replaced by the colour when
// it is missing. Write failures are ignored (the path is still returned). A
// name or colour holding anything but ASCII letters, digits and "-" could
// name another file, so nothing is written and the result is empty.
std::string planning_icon_path(std::string_view name, std::string_view svg_template, std::string_view color);

// "&" "<" ">" and the double quote as character references (not the apostrophe).
std::string html_escape(std::string_view text);

// « <span class="org-tag" style="background-color: B;color: C;">Label</span>»:
// the label is the tag with its first character upper-cased (full mapping),
// the colours come from the face or the defaults; colours and label are escaped.
std::string render_tag_pill(std::string_view tag, const tags::TagFace* face);

}  // namespace preview
