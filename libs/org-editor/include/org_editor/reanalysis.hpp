#pragma once
// The background pass after a pause in the edits, made from the last one: the
// scan of the text it analysed, moved through the edits since, with only the
// lines the edits touched scanned again. The result equals a fresh scan of the
// whole text; where an edit may change what far-away lines mean (a block
// opened or closed, a "#+" setting, a display formula's pairing, a span that
// would reach out of the lines scanned) the whole text is scanned instead.
// Plain data and free functions: safe on any thread.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "org_core/org_ops/decorations.hpp"
#include "org_core/sub_super_mode.hpp"

namespace org_editor {

// A scan kept for the next pass, with the text and the mode it was made for.
struct ScannedText {
    std::shared_ptr<const std::string> text;
    org_ops::OrgDecorations scan;
    org_ops::SubSuperMode mode = org_ops::SubSuperMode::All;
};

// The bytes the edits since a scan touched, as one span of the text now:
// outside [start, end) the text is the scanned one (before `start` at the
// same offsets, from `end` on `growth` bytes further on).
struct EditedSpan {
    bool any = false;
    std::size_t start = 0;
    std::size_t end = 0;
    std::ptrdiff_t growth = 0;

    // [replaced) of the text at that moment became `inserted_len` bytes.
    void add(std::size_t replaced_start, std::size_t replaced_end, std::size_t inserted_len);
    bool operator==(const EditedSpan&) const = default;
};

// The scan of `text` (which is `before.text` with the edits of `edited`
// applied), equal to org_ops::compute_org_decorations(text, mode).
org_ops::OrgDecorations rescan_after_edits(const ScannedText& before, const EditedSpan& edited, std::string_view text,
                                           org_ops::SubSuperMode mode);

}  // namespace org_editor
