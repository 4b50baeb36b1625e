/*
 * Groups text changes into undo entries and hands them back as replays. Without an open
 * transaction a change goes straight to push_batch; otherwise it waits in pending_ until the
 * outermost commit. push_batch appends the batch to the top entry if can_merge allows it, else
 * starts a new one, and drops the redo entries either way. Selections, auto-closed pairs and views
 * come in separate calls; outside a transaction they must follow their change, because on_target
 * then writes to the top undo entry.
 */
#include "base/input/undo_manager.hpp"

#include <algorithm>

namespace input {

namespace {

bool has_line_break(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

bool is_noop(const Change& c) { return c.old_range == c.new_range && c.old_text == c.new_text; }

// A composition that ends as it began: the changes chain and the last one
// puts back what the first one replaced.
bool undoes_itself(const std::vector<Change>& cs) {
    for (std::size_t i = 0; i + 1 < cs.size(); ++i)
        if (cs[i].new_range != cs[i + 1].old_range) return false;
    // Inserting "a" at 5 turns {5,5} into {5,6}, and removing it turns {5,6} into {5,5}: the
    // ranges chain and end where they began, so the pair cancels out. front() and back() need a
    // non-empty list, which commit_transaction checks first.
    return cs.back().new_range == cs.front().old_range && cs.back().new_text == cs.front().old_text;
}

std::size_t moved(std::size_t offset, long long delta) {
    long long v = static_cast<long long>(offset) + delta;
    return v < 0 ? 0 : static_cast<std::size_t>(v);
}

}  // namespace

bool UndoManager::record_transaction(Change change, UndoKind kind) {
    if (ignoring_) return false;
    // A change that alters nothing is not stored, but it still ends the current run, so the next
    // batch starts a new entry.
    if (is_noop(change)) {
        coalescing_broken_ = true;
        return false;
    }
    if (!pending_) {
        std::vector<Change> batch;
        batch.push_back(std::move(change));
        push_batch(std::move(batch), kind);
        return true;
    }
    pending_->changes.push_back(std::move(change));
    return true;
}

void UndoManager::begin_transaction_with(UndoKind kind) {
    // A nested call only raises the depth; its kind is ignored in favour of the outermost one.
    if (depth_++ == 0) {
        pending_ = Pending{};  // clang does not take emplace() of a nested struct with member initialisers
        pending_->kind = kind;
    }
}

void UndoManager::commit_transaction() {
    if (depth_ == 0) return;
    if (--depth_ > 0) return;
    if (!pending_) return;
    Pending p = std::move(*pending_);
    pending_.reset();
    // A transaction dropped here never reaches push_batch, so the redo entries survive and its
    // recorded selections and views are lost with it.
    if (p.changes.empty() || undoes_itself(p.changes)) return;
    push_batch(std::move(p.changes), p.kind);
    if (undo_stack_.empty()) return;
    UndoTransaction& last = undo_stack_.back();
    // The batch may have been merged into an older entry. Filling the before values only when
    // unset keeps the state from ahead of its first batch, while the after values move on to the
    // latest.
    if (!last.selections_before) last.selections_before = std::move(p.selections_before);
    if (!last.auto_closed_before) last.auto_closed_before = std::move(p.auto_closed_before);
    if (!last.view_before) last.view_before = std::move(p.view_before);
    if (p.selections_after) last.selections_after = std::move(p.selections_after);
    if (p.auto_closed_after) last.auto_closed_after = std::move(p.auto_closed_after);
    if (p.view_after) last.view_after = std::move(p.view_after);
}

template <class F>
void UndoManager::on_target(F&& f) {
    if (ignoring_) return;
    if (pending_) {
        f(pending_->selections_before, pending_->selections_after, pending_->auto_closed_before,
          pending_->auto_closed_after, pending_->view_before, pending_->view_after);
    } else if (!undo_stack_.empty()) {
        auto& e = undo_stack_.back();
        f(e.selections_before, e.selections_after, e.auto_closed_before, e.auto_closed_after, e.view_before,
          e.view_after);
    }
}

void UndoManager::record_selections(std::vector<Selection> before, std::vector<Selection> after) {
    on_target([&](auto& sb, auto& sa, auto&, auto&, auto&, auto&) {
        if (!sb) sb = std::move(before);
        sa = std::move(after);
    });
}

void UndoManager::record_auto_closed_pairs(AutoClosedPairs before, AutoClosedPairs after) {
    on_target([&](auto&, auto&, auto& ab, auto& aa, auto&, auto&) {
        if (!ab) ab = std::move(before);
        aa = std::move(after);
    });
}

void UndoManager::record_auto_closed_pairs_after(AutoClosedPairs after) {
    on_target([&](auto&, auto&, auto&, auto& aa, auto&, auto&) { aa = std::move(after); });
}

void UndoManager::record_view(UndoView before, UndoView after) {
    on_target([&](auto&, auto&, auto&, auto&, auto& vb, auto& va) {
        if (!vb) vb = std::move(before);
        va = std::move(after);
    });
}

void UndoManager::update_view_after(UndoView after) {
    on_target([&](auto&, auto&, auto&, auto&, auto& vb, auto& va) {
        if (vb) va = std::move(after);
    });
}

void UndoManager::force_commit() {
    if (depth_ == 0 && !pending_) return;
    // Collapses all nesting into one level so that a single commit closes the transaction. Commits
    // still due from nested callers then find depth_ at 0 and return.
    depth_ = 1;
    commit_transaction();
}

void UndoManager::set_ignoring(bool ignoring) {
    if (ignoring && depth_ > 0) force_commit();
    ignoring_ = ignoring;
}

bool UndoManager::can_merge(const std::vector<Change>& batch, UndoKind kind) const {
    std::size_t n = batch.size();
    if (kind == UndoKind::NoMerge || coalescing_broken_ || undo_stack_.empty()) return false;
    const UndoTransaction& last = undo_stack_.back();
    // Equal batch lengths let the changes be compared pair by pair, as when several cursors type
    // together.
    if (last.kind != kind || last.last_batch_len != n || last.changes.size() + n > kMaxChanges) return false;
    std::size_t base = last.changes.size() - n;
    // Offsets of the previous batch moved to the coordinates after that batch:
    // each shifted by the growth of the changes applied after it.
    std::vector<long long> growth_after(n, 0);
    long long acc = 0;
    for (std::size_t j = n; j-- > 0;) {
        // Say one batch inserts "a" at 10, then at 5. The second insert pushes the end of the
        // first from 11 to 12, while its own end stays at 6, so the next batch must insert at 12
        // and 6 to merge. The sum counts every later change as lying before the earlier ones, so
        // it fits batches applied from the highest offset down.
        growth_after[j] = acc;
        const Change& p = last.changes[base + j];
        acc += static_cast<long long>(p.new_text.size()) - static_cast<long long>(p.old_text.size());
    }
    for (std::size_t j = 0; j < n; ++j) {
        const Change& c = batch[j];
        const Change& p = last.changes[base + j];
        long long d = growth_after[j];
        std::size_t p_old_start = moved(p.old_range.start, d);
        std::size_t p_new_end = moved(p.new_range.end, d);
        bool ok = false;
        switch (kind) {
            case UndoKind::Typing:
                // Typing one character at 4 ends at 5, so the next insert must start at 5.
                ok = p.old_range.empty() && c.old_range.empty() && !has_line_break(p.new_text) &&
                     !has_line_break(c.new_text) && c.old_range.start == p_new_end;
                break;
            case UndoKind::Backspace:
                // Removing {4,5} must be followed by a removal that ends at 4, such as {3,4}.
                ok = p.new_text.empty() && c.new_text.empty() && c.old_range.end == p_old_start;
                break;
            case UndoKind::Delete:
                // The caret stays put here: after {4,5} is removed, the next removal must start at
                // 4 again.
                ok = p.new_text.empty() && c.new_text.empty() && c.old_range.start == p_old_start;
                break;
            case UndoKind::NoMerge:
                break;
        }
        if (!ok) return false;
    }
    return true;
}

void UndoManager::push_batch(std::vector<Change> changes, UndoKind kind) {
    if (changes.empty()) return;
    redo_stack_.clear();
    std::size_t n = changes.size();
    if (can_merge(changes, kind)) {
        UndoTransaction& last = undo_stack_.back();
        for (auto& c : changes) last.changes.push_back(std::move(c));
        last.last_batch_len = n;
        return;
    }
    if (undo_stack_.size() >= kMaxEntries) undo_stack_.erase(undo_stack_.begin());
    UndoTransaction entry;
    entry.changes = std::move(changes);
    entry.kind = kind;
    entry.last_batch_len = n;
    undo_stack_.push_back(std::move(entry));
    // A new entry of a mergeable kind lifts the break left by undo, redo or a no-op, so the next
    // batch may join it.
    coalescing_broken_ = kind == UndoKind::NoMerge;
}

std::optional<Replay> UndoManager::undo() {
    // An open transaction is committed first, so its edits are the ones taken back.
    force_commit();
    coalescing_broken_ = true;
    if (undo_stack_.empty()) return std::nullopt;
    UndoTransaction entry = std::move(undo_stack_.back());
    undo_stack_.pop_back();
    Replay r;
    // Later changes have offsets that build on earlier ones, so they must be taken back last to
    // first. Only the order is reversed; each change keeps its old and new sides as recorded.
    r.changes.assign(entry.changes.rbegin(), entry.changes.rend());
    r.selections = entry.selections_before;
    r.auto_closed = entry.auto_closed_before;
    r.view = entry.view_before;
    redo_stack_.push_back(std::move(entry));
    return r;
}

std::optional<Replay> UndoManager::redo() {
    force_commit();
    coalescing_broken_ = true;
    if (redo_stack_.empty()) return std::nullopt;
    UndoTransaction entry = std::move(redo_stack_.back());
    redo_stack_.pop_back();
    Replay r;
    r.changes = entry.changes;
    r.selections = entry.selections_after;
    r.auto_closed = entry.auto_closed_after;
    r.view = entry.view_after;
    // No size check is needed: the entry came off this stack, and push_batch empties the redo
    // stack whenever it adds one.
    undo_stack_.push_back(std::move(entry));
    return r;
}

void UndoManager::clear() {
    undo_stack_.clear();
    redo_stack_.clear();
    pending_.reset();
    depth_ = 0;
    coalescing_broken_ = false;
    pending_kind.reset();
}

bool push_history(UndoManager& manager, const Rope& before, ByteRange range, std::string_view new_text,
                  std::optional<UndoKind> kind, Selection selection_before,
                  std::optional<Selection> selection_after) {
    if (manager.ignoring()) return false;
    std::size_t start = before.clip_offset(range.start, Bias::Left);
    std::size_t end = std::max(start, before.clip_offset(range.end, Bias::Right));
    std::string old_text = before.slice_string(start, end);
    UndoKind k;
    if (kind) {
        k = *kind;
        // The caret is rebuilt from the removed range, at its end for Backspace and at its start
        // for Delete, so undo puts it back on the side it was deleting from.
        if (k == UndoKind::Backspace) selection_before = Selection::cursor(selection_before.id, end);
        if (k == UndoKind::Delete) selection_before = Selection::cursor(selection_before.id, start);
    } else {
        // With no kind given, only a non-empty insert that replaces nothing and has no line break
        // counts as typing; anything else gets an entry of its own.
        bool no_merge = start != end || new_text.empty() || !old_text.empty() || has_line_break(new_text);
        k = no_merge ? UndoKind::NoMerge : UndoKind::Typing;
    }
    Selection after = selection_after ? *selection_after : Selection::cursor(0, start + new_text.size());
    std::size_t depth = manager.depth();
    bool recorded = manager.record_transaction(
        Change::make({start, end}, old_text, {start, start + new_text.size()}, new_text), k);
    // Inside an open transaction the selections are left unrecorded here, as this edit may be just
    // one step of it.
    if (depth == 0 && recorded) manager.record_selections({selection_before}, {after});
    return recorded;
}

}  // namespace input
