/*
 * Draws a line of text with an optional muted secondary part, highlighted search matches and a
 * masked mode. All of it starts from one joined string: the runs are byte ranges into that string,
 * and the drawn text is either the same string or one bullet per character. Matching is done on a
 * lower-cased copy, with a byte map that leads each hit back to the original characters.
 */
#include "component/label.hpp"

#include "component/theme/theme.hpp"
#include "platform/div.hpp"
#include "platform/unicode.hpp"

namespace component {

namespace {

// The lower-cased text with, for each of its bytes, the original character
// it came from (start and end bytes), so a match maps back whole characters.
struct Lowered {
    // The three members grow in step: from_start and from_end hold one entry per byte of text.
    std::string text;
    std::vector<std::size_t> from_start, from_end;
};

Lowered lower_with_map(const std::string& original) {
    Lowered out;
    out.text.reserve(original.size());
    out.from_start.reserve(original.size());
    out.from_end.reserve(original.size());
    for (std::size_t i = 0; i < original.size();) {
        const unsigned char byte = static_cast<unsigned char>(original[i]);
        if (byte < 0x80) {  // ASCII keeps its length: no case mapping tables needed
            out.text += static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
            out.from_start.push_back(i);
            out.from_end.push_back(i + 1);
            ++i;
            continue;
        }
        // Lower-casing may change the byte length, so every produced byte points at the whole
        // source character. If a 2-byte character at offset 5 became 3 bytes, the map would gain
        // 5, 5, 5 as starts and 7, 7, 7 as ends.
        std::size_t next = platform::unicode::next_char(original, i);
        std::string lower = platform::unicode::to_lower(std::string_view(original).substr(i, next - i));
        out.text += lower;
        out.from_start.insert(out.from_start.end(), lower.size(), i);
        out.from_end.insert(out.from_end.end(), lower.size(), next);
        i = next;
    }
    return out;
}

std::vector<LabelRun> match_runs(const std::string& full, const HighlightsMatch& h) {
    std::vector<LabelRun> runs;
    // An empty query must stop here, because the size minus one taken in add would wrap around.
    if (h.query.empty()) return runs;
    const std::string query = platform::unicode::to_lower(h.query);
    const Lowered lowered = lower_with_map(full);
    auto add = [&](std::size_t at) {
        // The end comes from the match's last byte, not the one after it, which may not exist. In
        // "Hello World" the query "wor" is found at 6, its last byte is 8, and the run is 6 to 9.
        std::size_t last = at + query.size() - 1;
        runs.push_back({lowered.from_start[at], lowered.from_end[last], true});
    };
    if (h.kind == HighlightsMatch::Kind::Prefix) {
        if (lowered.text.compare(0, query.size(), query) == 0) add(0);
        return runs;
    }
    // The search resumes one character after the start of a hit, not after its end, so hits may
    // overlap: "aa" in "aaa" gives 0 to 2 and 1 to 3.
    for (std::size_t at = lowered.text.find(query); at != std::string::npos;
         at = lowered.text.find(query, platform::unicode::next_char(lowered.text, at)))
        add(at);
    return runs;
}

}  // namespace

std::string Label::full_text() const { return secondary_ ? text_ + " " + *secondary_ : text_; }

std::string Label::display_text() const {
    std::string full = full_text();
    if (!masked_) return full;
    std::string bullets;
    for (std::size_t i = 0; i < full.size(); i = platform::unicode::next_char(full, i)) bullets += "•";
    return bullets;
}

std::vector<LabelRun> Label::runs() const {
    std::vector<LabelRun> runs;
    // Byte offsets into the real text would not fit the bullets, which take three bytes each in
    // UTF-8.
    if (masked_) return runs;
    const std::string full = full_text();
    // The muted run includes the joining space: "Open" with "file" gives 4 to 9.
    if (secondary_ && text_.size() < full.size()) runs.push_back({text_.size(), full.size(), false});
    if (highlights_) {
        for (const LabelRun& r : match_runs(full, *highlights_))
            if (r.end > r.start) runs.push_back(r);
    }
    return runs;
}

platform::AnyElement Label::render(platform::Window& window, platform::App& app) && {
    const Theme& theme = Theme::global(app);
    std::vector<platform::TextHighlight> highlights;
    for (const LabelRun& r : runs()) {
        platform::TextStyleRefinement s;
        s.color = r.match ? theme.colors.base_blue : theme.colors.muted_foreground;
        highlights.push_back({r.start, r.end, s});
    }
    platform::Div d = platform::div()
                          .line_height(platform::LineHeight{1.25f * window.rem_size(), false})
                          .text_color(theme.colors.foreground);
    d.style().refine(style_);
    return platform::AnyElement(std::move(d).child(platform::AnyElement(
        platform::text(display_text()).highlights(std::move(highlights)).reuse(std::move(cache_)))));
}

}  // namespace component
