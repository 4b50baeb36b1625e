#pragma once
// The Org editor's decorations as plain data: what the editor draws on top of
// the syntax colours (wrap indents, tag padding, centred and rule lines,
// inline styles, hidden emphasis markers with their fade, the keyword-block
// fold, formula markers in the gutter, links the notes folder's index knows
// to lead nowhere), computed from the Org analysers.
//
// Two steps. `analyse_org_text` runs every analyser over one text; it touches
// nothing else, so it may run on any thread (the editor runs it on the
// background pool for large notes). `build_decoration_lists` turns an analysis
// into the lists the input stores; it reads only the analysis and the options.
// The cursor-dependent parts (which markers are hidden, the fade, the dimming
// of entities away from the cursor) are separate functions over the cached
// emphasis spans and entity ranges, so a cursor move or a fade step never
// needs the analysers again.
//
// All offsets are byte offsets into the analysed text, on character boundaries.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/input/editor/fold_range.hpp"
#include "base/input/highlight_entry.hpp"
#include "base/input/highlight_set.hpp"
#include "org_core/link_resolver.hpp"
#include "org_core/org_ops/decorations.hpp"
#include "org_core/org_ops/footnotes.hpp"
#include "org_core/sub_super_mode.hpp"
#include "platform/color.hpp"

namespace org_editor {

using ByteRange = input::ByteRange;
class KnownNotes;

// ---- analysis

struct OrgTextAnalysis {
    org_ops::OrgDecorations scan;
    std::vector<link_resolver::LinkRange> links;
    // The links that may lead to another note, with where they lead as
    // following them reads it (escapes undone, abbreviations expanded): an ID,
    // or a file path as written.
    struct NoteLink {
        std::size_t link = 0;  // index into `links`
        bool by_id = false;
        std::string target;
        bool operator==(const NoteLink&) const = default;
    };
    std::vector<NoteLink> note_links;
    // The ":ID:" values the text holds itself, sorted: links to them lead here.
    std::vector<std::string> own_ids;
    // The references of every radio target, target after target.
    std::vector<ByteRange> radio_references;
    std::vector<org_ops::OrgFootnote> footnotes;
    // The horizontal-rule lines as byte ranges, line breaks left out.
    std::vector<ByteRange> rule_line_ranges;
    // Start offset and line index of the first "#+TBLFM:" line of each formula
    // group (formula lines directly under a table row).
    std::vector<std::pair<std::size_t, std::size_t>> formula_groups;

    bool operator==(const OrgTextAnalysis&) const = default;
};

OrgTextAnalysis analyse_org_text(std::string_view text, org_ops::SubSuperMode mode);
// The same around a scan of `text` already made (org_ops::compute_org_decorations).
OrgTextAnalysis analyse_org_text(std::string_view text, org_ops::OrgDecorations scan);

// The first line of each formula group: (start offset, line index).
std::vector<std::pair<std::size_t, std::size_t>> find_formula_groups(std::string_view text);

// ---- the lists

struct DecorationOptions {
    bool pretty_entities = true;
    org_ops::SubSuperMode sub_superscript_mode = org_ops::SubSuperMode::All;
    // The colours of the highlight theme's "tag" and "attribute" styles, for
    // the two kinds of keyword prefix.
    std::optional<platform::Hsla> keyword_tag_color;
    std::optional<platform::Hsla> keyword_attribute_color;
    // What the notes folder's index knows of the document's links, and the
    // theme's colour for those that lead nowhere; without both, every link is
    // drawn as a link.
    std::shared_ptr<const KnownNotes> known_notes;
    std::optional<platform::Hsla> unresolved_link_color;
};

struct DecorationLists {
    std::vector<std::uint32_t> line_indents;
    std::vector<ByteRange> tag_padding;
    // Per line 1 for centred, 0 otherwise; empty when no line is centred.
    std::vector<std::uint8_t> line_alignments;
    std::vector<std::size_t> horizontal_rule_lines;
    std::vector<input::FoldRange> metadata_fold;  // none or one range
    std::vector<org_ops::EmphasisSpan> emphasis;
    // Every inline highlight in pass order, the entities styled as if the
    // cursor were outside all of them; the cursor's entity is patched in by
    // `set_entity_dimming`. Kept compactly: a large note has hundreds of
    // thousands of them in a few dozen styles.
    input::HighlightSet highlights;
    std::size_t entities_begin = 0;
    std::vector<ByteRange> entity_ranges;  // sorted, one highlight each from entities_begin on
    std::vector<std::pair<std::size_t, std::size_t>> formula_groups;

    bool operator==(const DecorationLists&) const = default;
};

DecorationLists build_decoration_lists(const OrgTextAnalysis& analysis, const DecorationOptions& options);

// Patches the entity highlights for a cursor: the entity holding it (start <=
// cursor <= end) loses its dimming. Returns whether an entry changed.
bool set_entity_dimming(input::HighlightSet& highlights, std::size_t entities_begin,
                        const std::vector<ByteRange>& entity_ranges, std::optional<std::size_t> old_cursor,
                        std::size_t cursor);

// ---- hidden markers and their fade

// The opening and closing markers of every span whose content does not hold
// the cursor (the cursor before start + 1 or after end - 1), sorted.
std::vector<ByteRange> hidden_markers_for_cursor(const std::vector<org_ops::EmphasisSpan>& spans, std::size_t cursor);

struct MarkerFade {
    std::vector<ByteRange> ranges;
    std::chrono::steady_clock::time_point started;
    bool hiding = true;
    bool operator==(const MarkerFade&) const = default;
};

inline constexpr std::chrono::milliseconds marker_fade_duration{150};

// The fade amount of a running fade at `now`: eased out, rising for a hiding
// fade and falling for a showing one; none once it has run its time.
std::optional<float> marker_fade_amount(const MarkerFade& fade, std::chrono::steady_clock::time_point now);

// What the input hides: the hidden markers without those a hiding fade still
// shows; sorted, without duplicates. (The blanks before a heading's tags stay:
// the input draws them wider to align the tags, each with a caret place.)
std::vector<ByteRange> hidden_ranges_for_input(const std::vector<ByteRange>& hidden_markers,
                                               const std::optional<MarkerFade>& running_fade);

// ---- moving lists through an edit ([replaced) became `new_len` bytes)

// Ranges that lose all their text are dropped.
void move_ranges_through_edit(std::vector<ByteRange>& ranges, ByteRange replaced, std::size_t new_len);
void move_spans_through_edit(std::vector<org_ops::EmphasisSpan>& spans, ByteRange replaced, std::size_t new_len);

// Spans moved through many edits at what each edit touches: the spans after an
// edit keep a pending shift, and only those near it are moved one by one. It
// needs the spans ordered by start and none empty (what the analysis gives);
// other lists are moved whole. `settled` gives the spans as
// `move_spans_through_edit` would have left them.
class MovingSpans {
public:
    MovingSpans() = default;
    explicit MovingSpans(std::vector<org_ops::EmphasisSpan> spans);

    void move_through_edit(ByteRange replaced, std::size_t new_len);
    const std::vector<org_ops::EmphasisSpan>& settled();

private:
    std::size_t start_at(std::size_t i) const;
    void move_boundary(std::size_t to);

    std::vector<org_ops::EmphasisSpan> spans_;
    // Spans from `from_` on are `shift_` bytes short of where they are.
    std::size_t from_ = 0;
    std::size_t shift_ = 0;  // modulo 2^64: subtracting wraps back
    std::size_t longest_ = 0;
    bool ordered_ = true;
};
// Line lists: the `removed` lines after `line` went away and `added` new ones
// follow it (they take the values of `line`).
void move_lines_through_edit(DecorationLists& lists, std::size_t line, std::size_t removed, std::size_t added);

}  // namespace org_editor
