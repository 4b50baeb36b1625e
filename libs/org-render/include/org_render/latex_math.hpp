#pragma once
// LaTeX fragments in the preview: the conversion cuts each fragment out of the
// Org text before the parser runs, leaves a unique marker in its place, and
// `postprocess_latex` puts the mathematics back into the HTML as images:
//  1. each placeholder's marker becomes its formula's HTML, display equations
//     numbered as LaTeX numbers them (environments of the numbered kinds count
//     up, a \tag names its own number);
//  2. mathematics still standing in TeX delimiters ("$…$", "$$…$$", "\(…\)",
//     "\[…\]") outside preformatted elements is rendered too. That text comes
//     from the HTML writer, so its four character references are decoded first.
// A formula that cannot be rendered shows its escaped source in a red block
// (display) or an escaped Unicode approximation in italics (inline); that
// fallback is never cached, and a formula the renderer failed on shows it
// without being typeset again. Finished HTML is cached for the process's life
// (`fragment_html_cache`, bounded), keyed by everything that changes the picture.
//
// Safe on any thread; the cache lock is never held while a formula renders.

#include <atomic>
#include <chrono>
#include <deque>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "org_core/org_ops/inline_markup.hpp"
#include "org_render/latex_render.hpp"

namespace preview {

struct LatexPlaceholder {
    std::string marker;               // U+FEFF "LATEX" index "XETAL" U+FEFF
    std::string latex;                // the source between the delimiters
    org_ops::LatexDelimiter kind;     // delimiter form, or environment with its name
    bool display = false;
    bool operator==(const LatexPlaceholder&) const = default;
};

// The marker of the fragment with this index.
std::string latex_marker(std::size_t index);

// A formula a conversion from the caches found no picture for yet: what the
// renderer is to be asked for (`key_text` keys the finished-HTML cache).
struct PendingFormula {
    std::string key_text;
    std::string render_text;
    bool display = false;
    org_ops::LatexDelimiter kind;
    std::optional<std::string> number;
    std::string key;  // its finished-HTML cache key
};

// The HTML with every placeholder's marker replaced by its mathematics, then
// the leftover delimited mathematics rendered. A marker that is not in the
// HTML changes nothing. `color` is six hex digits, `font_size` in points.
//
// With `pending` given nothing is typeset: a formula whose picture is neither
// in the finished-HTML cache nor in the renderer's files shows its Unicode
// approximation in italics (a paragraph of its own for display mathematics)
// and is appended to `pending`, once per picture; one whose key is in
// `failed`, or that the renderer failed on before, shows the fallback of a
// formula that could not be rendered.
std::string postprocess_latex(std::string_view html, const std::vector<LatexPlaceholder>& placeholders,
                              const latex_render::LatexRenderer& renderer, std::string_view color, float font_size,
                              std::vector<PendingFormula>* pending = nullptr,
                              const std::unordered_set<std::string>* failed = nullptr);

// Renders pending formulas in order into the caches, until all are done, the
// time is up (at least one is done) or `cancelled` is set; the keys of those
// that could not be rendered go into `failed`. Returns how many it went through.
std::size_t render_pending_formulas(const std::vector<PendingFormula>& formulas,
                                    const latex_render::LatexRenderer& renderer, std::string_view color,
                                    float font_size, std::chrono::steady_clock::time_point deadline,
                                    std::unordered_set<std::string>& failed,
                                    const std::atomic<bool>* cancelled = nullptr);

// The font size rounded (halves away from zero, negatives 0) and clamped to 8..36.
std::uint32_t math_size(float font_size);

// SipHash-1-3 of text, display, size, colour and number (format tag
// "typst-v1"), 16 hexadecimal digits.
std::string fragment_cache_key(std::string_view latex, bool display, std::uint32_t math_size,
                               std::string_view color, const std::optional<std::string>& equation_number);

namespace fragment_html_cache {
struct Cache {
    // Past this many formulas the ones put in first are let go.
    static constexpr std::size_t max_entries = 20'000;
    std::mutex mutex;
    std::unordered_map<std::string, std::string> html;  // key → finished HTML
    std::deque<std::string> order;                      // the keys, oldest first
};
// The process's cache, made on first use.
Cache& CACHE();
std::optional<std::string> lookup(const std::string& key);
void insert(const std::string& key, std::string html);
}  // namespace fragment_html_cache

// The LaTeX without its first \tag{…} or \tag*{…}, and the tag's text.
std::pair<std::string, std::optional<std::string>> extract_tag(std::string_view latex);

// «<img class="latex-inline" width="…" height="…" data-baseline-ratio="…" src="…">»
// with the known measurements; the path is HTML-escaped.
std::string latex_inline_img(const latex_render::RenderedLatex& rendered);
// «<img class="latex-display" width="…" height="…" src="…">»: a display
// formula is drawn at the size it was set at.
std::string latex_display_img(const latex_render::RenderedLatex& rendered);

// A readable approximation of inline math: scripts as Unicode sub- and
// superscripts where every character has one, \frac as "a⁄b", \sqrt as "√",
// entity names as their characters, \text and \mathrm contents as they are,
// other commands kept; braces dropped, blanks collapsed.
std::string latex_to_unicode(std::string_view latex);

// The argument readers of `latex_to_unicode`, over the text's characters:
// a braced group (nested braces kept; runs to the end when unclosed) and a
// script argument (a group or one character). Each returns the text and the
// index just after it.
std::pair<std::u32string, std::size_t> extract_brace_group(const std::u32string& chars, std::size_t index);
std::pair<std::u32string, std::size_t> extract_sub_sup_arg(const std::u32string& chars, std::size_t index);

}  // namespace preview
