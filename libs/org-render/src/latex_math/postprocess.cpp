/*
 * Turns the formulas of a converted note into images or readable fallbacks. Formulas taken out
 * earlier come back through their markers; a second scan then handles delimiters still standing in
 * the HTML text. Both go through one job, which asks the HTML cache first and then either typesets
 * at once or lists the formula as pending and returns a fallback. Pending formulas are typeset
 * later by several threads, whose results reach the next conversion through the shared cache.
 */
#include "org_render/html_helpers.hpp"
#include "org_render/latex_math.hpp"
#include "org_render/prepasses.hpp"
#include "platform/regex.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <unordered_set>

namespace preview {

namespace {

using Kind = org_ops::LatexDelimiter::Kind;

constexpr std::string_view marker_open = "\uFEFFLATEX";
constexpr std::string_view marker_close = "XETAL\uFEFF";

// Matches \tag{...} and \tag*{...}; the group holds the label and ends at the first closing brace.
// Compiled once, on first use.
const platform::regex::Regex& TAG_RE() {
    static const platform::regex::Regex re(R"re(\\tag\*?\{([^}]*)\})re");
    return re;
}

// The result points into the argument's text and must not outlive it.
std::string_view trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// Names are compared whole, so a starred one such as "align*" gets no number.
bool numbered_environment(const org_ops::LatexDelimiter& kind) {
    if (kind.kind != Kind::Environment) return false;
    for (std::string_view name : {"equation", "align", "gather", "multline", "flalign", "alignat"}) {
        if (kind.environment == name) return true;
    }
    return false;
}

// The writer's four character references back to characters: phase-2 text
// comes out of the HTML, and the formula must see what the note says.
std::string decode_writer_text(std::string_view text) {
    if (text.find('&') == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '&') {
            bool replaced = false;
            // Decoded text is not scanned again, so "&amp;lt;" becomes "&lt;" and not "<". An "&"
            // that starts none of the four is copied as it is.
            for (auto [ref, ch] : {std::pair{"&amp;", '&'}, std::pair{"&lt;", '<'}, std::pair{"&gt;", '>'},
                                   std::pair{"&quot;", '"'}}) {
                const std::string_view r(ref);
                if (text.substr(i, r.size()) == r) {
                    out += ch;
                    i += r.size();
                    replaced = true;
                    break;
                }
            }
            if (replaced) continue;
        }
        out += text[i++];
    }
    return out;
}

// The settings shared by all formulas of one run. The renderer and the text behind `color` are
// borrowed and must outlive the job. When `pending` is set, `listed` must be set too, since
// fragment() uses it without a test; `failed` may stay null.
struct Job {
    const latex_render::LatexRenderer& renderer;
    std::uint32_t size;
    std::string_view color;
    // Set: nothing is typeset now; formulas without a picture are listed here.
    std::vector<PendingFormula>* pending = nullptr;
    // Keys of formulas that failed to render earlier in the same piece of work.
    const std::unordered_set<std::string>* failed = nullptr;
    std::unordered_set<std::string>* listed = nullptr;  // keys already in `pending`

    // The HTML of one formula: cached, rendered, or the fallback.
    // `key_text` keys the cache and feeds the fallback; `render_text` is typeset.
    std::string fragment(std::string_view key_text, std::string_view render_text, bool display,
                         const org_ops::LatexDelimiter& kind, const std::optional<std::string>& number) const {
        // The key is built from `key_text`, not from the typeset text, so lookups and inserts must
        // agree on that form, the \tag included.
        std::string key = fragment_cache_key(key_text, display, size, color, number);
        if (auto hit = fragment_html_cache::lookup(key)) return *hit;
        std::optional<latex_render::RenderedLatex> rendered;
        if (!pending) {
            rendered = renderer.render(render_text, display, kind, size, color, number);
        } else if (!(failed && failed->count(key) != 0) &&
                   // A formula the typesetters refused in this process is not typeset again.
                   !renderer.failed_before(render_text, display, size, color, number)) {
            rendered = renderer.cached(render_text, display, size, color, number);
            if (!rendered) {
                // A formula that occurs twice is listed once, though both places show the
                // fallback. The set takes a copy of the key first; the key is moved into the list
                // after that and not used again.
                if (listed->insert(key).second) {
                    pending->push_back(
                        {std::string(key_text), std::string(render_text), display, kind, number, std::move(key)});
                }
                // This fallback is not cached, so a later conversion can pick up the picture once
                // it exists.
                if (!display) return inline_fallback(key_text);
                return "<p>" + inline_fallback(trim(key_text)) + "</p>";
            }
        }
        if (display) {
            if (rendered) {
                std::string html = "<p>" + latex_display_img(*rendered) + "</p>";
                // Only rendered HTML enters the cache. render_pending_formulas relies on this: a
                // key still absent after this call counts as a failure.
                fragment_html_cache::insert(key, html);
                return html;
            }
            return fmt::format("<pre style=\"background:#3d1f1f;color:#ff6b6b;padding:4px 8px\"><code>{}</code></pre>",
                               html_escape(trim(key_text)));
        }
        if (rendered) {
            std::string html = latex_inline_img(*rendered);
            fragment_html_cache::insert(key, html);
            return html;
        }
        return inline_fallback(key_text);
    }

    static std::string inline_fallback(std::string_view latex) {
        return "<i>" + html_escape(latex_to_unicode(latex)) + "</i>";
    }
};

// `fragments` and `placeholders` run in parallel: the number in a marker indexes both.
std::string replace_markers(std::string_view html, const std::vector<std::string>& fragments,
                            const std::vector<LatexPlaceholder>& placeholders) {
    std::string out;
    out.reserve(html.size() + html.size() / 8);
    // Whether the text copied so far leaves a paragraph open: a display
    // formula is a block of its own and may not stand inside one.
    bool in_paragraph = false;
    // The last paragraph tag of a piece decides: "</p><p>text" leaves one open, and a piece with
    // neither tag leaves the state as it was. Text from the HTML must go through here, or the
    // state goes stale; fragments are appended directly and do not change it.
    const auto copy = [&](std::string_view piece) {
        out += piece;
        const std::size_t open = piece.rfind("<p>"), close = piece.rfind("</p>");
        if (open != std::string_view::npos && (close == std::string_view::npos || open > close)) in_paragraph = true;
        else if (close != std::string_view::npos) in_paragraph = false;
    };
    std::size_t pos = 0;
    while (true) {
        const std::size_t start = html.find(marker_open, pos);
        if (start == std::string_view::npos) break;
        std::size_t i = start + marker_open.size();
        std::size_t index = 0;
        bool digits = false;
        while (i < html.size() && html[i] >= '0' && html[i] <= '9' && i - start < 32) {
            index = index * 10 + static_cast<std::size_t>(html[i] - '0');
            digits = true;
            ++i;
        }
        // The index is used only after the range test, and the stored marker must match in full; a
        // number that wrapped around fails that comparison.
        if (!digits || html.substr(i, marker_close.size()) != marker_close || index >= placeholders.size() ||
            html.substr(start, i + marker_close.size() - start) != placeholders[index].marker) {
            copy(html.substr(pos, start + 1 - pos));
            pos = start + 1;
            continue;
        }
        copy(html.substr(pos, start - pos));
        pos = i + marker_close.size();
        // Inline formulas may stand in a paragraph, and a display formula outside one needs no
        // splitting.
        if (!placeholders[index].display || !in_paragraph) {
            out += fragments[index];
            continue;
        }
        // The paragraph closes before the formula and opens again after it;
        // a half left empty is dropped.
        const std::size_t opened = out.rfind("<p>");
        // "<p>a", a display marker and " b</p>" give "<p>a</p>", the formula and "<p> b</p>". With
        // nothing but blanks before the marker, the opening tag is cut off instead of closed.
        if (out.find_first_not_of(" \n", opened + 3) == std::string::npos) out.resize(opened);
        else out += "</p>";
        out += fragments[index];
        std::size_t after = pos;
        while (after < html.size() && (html[after] == ' ' || html[after] == '\n')) ++after;
        // Nothing follows the formula in its paragraph, so the closing tag is consumed along with
        // the blanks; otherwise it would be left without an opening one.
        if (html.substr(after).starts_with("</p>")) {
            pos = after + 4;
            in_paragraph = false;
        } else {
            // `in_paragraph` stays true here. If another display marker follows at once, this new
            // empty paragraph is dropped in turn.
            out += "<p>";
        }
    }
    copy(html.substr(pos));
    return out;
}

// The closing delimiter of a formula left in the HTML: before the next tag,
// since markup never stands inside a formula, so an unmatched delimiter in one
// paragraph cannot pair with one paragraphs later.
std::size_t closing(std::string_view html, std::string_view delimiter, std::size_t from) {
    // In "\(a</p><p>b\)" the "<" comes before the closer, so the result is npos and the opening
    // delimiter stays text.
    const std::size_t close = html.find(delimiter, from);
    if (close == std::string_view::npos) return close;
    const std::size_t tag = html.find('<', from);
    return tag != std::string_view::npos && tag < close ? std::string_view::npos : close;
}

bool is_blank_byte(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The "$" closing the one at `open`, by Org's rule for a single dollar: the
// next "$", where the content neither starts with a blank, "," ";" or "." nor
// ends with a blank, "," or ".", and what follows the closer is the end, a
// blank or punctuation (here also a tag or an entity). So "$5 and $10" holds
// no formula. npos when none closes it.
std::size_t single_dollar_close(std::string_view html, std::size_t open) {
    static constexpr std::string_view may_follow = "-!\"'),.:;?]}<&";
    if (open + 1 >= html.size() || is_blank_byte(html[open + 1]) || std::string_view(",;.").find(html[open + 1]) != std::string_view::npos)
        return std::string_view::npos;
    // Only the next dollar is considered. In "$5 and $10" it follows a blank, so the search fails
    // there instead of trying a later one.
    const std::size_t q = html.find('$', open + 1);
    if (q == std::string_view::npos || q == open + 1) return std::string_view::npos;
    if (is_blank_byte(html[q - 1]) || html[q - 1] == ',' || html[q - 1] == '.') return std::string_view::npos;
    // A letter or digit after the closer rules it out: "$x$2" holds no formula, "$x$." does.
    if (q + 1 < html.size() && !is_blank_byte(html[q + 1]) && may_follow.find(html[q + 1]) == std::string_view::npos)
        return std::string_view::npos;
    return q;
}

// Scans once from left to right and copies what is not a formula. It runs after the markers are
// replaced, so it also passes over the fragments put in for them; their image tags are copied
// whole like any other tag.
std::string render_leftovers(std::string_view html, const Job& job) {
    if (html.find('$') == std::string_view::npos && html.find('\\') == std::string_view::npos) {
        return std::string(html);
    }
    std::vector<PreformattedRange> ranges = find_preformatted_ranges(html);
    // By start, the longest first, so a start finds its whole range.
    std::sort(ranges.begin(), ranges.end(), [](const PreformattedRange& a, const PreformattedRange& b) {
        return a.start != b.start ? a.start < b.start : a.end > b.end;
    });
    std::size_t next_range = 0;
    std::string out;
    out.reserve(html.size());
    const auto display = [&](std::string_view content, Kind kind) {
        // The untrimmed text serves as key and fallback while the trimmed text is typeset.
        // Formulas found here get no number, even in display form.
        const std::string text = decode_writer_text(content);
        out += job.fragment(text, trim(text), true, {kind, {}}, std::nullopt);
    };
    const auto inline_math = [&](std::string_view content, Kind kind) {
        const std::string text = decode_writer_text(content);
        out += job.fragment(text, text, false, {kind, {}}, std::nullopt);
    };
    std::size_t i = 0;
    while (i < html.size()) {
        const char c = html[i];
        if (c == '<') {
            while (next_range < ranges.size() && ranges[next_range].start < i) ++next_range;
            // Skipping the whole range keeps dollars and backslashes in code as written. Ranges
            // nested in it start before the new position and are passed over at the next tag.
            if (next_range < ranges.size() && ranges[next_range].start == i) {
                const std::size_t end = std::min(ranges[next_range].end, html.size());
                out += html.substr(i, end - i);
                i = end;
                continue;
            }
            // A tag's attributes hold no formula, nor does a link's text
            // (its target may well hold dollars).
            const std::size_t gt = html.find('>', i);
            std::size_t end = gt == std::string_view::npos ? html.size() : gt + 1;
            if (html.substr(i, 3) == "<a " || html.substr(i, 3) == "<a>") {
                const std::size_t close = html.find("</a>", end);
                // If the link is not closed, only its opening tag is skipped and the text after it
                // is scanned normally.
                if (close != std::string_view::npos) end = close + 4;
            }
            out += html.substr(i, end - i);
            i = end;
            continue;
        }
        if (c == '\\' && i + 1 < html.size() && (html[i + 1] == '[' || html[i + 1] == '(')) {
            const bool is_display = html[i + 1] == '[';
            const std::size_t close = closing(html, is_display ? "\\]" : "\\)", i + 2);
            // Without a closer the two characters are plain text, and scanning goes on right
            // behind them.
            if (close == std::string_view::npos) {
                out += html.substr(i, 2);
                i += 2;
                continue;
            }
            const std::string_view content = html.substr(i + 2, close - i - 2);
            if (is_display) display(content, Kind::DisplayBracket);
            else inline_math(content, Kind::InlineParen);
            i = close + 2;
            continue;
        }
        if (c == '$' && i + 1 < html.size()) {
            // Tested before the single dollar, which would reject "$$" as an empty formula and
            // leave the pair as text.
            if (html[i + 1] == '$') {
                const std::size_t close = closing(html, "$$", i + 2);
                if (close == std::string_view::npos) {
                    out += "$$";
                    i += 2;
                    continue;
                }
                display(html.substr(i + 2, close - i - 2), Kind::DisplayDollar);
                i = close + 2;
                continue;
            }
            // An escaped dollar opens no formula; its backslash has already been copied.
            if (i > 0 && html[i - 1] == '\\') {
                out += '$';
                ++i;
                continue;
            }
            const std::size_t close = single_dollar_close(html, i);
            if (close != std::string_view::npos) {
                const std::string_view content = html.substr(i + 1, close - i - 1);
                // A formula in single dollars must stay on one line and may not contain a tag.
                if (!content.empty() && content.find('\n') == std::string_view::npos &&
                    content.find('<') == std::string_view::npos) {
                    inline_math(content, Kind::InlineDollar);
                    i = close + 1;
                    continue;
                }
            }
            // Just this dollar is given up, so a later one can still open a formula: in "$5 and
            // $x$" the first stays text and "$x$" is rendered.
            out += '$';
            ++i;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

}  // namespace

std::string latex_marker(std::size_t index) {
    std::string m(marker_open);
    m += std::to_string(index);
    m += marker_close;
    return m;
}

// Splits off the first tag: "x=1\tag{A}" gives "x=1" and "A". Without a tag the formula comes back
// whole with no label.
std::pair<std::string, std::optional<std::string>> extract_tag(std::string_view latex) {
    auto m = TAG_RE().captures(latex);
    if (!m) return {std::string(latex), std::nullopt};
    std::string rest(latex.substr(0, m->start()));
    rest += latex.substr(m->end());
    return {rest, std::string(m->get(1))};
}

namespace {

std::string latex_img(std::string_view css_class, const latex_render::RenderedLatex& rendered, bool with_baseline) {
    std::string attributes;
    // Sizes and the baseline ratio are optional; an attribute is written only when its value is
    // known.
    if (rendered.width) attributes += fmt::format(" width=\"{:.3f}\"", *rendered.width);
    if (rendered.height) attributes += fmt::format(" height=\"{:.3f}\"", *rendered.height);
    if (with_baseline && rendered.baseline_ratio)
        attributes += fmt::format(" data-baseline-ratio=\"{:.9f}\"", *rendered.baseline_ratio);
    return fmt::format("<img class=\"{}\"{} src=\"{}\">", css_class, attributes, html_escape(rendered.path.native()));
}

}  // namespace

std::string latex_inline_img(const latex_render::RenderedLatex& rendered) {
    return latex_img("latex-inline", rendered, true);
}

std::string latex_display_img(const latex_render::RenderedLatex& rendered) {
    return latex_img("latex-display", rendered, false);
}

// With `pending` null, formulas missing from the cache are typeset during this call; otherwise
// they are listed and shown as fallbacks. Either way the markers come first and the leftover
// delimiters second.
std::string postprocess_latex(std::string_view html, const std::vector<LatexPlaceholder>& placeholders,
                              const latex_render::LatexRenderer& renderer, std::string_view color, float font_size,
                              std::vector<PendingFormula>* pending,
                              const std::unordered_set<std::string>* failed) {
    std::unordered_set<std::string> listed;
    if (pending)
        for (const PendingFormula& f : *pending) listed.insert(f.key);
    const Job job{renderer, math_size(font_size), color, pending, failed, &listed};

    // Numbers first, for every placeholder in order, as LaTeX counts them.
    std::vector<std::optional<std::string>> numbers(placeholders.size());
    // Only untagged numbered environments advance the counter: three equations, the second with
    // \tag{A}, get 1, A and 2.
    unsigned counter = 0;
    for (std::size_t i = 0; i < placeholders.size(); ++i) {
        const LatexPlaceholder& p = placeholders[i];
        if (!p.display) continue;
        if (auto tag = extract_tag(p.latex).second) {
            numbers[i] = std::move(tag);
        } else if (numbered_environment(p.kind)) {
            numbers[i] = std::to_string(++counter);
        }
    }

    std::string out(html);
    if (!placeholders.empty()) {
        std::vector<std::string> fragments;
        fragments.reserve(placeholders.size());
        for (std::size_t i = 0; i < placeholders.size(); ++i) {
            const LatexPlaceholder& p = placeholders[i];
            // The label travels separately as the number, so it is taken out of the text to be
            // typeset; the key text keeps it.
            const std::string render_text = p.display ? extract_tag(p.latex).first : p.latex;
            fragments.push_back(job.fragment(p.latex, render_text, p.display, p.kind,
                                             p.display ? numbers[i] : std::nullopt));
        }
        out = replace_markers(out, fragments, placeholders);
    }
    return render_leftovers(out, job);
}

// Returns how many formulas were worked through, failures included, which is fewer than the list
// holds after a cancel or a passed deadline. `color` and `font_size` must be those the list was
// made with: the results are stored under keys built from them, and others would not match the
// listed keys.
std::size_t render_pending_formulas(const std::vector<PendingFormula>& formulas,
                                    const latex_render::LatexRenderer& renderer, std::string_view color,
                                    float font_size, std::chrono::steady_clock::time_point deadline,
                                    std::unordered_set<std::string>& failed, const std::atomic<bool>* cancelled) {
    const Job job{renderer, math_size(font_size), color};
    // Each formula is a typesetter process of its own, mostly waiting: a few
    // side by side fill a long note in a fraction of the time.
    const unsigned workers =
        static_cast<unsigned>(std::clamp<std::size_t>(formulas.size(), 1, std::max(1u, std::thread::hardware_concurrency() / 2)));
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::mutex failed_mutex;
    const auto work = [&] {
        for (;;) {
            // Cancelling takes effect between formulas; one already being typeset is finished
            // first.
            if (cancelled && cancelled->load(std::memory_order_relaxed)) return;
            // The deadline counts only once a formula is done, so even a call that starts late
            // makes some progress.
            if (done.load() > 0 && std::chrono::steady_clock::now() >= deadline) return;
            // The atomic counter hands each index to one thread, so the list needs no lock.
            const std::size_t i = next.fetch_add(1);
            if (i >= formulas.size()) return;
            const PendingFormula& f = formulas[i];
            (void)job.fragment(f.key_text, f.render_text, f.display, f.kind, f.number);
            // fragment() returns a fallback rather than an error, so success is read from the
            // cache. The set belongs to the caller and is shared by the workers, hence the mutex.
            if (!fragment_html_cache::lookup(f.key)) {
                std::lock_guard lock(failed_mutex);
                failed.insert(f.key);
            }
            done.fetch_add(1);
        }
    };
    std::vector<std::thread> helpers;
    // The calling thread works too, so at most three helpers are started.
    for (unsigned k = 1; k < std::min(workers, 4u); ++k) helpers.emplace_back(work);
    work();
    // The helpers use this function's locals by reference and must end before it returns.
    for (std::thread& t : helpers) t.join();
    return done.load();
}

}  // namespace preview
