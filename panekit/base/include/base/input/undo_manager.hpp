#pragma once
// The undo and redo history of one input. Each edit is recorded as a `Change`;
// consecutive batches of the same kind merge into one entry while the user
// types, backspaces or deletes; nested transactions group the steps of one
// command; an entry also remembers the selections, the auto-closed pairs and a
// view (folds and scroll offset) before and after it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/input/auto_close.hpp"
#include "base/input/movement.hpp"
#include "base/input/rope_ext.hpp"
#include "base/input/selection.hpp"

namespace input {

enum class UndoKind { Typing = 0, Backspace = 1, Delete = 2, NoMerge = 3 };

// One recorded edit, its offsets as they stood when it was applied.
struct Change {
    ByteRange old_range;
    std::string old_text;
    ByteRange new_range;
    std::string new_text;

    static Change make(ByteRange old_range, std::string_view old_text, ByteRange new_range,
                       std::string_view new_text) {
        return Change{old_range, std::string(old_text), new_range, std::string(new_text)};
    }
    bool operator==(const Change&) const = default;
};

struct ScrollOffset {
    float x = 0;
    float y = 0;
    bool operator==(const ScrollOffset&) const = default;
};

// What a view restore puts back.
struct UndoView {
    std::vector<FoldedLines> folds;
    ScrollOffset scroll_offset;
};

struct UndoTransaction {
    std::vector<Change> changes;
    std::optional<std::vector<Selection>> selections_before;
    std::optional<std::vector<Selection>> selections_after;
    std::optional<AutoClosedPairs> auto_closed_before;
    std::optional<AutoClosedPairs> auto_closed_after;
    std::optional<UndoView> view_before;
    std::optional<UndoView> view_after;
    std::size_t last_batch_len = 0;
    UndoKind kind = UndoKind::NoMerge;
};

// What undo and redo hand back to the input to replay.
struct Replay {
    std::vector<Change> changes;
    std::optional<std::vector<Selection>> selections;
    std::optional<AutoClosedPairs> auto_closed;
    std::optional<UndoView> view;
};

class UndoManager {
public:
    static constexpr std::size_t kMaxEntries = 1000;
    static constexpr std::size_t kMaxChanges = 1000;

    bool record_transaction(Change change, UndoKind kind);
    void begin_transaction() { begin_transaction_with(UndoKind::NoMerge); }
    void begin_transaction_with(UndoKind kind);
    void commit_transaction();
    void record_selections(std::vector<Selection> before, std::vector<Selection> after);
    void record_auto_closed_pairs(AutoClosedPairs before, AutoClosedPairs after);
    void record_auto_closed_pairs_after(AutoClosedPairs after);
    void record_view(UndoView before, UndoView after);
    void update_view_after(UndoView after);
    void set_ignoring(bool ignoring);
    void break_transaction_coalescing() { coalescing_broken_ = true; }
    std::optional<Replay> undo();
    std::optional<Replay> redo();
    void clear();

    bool ignoring() const { return ignoring_; }
    std::size_t depth() const { return depth_; }
    bool coalescing_broken() const { return coalescing_broken_; }
    const std::vector<UndoTransaction>& undo_stack() const { return undo_stack_; }
    const std::vector<UndoTransaction>& redo_stack() const { return redo_stack_; }

    // The kind the next edit records with; the edit path takes it at its start.
    std::optional<UndoKind> pending_kind;
    std::optional<UndoKind> take_pending_kind() {
        auto k = pending_kind;
        pending_kind.reset();
        return k;
    }

private:
    struct Pending {
        std::vector<Change> changes;
        std::optional<std::vector<Selection>> selections_before, selections_after;
        std::optional<AutoClosedPairs> auto_closed_before, auto_closed_after;
        std::optional<UndoView> view_before, view_after;
        UndoKind kind = UndoKind::NoMerge;
    };

    void push_batch(std::vector<Change> changes, UndoKind kind);
    bool can_merge(const std::vector<Change>& batch, UndoKind kind) const;
    void force_commit();
    template <class F>
    void on_target(F&& f);

    std::vector<UndoTransaction> undo_stack_;
    std::vector<UndoTransaction> redo_stack_;
    std::optional<Pending> pending_;
    std::size_t depth_ = 0;
    bool ignoring_ = false;
    bool coalescing_broken_ = false;
};

// Records one edit of `before` (the text as it was): the range clipped to
// character boundaries, the kind inferred when none is given, and, outside a
// transaction, one-element selection lists before and after. Returns whether
// the change was recorded.
bool push_history(UndoManager& manager, const Rope& before, ByteRange range, std::string_view new_text,
                  std::optional<UndoKind> kind, Selection selection_before,
                  std::optional<Selection> selection_after);

}  // namespace input
