#pragma once
// What the Org editor keeps of its decorations between passes: the lists of
// the last analysis (moved through the edits made since, while a newer one is
// computed in the background), the hidden emphasis markers with their fade,
// the formula lines whose last recalculation failed, and the bookkeeping that
// decides when a pass runs at all.
//
// Texts up to `synchronous_limit` bytes are analysed at once on every change;
// larger ones on the background pool, on a snapshot of the text whose result
// is applied only while the text is still that snapshot, once the edits have
// paused for `background_settle` (until then the last lists move with the
// edits), so a run of keystrokes costs one analysis, not one per key. Owned by the editor
// and touched on the UI thread only, apart from the edit journal, which the
// input fills from inside its own edits.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

#include "org_editor/decorations.hpp"
#include "org_editor/reanalysis.hpp"
#include "platform/task.hpp"

namespace org_editor {

// The edits of the input since the editor last looked, in the order made.
struct EditJournal {
    struct Entry {
        ByteRange replaced;
        std::size_t inserted_len = 0;
        std::size_t line = 0;     // the line of replaced.start
        std::size_t removed = 0;  // line breaks replaced
        std::size_t added = 0;    // line breaks inserted
    };
    std::vector<Entry> entries;
    // Counts every change of the text, so a background result can tell it is stale.
    std::uint64_t generation = 0;
};

struct DecorationState {
    // About what one keystroke can afford to analyse whole (measured with the
    // editor benchmark); larger texts are analysed in the background.
    static constexpr std::size_t synchronous_limit = 64 * 1024;
    static constexpr std::chrono::milliseconds background_settle{250};

    DecorationLists lists;  // highlights moved into the input; the rest kept here
    // The emphasis spans of the lists (whose own list stays empty), moved
    // through the edits since.
    MovingSpans emphasis;
    // A fresh highlight list waiting for the emphasis pass, which stores it
    // with the entity under the cursor restyled.
    std::optional<input::HighlightSet> fresh_highlights;
    std::size_t highlight_base_len = 0;  // the input's highlights before the fade's entries
    // The journal generation the lists belong to (moved through edits or analysed).
    std::uint64_t decorated_generation = 0;
    std::vector<ByteRange> hidden_markers;
    std::optional<MarkerFade> marker_fade;
    std::set<std::size_t> failed_formula_lines;
    // What the gutter markers were made from: (line, start offset, colour).
    std::vector<std::tuple<std::size_t, std::size_t, std::optional<std::uint32_t>>> stored_markers;

    // What the notes folder's index knows of the document's links, with the
    // index and the document it was made for (made once per pair, so a pass
    // never canonicalises a path).
    struct KnownNotesMade {
        std::shared_ptr<const KnownNotes> known;
        const void* index = nullptr;
        std::optional<std::filesystem::path> document;
    };
    std::optional<KnownNotesMade> known_notes;

    // What the last emphasis pass saw, so the input's observer can skip
    // notifications that changed neither.
    std::optional<std::size_t> pass_cursor;
    bool pass_hiding = false;
    // The entity restyled for this cursor; none after a fresh list.
    std::optional<std::size_t> dimming_cursor;

    std::shared_ptr<EditJournal> journal = std::make_shared<EditJournal>();
    // The scan of the last background pass and the text it read, with what
    // the edits since touched: the next pass scans only that again.
    std::shared_ptr<const ScannedText> scanned;
    EditedSpan edited_since_scan;
    platform::Task<void> background;
    bool background_running = false;
    bool background_wanted = false;
    platform::Task<void> settle;  // starts the background pass after the pause
    bool settling = false;
    platform::Task<void> fade_frame;
    // Analyses started, for tests that check a move or a scroll runs none.
    std::uint64_t analysis_runs = 0;
};

}  // namespace org_editor
