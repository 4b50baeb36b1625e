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

#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "org_render/latex_math.hpp"

namespace preview {

// `base_folder`: the document's folder, against which relative file links and
// images resolve (absent for an untitled document). `color_hex`: six
// lower-case hexadecimal digits, the colour of formulas and planning icons.
// `font_size`: points; it sizes rendered mathematics only.
std::string org_to_html(std::string_view text, const std::optional<std::string>& base_folder,
                        std::string_view color_hex, float font_size);

// The same without typesetting: formulas rendered before (in this run or, on
// disk, an earlier one) show as pictures, the others as their approximation
// and are listed in `pending_formulas`, for the preview to show a note at once
// and fill its formulas in as `render_pending_formulas` makes them. A set
// `cancelled` ends the conversion early (between stages) with `cancelled` true.
struct CachedHtml {
    std::string html;
    std::vector<PendingFormula> pending_formulas;
    bool cancelled = false;
};
// `failed`: keys of formulas that could not be rendered, shown as such.
CachedHtml org_to_html_from_caches(std::string_view text, const std::optional<std::string>& base_folder,
                                   std::string_view color_hex, float font_size,
                                   const std::atomic<bool>* cancelled = nullptr,
                                   const std::unordered_set<std::string>* failed = nullptr);

}  // namespace preview
