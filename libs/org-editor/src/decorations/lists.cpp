// The lists the input stores, built from one analysis, in the order the
// passes add them.
#include <algorithm>

#include "org_editor/decoration_styles.hpp"
#include "org_editor/decorations.hpp"
#include "org_editor/note_links.hpp"

namespace org_editor {

namespace {

using input::HighlightEntry;
using input::HighlightSet;
using platform::HighlightStyle;
namespace color = decoration_color;
namespace style = decoration_style;

void add(HighlightSet& list, std::size_t start, std::size_t end, const HighlightStyle& s) {
    list.push_back(HighlightEntry{ByteRange{start, end}, s});
}

// Code and verbatim share one look; underline and strike-through set just their line and leave the
// other attributes unset.
HighlightStyle emphasis_style(org_ops::EmphasisKind kind) {
    using K = org_ops::EmphasisKind;
    HighlightStyle s;
    switch (kind) {
        case K::Bold: return style::bold();
        case K::Italic: return style::italic();
        case K::Underline: s.underline = platform::UnderlineStyle{1, std::nullopt, false}; break;
        case K::Code:
        case K::Verbatim: s.background_color = color::code_background(); break;
        case K::StrikeThrough: s.strikethrough = platform::StrikethroughStyle{1, std::nullopt}; break;
    }
    return s;
}

// Per link, whether the index knows it leads to no note.
std::vector<bool> links_leading_nowhere(const OrgTextAnalysis& a, const KnownNotes& known) {
    std::vector<bool> nowhere(a.links.size(), false);
    for (const auto& n : a.note_links) {
        const bool missing =
            n.by_id ? !std::binary_search(a.own_ids.begin(), a.own_ids.end(), n.target) && known.id_missing(n.target)
                    : known.file_missing(n.target);
        if (missing && n.link < nowhere.size()) nowhere[n.link] = true;
    }
    return nowhere;
}

void add_links(HighlightSet& out, const OrgTextAnalysis& a, const DecorationOptions& options) {
    // Stays empty unless both the known notes and a colour are given. The size test in the loop
    // then picks the ordinary link style and never dereferences the missing colour.
    std::vector<bool> nowhere;
    if (options.known_notes && options.unresolved_link_color)
        nowhere = links_leading_nowhere(a, *options.known_notes);
    for (std::size_t i = 0; i < a.links.size(); ++i) {
        const auto& link = a.links[i];
        const HighlightStyle shown =
            i < nowhere.size() && nowhere[i] ? style::unresolved_link(*options.unresolved_link_color) : style::link();
        if (!link.description) {
            add(out, link.start, link.end, shown);
            continue;
        }
        // The brackets and target are dimmed and only the description looks like a link:
        // "[[a][b]]" gives dim 0 to 5, link 5 to 6 and dim 6 to 8.
        add(out, link.start, link.description->start, style::color(color::dim()));
        add(out, link.description->start, link.description->end, shown);
        add(out, link.description->end, link.end, style::color(color::dim()));
    }
    for (const auto& r : a.radio_references) add(out, r.start, r.end, style::link());
}

// Gives two entries for a plain script and up to four for a braced one. In "x^{2}" the body is 3
// to 4, the operator 1 to 2, and the braces 2 to 3 and 4 to 5.
void add_sub_superscripts(HighlightSet& out, const OrgTextAnalysis& a) {
    for (const auto& m : a.scan.sub_superscripts) {
        add(out, m.body_start, m.body_end, style::color(color::script()));
        add(out, m.start, m.start + 1, style::fade(style::dimmed_fade));
        // The braced form: the opening brace between operator and body, the closing one after it.
        if (m.body_start > m.start + 1) add(out, m.start + 1, m.body_start, style::fade(style::dimmed_fade));
        if (m.end > m.body_end) add(out, m.body_end, m.end, style::fade(style::dimmed_fade));
    }
}

void add_keyword_prefixes(HighlightSet& out, const OrgTextAnalysis& a, const DecorationOptions& options) {
    if (!options.keyword_tag_color && !options.keyword_attribute_color) return;
    for (const auto& p : a.scan.keyword_prefixes) {
        // The first kind (block prefixes) takes "tag", the others "attribute".
        const auto& c = p.kind == org_ops::KeywordPrefixKind::Block ? options.keyword_tag_color
                                                                     : options.keyword_attribute_color;
        // Either colour may be unset on its own; prefixes of that kind then get no entry.
        if (c) add(out, p.start, p.end, style::color(*c));
    }
}

void add_footnotes(HighlightSet& out, const OrgTextAnalysis& a) {
    using K = org_ops::FootnoteKind;
    for (const auto& f : a.footnotes) {
        HighlightStyle s;
        switch (f.kind) {
            case K::Reference:
                s.color = color::footnote();
                s.underline = platform::UnderlineStyle{1, color::footnote(), false};
                break;
            case K::Definition:
                s.color = color::footnote_definition();
                s.font_weight = style::bold_weight;
                break;
            case K::AnonymousInline:
            case K::NamedInline: s.color = color::footnote(); break;
        }
        add(out, f.start, f.end, s);
    }
}

void add_latex(HighlightSet& out, const OrgTextAnalysis& a) {
    using K = org_ops::LatexDelimiter::Kind;
    for (const auto& f : a.scan.latex_fragments) {
        HighlightStyle bg;
        bg.background_color = color::latex_background();
        // The background covers the whole fragment, delimiters included; the text colours are
        // separate entries laid over the same bytes.
        add(out, f.start, f.end, bg);
        if (f.kind.kind == K::Environment) {
            add(out, f.start, f.end, style::color(color::latex()));
            continue;
        }
        // A single dollar is one byte wide and the other delimiters two. "$x$" splits into 0 to 1,
        // 1 to 2 and 2 to 3.
        const std::size_t d = f.kind.kind == K::InlineDollar ? 1 : 2;
        // Too short to hold both delimiters: only the background stays, and the subtractions below
        // cannot run below the start.
        if (f.end < f.start + 2 * d) continue;
        add(out, f.start, f.start + d, style::color(color::latex_delimiter()));
        // With nothing between the delimiters, as in "$$" read as inline dollars, an empty entry
        // is avoided.
        if (f.end - d > f.start + d) add(out, f.start + d, f.end - d, style::color(color::latex()));
        add(out, f.end - d, f.end, style::color(color::latex_delimiter()));
    }
}

}  // namespace

// Turns one analysis into all lists the input stores. It touches no editor state, so the
// background pass can run it off a snapshot. The order of the highlight passes matters: entity
// entries are later found by their index.
DecorationLists build_decoration_lists(const OrgTextAnalysis& a, const DecorationOptions& options) {
    const org_ops::OrgDecorations& scan = a.scan;
    DecorationLists lists;
    lists.line_indents = scan.line_indents;
    lists.tag_padding.reserve(scan.tag_padding.size());
    for (const auto& r : scan.tag_padding) lists.tag_padding.push_back({r.start, r.end});

    bool centred = false;
    lists.line_alignments.reserve(scan.block_contexts.size());
    for (auto kind : scan.block_contexts) {
        const bool c = kind == org_ops::BlockContext::Center;
        centred |= c;
        lists.line_alignments.push_back(c ? 1 : 0);
    }
    // An empty list stands for "no line is centred"; update_block_formatting then stores no
    // alignments at all.
    if (!centred) lists.line_alignments.clear();
    lists.horizontal_rule_lines = scan.horizontal_rule_lines;
    if (scan.metadata_block)
        lists.metadata_fold.push_back(
            input::FoldRange{scan.metadata_block->first_line, scan.metadata_block->last_line + 1});
    lists.emphasis = scan.emphasis;
    lists.formula_groups = a.formula_groups;

    HighlightSet& out = lists.highlights;
    // An upper bound on the entries: a link gives at most three, a script or a LaTeX fragment at
    // most four.
    out.reserve(scan.emphasis.size() + a.links.size() * 3 + a.radio_references.size() +
                scan.sub_superscripts.size() * 4 + scan.special_symbols.size() + a.rule_line_ranges.size() +
                scan.keyword_prefixes.size() + scan.captions.size() + scan.ref_labels.size() + a.footnotes.size() +
                scan.latex_fragments.size() * 4);
    for (const auto& span : scan.emphasis) add(out, span.start, span.end, emphasis_style(span.kind));
    add_links(out, a, options);
    if (options.sub_superscript_mode != org_ops::SubSuperMode::Off) add_sub_superscripts(out, a);
    // The entry of entity i sits at `entities_begin + i`, and set_entity_dimming relies on that.
    // Nothing may be inserted among the entities or before them afterwards without moving this
    // index.
    lists.entities_begin = out.size();
    if (options.pretty_entities) {
        lists.entity_ranges.reserve(scan.special_symbols.size());
        for (const auto& e : scan.special_symbols) {
            // Each entity starts in its "outside the cursor" look. The one under the cursor is
            // corrected when the list is installed, so the analysis need not know the cursor.
            add(out, e.start, e.end, style::entity(true));
            lists.entity_ranges.push_back({e.start, e.end});
        }
    }
    for (const auto& r : a.rule_line_ranges) add(out, r.start, r.end, style::fade(style::rule_fade));
    add_keyword_prefixes(out, a, options);
    for (const auto& c : scan.captions)
        if (!c.text.empty()) add(out, c.text_start, c.text_end, style::italic());
    for (const auto& r : scan.ref_labels) add(out, r.start, r.end, style::fade(style::dimmed_fade));
    add_footnotes(out, a);
    add_latex(out, a);
    return lists;
}

namespace {

// `restyle(i, style)` gives entry i the style and answers whether it changed.
template <typename Restyle>
bool dim_entities(std::size_t count, std::size_t entities_begin, const std::vector<ByteRange>& entity_ranges,
                  std::optional<std::size_t> old_cursor, std::size_t cursor, Restyle&& set) {
    bool changed = false;
    auto restyle = [&](std::size_t at) {
        // The entities are disjoint and sorted: at most the one before the first starting past `at` holds it.
        auto it = std::upper_bound(entity_ranges.begin(), entity_ranges.end(), at,
                                   [](std::size_t v, const ByteRange& r) { return v < r.start; });
        // Two steps back, because touching an end counts as inside. With entities {2, 5} and {5,
        // 9} a position of 5 belongs to both, and the search lands past the second.
        for (int back = 0; back < 2 && it != entity_ranges.begin(); ++back) {
            --it;
            const std::size_t i = static_cast<std::size_t>(it - entity_ranges.begin());
            // The highlight list may hold fewer entries than there are ranges; indices beyond it
            // are left alone.
            if (entities_begin + i >= count) return;
            const bool outside = cursor < it->start || cursor > it->end;
            changed |= set(entities_begin + i, style::entity(outside));
        }
    };
    // The old position is visited to dim the entity the cursor left, the new one to show the
    // entity it entered. Both are judged against the new cursor, so moving within one entity
    // changes nothing.
    if (old_cursor) restyle(*old_cursor);
    restyle(cursor);
    return changed;
}

}  // namespace

// Answers whether any entry changed, so the caller notifies only then. Without an old cursor just
// the entities at the new one are visited, which is enough for a fresh list where all start out
// dimmed.
bool set_entity_dimming(input::HighlightSet& highlights, std::size_t entities_begin,
                        const std::vector<ByteRange>& entity_ranges, std::optional<std::size_t> old_cursor,
                        std::size_t cursor) {
    return dim_entities(highlights.size(), entities_begin, entity_ranges, old_cursor, cursor,
                        [&](std::size_t i, const HighlightStyle& wanted) {
                            // An equal style counts as no change; otherwise each cursor move would
                            // ask for a repaint.
                            if (highlights.style(i) == wanted) return false;
                            highlights.set_style(i, wanted);
                            return true;
                        });
}

}  // namespace org_editor
