// The scan after a pause in the edits: the lines the edits touched, reaching
// on to the next heading, scanned again and spliced between the moved results
// of the lines above and below them.
//
// The lines above and below keep their results only when nothing the edits
// changed can reach them: the edited lines, before and after the edits, hold
// no "#+" line (blocks, captions and settings), no "$$" (paired from the top
// of the text) and no LaTeX environment; no result of the old or the new scan
// runs out of the lines scanned again; the lines below start at a heading
// (which sets the indent of what follows it) where neither text has an inline
// search running in from above. Anything else scans the whole text.
#include "org_editor/reanalysis.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "org_core/org_ops/lines.hpp"
#include "platform/line_feeds.hpp"

namespace org_editor {

void EditedSpan::add(std::size_t replaced_start, std::size_t replaced_end, std::size_t inserted_len) {
    growth += static_cast<std::ptrdiff_t>(inserted_len) - static_cast<std::ptrdiff_t>(replaced_end - replaced_start);
    const std::size_t inserted_end = replaced_start + inserted_len;
    if (!any) {
        any = true;
        start = replaced_start;
        end = inserted_end;
        return;
    }
    const std::size_t moved_end = end >= replaced_end ? end - (replaced_end - replaced_start) + inserted_len : inserted_end;
    start = std::min(start, replaced_start);
    end = std::max(moved_end, inserted_end);
}

namespace {

constexpr std::size_t npos = std::string_view::npos;
// The lines below the edits are walked to the next heading only this far;
// past it the whole text is scanned.
constexpr std::size_t max_region_walk = 256 * 1024;

std::size_t line_start_of(std::string_view text, std::size_t offset) { return org_ops::line_span_at(text, offset).start; }

// The start of the line after the one holding `offset`, or the text's end.
std::size_t next_line_start(std::string_view text, std::size_t offset) {
    return org_ops::next_line_start(text, offset).value_or(text.size());
}

bool may_change_far_lines(std::string_view lines) {
    static constexpr std::array<std::string_view, 4> tokens{"#+", "$$", "\\begin", "\\end"};
    return std::any_of(tokens.begin(), tokens.end(), [&](std::string_view t) { return lines.find(t) != npos; });
}

// Whether an item overlapping [lo, hi) reaches out of it.
template <class T>
bool reaches_out(const std::vector<T>& items, std::size_t lo, std::size_t hi) {
    return std::any_of(items.begin(), items.end(),
                       [&](const T& x) { return x.start < hi && x.end > lo && (x.start < lo || x.end > hi); });
}

bool reaches_out(const org_ops::OrgDecorations& d, std::size_t lo, std::size_t hi) {
    return reaches_out(d.emphasis, lo, hi) || reaches_out(d.latex_fragments, lo, hi) ||
           reaches_out(d.special_symbols, lo, hi) || reaches_out(d.sub_superscripts, lo, hi) ||
           reaches_out(d.keyword_prefixes, lo, hi) || reaches_out(d.captions, lo, hi) ||
           reaches_out(d.ref_labels, lo, hi) || reaches_out(d.tag_padding, lo, hi);
}

struct Splice {
    std::size_t start = 0;    // of the lines scanned again, in both texts
    std::size_t old_end = 0;  // their end in the old text
    std::ptrdiff_t growth = 0;

    std::size_t moved(std::size_t at) const { return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(at) + growth); }

    void shift(org_ops::EmphasisSpan& x) const { x.start = moved(x.start), x.end = moved(x.end); }
    void shift(org_ops::OrgLatexFragment& x) const { x.start = moved(x.start), x.end = moved(x.end); }
    void shift(org_ops::OrgSpecialSymbol& x) const { x.start = moved(x.start), x.end = moved(x.end); }
    void shift(org_ops::KeywordPrefixRange& x) const { x.start = moved(x.start), x.end = moved(x.end); }
    void shift(org_ops::OrgRefLabel& x) const { x.start = moved(x.start), x.end = moved(x.end); }
    void shift(org_ops::TextRange& x) const { x.start = moved(x.start), x.end = moved(x.end); }
    void shift(org_ops::OrgSubSuperMatch& x) const {
        x.start = moved(x.start), x.end = moved(x.end);
        x.body_start = moved(x.body_start), x.body_end = moved(x.body_end);
    }
    void shift(org_ops::OrgCaption& x) const {
        x.start = moved(x.start), x.end = moved(x.end);
        x.keyword_start = moved(x.keyword_start), x.keyword_end = moved(x.keyword_end);
        x.text_start = moved(x.text_start), x.text_end = moved(x.text_end);
    }

    // The old items above, the fresh ones, the old ones below moved; for a
    // list in text order (no item reaches across the lines scanned again).
    template <class T>
    std::vector<T> items(const std::vector<T>& old, std::vector<T>&& fresh) const {
        std::vector<T> out;
        out.reserve(old.size() + fresh.size());
        auto it = old.begin();
        for (; it != old.end() && it->end <= start; ++it) out.push_back(*it);
        for (; it != old.end() && it->start < old_end; ++it) {
        }
        for (auto& x : fresh) out.push_back(std::move(x));
        for (; it != old.end(); ++it) {
            out.push_back(*it);
            shift(out.back());
        }
        return out;
    }
};

// Keyword prefixes come one pattern after the other (blocks, dynamic blocks,
// keywords, drawers), each in text order: the pattern of a prefix, from its
// kind and, for a block, its text ("#+BEGIN_" or "#+BEGIN:").
std::size_t keyword_pattern(std::string_view text, const org_ops::KeywordPrefixRange& p) {
    using K = org_ops::KeywordPrefixKind;
    if (p.kind == K::DrawerColon) return 3;
    if (p.kind == K::Keyword) return 2;
    return p.end > p.start && p.end <= text.size() && text[p.end - 1] == ':' ? 1 : 0;
}

std::vector<org_ops::KeywordPrefixRange> spliced_keyword_prefixes(const Splice& splice, std::string_view old_text,
                                                                  std::string_view text,
                                                                  const std::vector<org_ops::KeywordPrefixRange>& old,
                                                                  std::vector<org_ops::KeywordPrefixRange>&& fresh) {
    // Each pattern's prefixes spliced on their own, then one pattern after the other.
    std::array<std::vector<org_ops::KeywordPrefixRange>, 4> old_by, fresh_by;
    for (const auto& p : old) old_by[keyword_pattern(old_text, p)].push_back(p);
    for (auto& p : fresh) fresh_by[keyword_pattern(text, p)].push_back(p);
    std::vector<org_ops::KeywordPrefixRange> out;
    out.reserve(old.size() + fresh.size());
    for (std::size_t k = 0; k < old_by.size(); ++k) {
        auto spliced = splice.items(old_by[k], std::move(fresh_by[k]));
        out.insert(out.end(), spliced.begin(), spliced.end());
    }
    return out;
}

// A heading line that sets the indent of the lines after it (not one inside
// a source or example block).
bool is_heading_line(std::string_view text, std::size_t line_start, org_ops::BlockContext context) {
    if (line_start >= text.size() || text[line_start] != '*') return false;
    if (context == org_ops::BlockContext::Example || context == org_ops::BlockContext::Src) return false;
    return org_ops::org_heading_level(text.substr(line_start, org_ops::line_end_from(text, line_start) - line_start))
        .has_value();
}

std::optional<org_ops::OrgDecorations> try_rescan(const ScannedText& before, const EditedSpan& edited,
                                                  std::string_view text, org_ops::SubSuperMode mode) {
    const std::string_view old = *before.text;
    const org_ops::OrgDecorations& was = before.scan;
    const std::size_t old_lines = was.block_contexts.size();
    if (edited.end > text.size() || edited.start > edited.end) return std::nullopt;
    if (static_cast<std::ptrdiff_t>(text.size()) - static_cast<std::ptrdiff_t>(old.size()) != edited.growth)
        return std::nullopt;
    Splice splice;
    splice.growth = edited.growth;
    splice.start = line_start_of(text, edited.start);
    const std::size_t edited_end = next_line_start(text, edited.end);
    const auto old_at = [&](std::size_t at) { return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(at) - edited.growth); };
    if (old_at(edited_end) < splice.start || old_at(edited_end) > old.size()) return std::nullopt;
    if (may_change_far_lines(text.substr(splice.start, edited_end - splice.start)) ||
        may_change_far_lines(old.substr(splice.start, old_at(edited_end) - splice.start)))
        return std::nullopt;

    // On to the next heading below, where neither text has an inline search running in.
    const std::size_t first_line = platform::text::count_line_feeds(text.substr(0, splice.start));
    std::size_t old_line = first_line + platform::text::count_line_feeds(old.substr(splice.start, old_at(edited_end) - splice.start));
    std::size_t end = edited_end;
    for (;;) {
        if (end >= text.size()) break;
        if (end - edited_end > max_region_walk || old_line >= old_lines) return std::nullopt;
        if (is_heading_line(text, end, was.block_contexts[old_line]) && org_ops::inline_scan_enters_afresh(text, end) &&
            org_ops::inline_scan_enters_afresh(old, old_at(end)))
            break;
        end = next_line_start(text, end);
        ++old_line;
    }
    if (end - splice.start > text.size() / 2) return std::nullopt;
    splice.old_end = old_at(end);
    const std::size_t old_region_lines = end >= text.size() ? old_lines - first_line : old_line - first_line;

    org_ops::OrgDecorations fresh =
        org_ops::compute_org_decorations_in_range(text, {splice.start, end >= text.size() ? text.size() : end - 1}, mode);
    if (fresh.start != splice.start || fresh.end != end || fresh.first_line != first_line) return std::nullopt;
    if (reaches_out(fresh, splice.start, end) || reaches_out(was, splice.start, splice.old_end)) return std::nullopt;

    org_ops::OrgDecorations out;
    out.first_line = 0;
    out.start = 0;
    out.end = text.size();
    out.emphasis = splice.items(was.emphasis, std::move(fresh.emphasis));
    out.latex_fragments = splice.items(was.latex_fragments, std::move(fresh.latex_fragments));
    out.special_symbols = splice.items(was.special_symbols, std::move(fresh.special_symbols));
    out.sub_superscripts = splice.items(was.sub_superscripts, std::move(fresh.sub_superscripts));
    out.keyword_prefixes = spliced_keyword_prefixes(splice, old, text, was.keyword_prefixes, std::move(fresh.keyword_prefixes));
    out.captions = splice.items(was.captions, std::move(fresh.captions));
    out.ref_labels = splice.items(was.ref_labels, std::move(fresh.ref_labels));
    out.tag_padding = splice.items(was.tag_padding, std::move(fresh.tag_padding));

    // The per-line lists: the lines above, the fresh ones, the lines below.
    const std::size_t below = first_line + old_region_lines;
    const std::size_t new_below = first_line + fresh.block_contexts.size();
    if (below > old_lines || was.line_indents.size() != old_lines) return std::nullopt;
    const auto lines = [&](const auto& old_list, auto& fresh_list) {
        std::remove_cvref_t<decltype(old_list)> list;
        list.reserve(old_list.size() + fresh_list.size() - old_region_lines);
        list.insert(list.end(), old_list.begin(), old_list.begin() + static_cast<std::ptrdiff_t>(first_line));
        list.insert(list.end(), fresh_list.begin(), fresh_list.end());
        list.insert(list.end(), old_list.begin() + static_cast<std::ptrdiff_t>(below), old_list.end());
        return list;
    };
    out.block_contexts = lines(was.block_contexts, fresh.block_contexts);
    out.line_indents = lines(was.line_indents, fresh.line_indents);
    for (std::size_t line : was.horizontal_rule_lines)
        if (line < first_line) out.horizontal_rule_lines.push_back(line);
    out.horizontal_rule_lines.insert(out.horizontal_rule_lines.end(), fresh.horizontal_rule_lines.begin(),
                                     fresh.horizontal_rule_lines.end());
    for (std::size_t line : was.horizontal_rule_lines)
        if (line >= below) out.horizontal_rule_lines.push_back(line - below + new_below);
    out.metadata_block = fresh.metadata_block;
    return out;
}

}  // namespace

org_ops::OrgDecorations rescan_after_edits(const ScannedText& before, const EditedSpan& edited, std::string_view text,
                                           org_ops::SubSuperMode mode) {
    if (before.text && before.mode == mode) {
        if (!edited.any && *before.text == text) return before.scan;
        if (edited.any)
            if (auto spliced = try_rescan(before, edited, text, mode)) return std::move(*spliced);
    }
    return org_ops::compute_org_decorations(text, mode);
}

}  // namespace org_editor
