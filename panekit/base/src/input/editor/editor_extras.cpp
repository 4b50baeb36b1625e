/*
 * Keeps byte ranges in step with edits and turns language server answers into data ready for
 * painting. Tokens and colours are held as line and character positions sorted by start, and
 * become byte offsets against a given text when styles or swatches are requested. The lookup of
 * visible tokens depends on that sorting, since it is a binary search. Decorations hold byte
 * ranges instead and have to be adjusted after an edit.
 */
#include "base/input/editor/editor_extras.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace input {

// Maps r across an edit that puts n bytes in place of replaced. With r 6..12, replaced 4..8 and n
// = 3, the start lies inside the replaced part and goes to 4, while the end shifts by 3 - 4 to 11.
std::optional<ByteRange> detail::adjust_annotation_range_across(ByteRange r, ByteRange replaced, std::size_t n) {
    const std::size_t a = replaced.start, b = std::max(replaced.start, replaced.end);
    constexpr std::size_t top = std::numeric_limits<std::size_t>::max();
    // Shifts by n - (b - a), saturating at 0 and at the largest offset.
    auto shift = [&](std::size_t p) -> std::size_t {
        std::size_t removed = b - a;
        if (n >= removed) {
            std::size_t grow = n - removed;
            return p > top - grow ? top : p + grow;
        }
        std::size_t shrink = removed - n;
        return p < shrink ? 0 : p - shrink;
    };
    std::size_t s = r.start, e = r.end;
    if (a < b) {
        s = s <= a ? s : (s < b ? a : shift(s));
        // An end inside the replaced part moves behind the new text, so a range that overlaps the
        // edit covers what was inserted.
        e = e <= a ? e : (e < b ? a + n : shift(e));
    } else {
        // For a pure insertion the two edges differ: a start at the insertion point moves, an end
        // there stays. Text inserted at either edge of 4..8 thus remains outside it, while two
        // bytes inserted at 6 give 4..10.
        s = s < a ? s : (s > top - n ? top : s + n);
        e = e <= a ? e : (e > top - n ? top : e + n);
    }
    // Reached for instance when the whole range was deleted with n = 0; both ends then meet at a.
    if (s >= e) return std::nullopt;
    return ByteRange{s, e};
}

void DecorationCollections::adjust(ByteRange replaced, std::size_t new_len) {
    for (auto& layer : layers) {
        std::vector<Decoration> kept;
        kept.reserve(layer.size());
        for (const auto& d : layer) {
            // A decoration whose range collapsed is dropped; the others keep their order and
            // style.
            if (auto r = adjust_annotation_range(d.range, replaced, new_len)) kept.push_back({*r, d.style});
        }
        layer = std::move(kept);
    }
}

namespace {
bool position_less(const Position& a, const Position& b) {
    return a.line != b.line ? a.line < b.line : a.character < b.character;
}
}  // namespace

std::vector<SemanticToken> decode_semantic_tokens(const lsp::SemanticTokens& tokens,
                                                  const lsp::SemanticTokensLegend& legend) {
    std::vector<SemanticToken> out;
    out.reserve(tokens.data.size() / 5);
    std::uint32_t line = 0, column = 0;
    for (std::size_t i = 0; i + 5 <= tokens.data.size(); i += 5) {
        std::uint32_t line_delta = tokens.data[i], start_delta = tokens.data[i + 1], length = tokens.data[i + 2],
                      type = tokens.data[i + 3];
        if (line_delta != 0) {
            line += line_delta;
            column = start_delta;
        } else {
            column += start_delta;
        }
        // Skipped after the position has advanced, because the next token is relative to this one
        // even if its type is not in the legend.
        if (type >= legend.token_types.size()) continue;
        out.push_back({lsp::Range{{line, column}, {line, column + length}}, legend.token_types[type]});
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const SemanticToken& a, const SemanticToken& b) { return position_less(a.range.start, b.range.start); });
    return out;
}

platform::Hsla lsp_color_to_hsla(const lsp::Color& c) {
    // Non-finite channels become 0 here because std::clamp would let a NaN through.
    auto unit = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; };
    float r = unit(c.red), g = unit(c.green), b = unit(c.blue);
    float hi = std::max({r, g, b}), lo = std::min({r, g, b});
    float l = (hi + lo) / 2;
    float h = 0, s = 0;
    float d = hi - lo;
    if (d > 0 && l > 0 && l < 1) {
        s = l > 0.5f ? d / (2 - hi - lo) : d / (hi + lo);
        // Adding 6 keeps the hue from going negative: red 1, green 0, blue 0.5 gives -0.5 + 6 =
        // 5.5, then 5.5 / 6, about 0.92.
        if (hi == r) h = (g - b) / d + (g < b ? 6 : 0);
        else if (hi == g) h = (b - r) / d + 2;
        else h = (r - g) / d + 4;
        h /= 6;
    }
    return platform::Hsla{h, s, l, unit(c.alpha)};
}

std::optional<std::vector<DocumentColor>> prepare_document_colors(const std::vector<lsp::ColorInformation>& colors) {
    // Too many colours gives nullopt, which differs from an empty list: the caller keeps its old
    // colours for the first and clears them for the second.
    if (colors.size() > max_document_colors) return std::nullopt;
    std::vector<DocumentColor> out;
    out.reserve(colors.size());
    for (const auto& c : colors) out.push_back({c.range, lsp_color_to_hsla(c.color)});
    std::stable_sort(out.begin(), out.end(),
                     [](const DocumentColor& a, const DocumentColor& b) { return position_less(a.range.start, b.range.start); });
    return out;
}

std::vector<std::pair<ByteRange, HighlightStyle>> semantic_token_styles(const std::vector<SemanticToken>& tokens,
                                                                        const Rope& text, ByteRange visible,
                                                                        const HighlightStyleResolver& resolver) {
    std::vector<std::pair<ByteRange, HighlightStyle>> out;
    if (tokens.empty()) return out;
    Position from = offset_to_position(text, std::min(visible.start, text.len()));
    Position to = offset_to_position(text, std::min(visible.end, text.len()));
    // Starts at the beginning of the first visible line, not at the visible offset, so a token
    // that begins left of it and reaches into view is still found.
    auto first = std::lower_bound(tokens.begin(), tokens.end(), from.line,
                                  [](const SemanticToken& t, std::uint32_t line) { return t.range.start.line < line; });
    auto last = std::lower_bound(first, tokens.end(), to,
                                 [](const SemanticToken& t, const Position& p) { return position_less(t.range.start, p); });
    for (auto it = first; it != last; ++it) {
        std::size_t s = position_to_offset(text, it->range.start), e = position_to_offset(text, it->range.end);
        if (s >= e || s >= visible.end || e <= visible.start) continue;
        auto style = resolver.style(it->type);
        if (!style) continue;
        out.push_back({ByteRange{s, e}, *style});
    }
    return out;
}

std::vector<std::pair<ByteRange, platform::Hsla>> document_color_swatches(const std::vector<DocumentColor>& colors,
                                                                          const Rope& text, std::size_t first_line,
                                                                          std::size_t last_line) {
    std::vector<std::pair<ByteRange, platform::Hsla>> out;
    for (const auto& c : colors) {
        // Both line bounds are inclusive, and a colour spanning several lines counts if one of
        // them is within the bounds.
        if (c.range.start.line > last_line || c.range.end.line < first_line) continue;
        std::size_t s = position_to_offset(text, c.range.start), e = position_to_offset(text, c.range.end);
        if (s < e) out.push_back({ByteRange{s, e}, c.color});
    }
    return out;
}

void HoverDefinition::clear() {
    // Remembers the links being hidden, so go_to_definition_action can still use them. A second
    // clear in a row finds links empty and leaves the remembered ones alone.
    if (!links->empty()) {
        last_range = range;
        last_links = links;
    }
    range = ByteRange{0, 0};
    // An empty list rather than a null pointer, since the check above dereferences links.
    links = std::make_shared<const std::vector<lsp::LocationLink>>();
}

void HoverDefinition::update(ByteRange new_range, std::vector<lsp::LocationLink> new_links) {
    clear();
    range = new_range;
    links = std::make_shared<const std::vector<lsp::LocationLink>>(std::move(new_links));
}

}  // namespace input
