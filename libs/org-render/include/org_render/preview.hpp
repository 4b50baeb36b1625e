#pragma once
// Org text to the preview's HTML: the fragment the live preview shows and the
// HTML export writes inside its page.
//
// Three stages in one call: a fixed chain of rewrites of the Org text (which
// also collect side tables: table alignments, footnotes, LaTeX fragments,
// heading tags, code line numbers), the Org syntax parser's HTML writer, and a
// fixed chain of rewrites of that HTML (footnotes, mathematics, alignments,
// images, link targets, tag pills, planning icons, line numbers, the wrapper).
//
// Guarantees: never fails; any text gives HTML; an empty text gives an empty
// result. The result depends only on the arguments and on which image files
// exist; the icon files it writes are a cache. Every pass is linear in the
// size of its input, so a conversion after every edit stays cheap.
// Threads: holds no UI types and no shared mutable state but self-guarding
// caches; call it from any thread, several at once.

#include <optional>
#include <string>
#include <string_view>

namespace preview {

// `base_folder`: the document's folder, against which relative file links and
// images resolve (absent for an untitled document). `color_hex`: six
// lower-case hexadecimal digits, the colour of formulas and planning icons.
// `font_size`: points; it sizes rendered mathematics only.
std::string org_to_html(std::string_view text, const std::optional<std::string>& base_folder,
                        std::string_view color_hex, float font_size);

}  // namespace preview
