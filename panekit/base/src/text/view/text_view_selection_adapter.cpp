/*
 * Connects a text view to the window's text selection, which can run across several participants.
 * The adapter's constructor installs callbacks on its handle; they hold the view weakly and share
 * one VirtualBlockSelection cell. Snapshot events write the selection's two ends into the cell,
 * and copying later turns them into a range of block indices. This lets a copy include blocks
 * between the ends that a virtual list no longer draws. register_view hands over the painted
 * geometry and is called once per paint of a selectable view.
 */
#include "base/text/text_view_selection_adapter.hpp"

#include "base/text/text_view_state.hpp"

#include <algorithm>

namespace base {

using selection::SelectionRelation;
using selection::TextSelectionEvent;

void VirtualBlockSelection::update(const std::optional<selection::TextSelectionSnapshot>& snapshot,
                                   platform::EntityId participant) {
    if (!snapshot) {
        anchor.reset();
        head.reset();
        relation = SelectionRelation::Within;
        // The keys may stay behind: block_range gives nothing without both ends, and the next
        // snapshot differs from an empty end and so sets its key afresh.
        return;
    }
    relation = snapshot->relation;
    if (anchor != snapshot->anchor) {
        anchor = snapshot->anchor;
        // A content key is a block index in its own participant, so one from another view is
        // dropped. It is taken over just when the end changes.
        anchor_key = snapshot->anchor.participant == participant ? snapshot->anchor.content_key : std::nullopt;
    }
    if (head != snapshot->head) {
        head = snapshot->head;
        head_key = snapshot->head.participant == participant ? snapshot->head.content_key : std::nullopt;
    }
}

// Both indices are inclusive. They aren't checked against block_count, because the keys may date
// from a longer document; selected_text_in clamps them.
std::optional<std::pair<std::size_t, std::size_t>> VirtualBlockSelection::block_range(
    std::size_t block_count, platform::EntityId participant) const {
    if (!anchor || !head) return std::nullopt;
    const std::size_t last = block_count == 0 ? 0 : block_count - 1;
    // When the selection starts or ends here, one end lies in another view and has no key, so the
    // key that is present marks the block.
    auto here = anchor_key ? anchor_key : head_key;
    switch (relation) {
        case SelectionRelation::Spans:
            return std::make_pair(std::size_t{0}, last);
        case SelectionRelation::StartsHere:
            if (!here) return std::nullopt;
            return std::make_pair(static_cast<std::size_t>(*here), last);
        case SelectionRelation::EndsHere:
            if (!here) return std::nullopt;
            return std::make_pair(std::size_t{0}, static_cast<std::size_t>(*here));
        case SelectionRelation::Within:
            if (anchor->participant != participant || head->participant != participant || !anchor_key || !head_key)
                return std::nullopt;
            // Sorted, because a drag may run upwards: anchor 5 and head 2 give blocks 2 to 5.
            return std::make_pair(static_cast<std::size_t>(std::min(*anchor_key, *head_key)),
                                  static_cast<std::size_t>(std::max(*anchor_key, *head_key)));
    }
    return std::nullopt;
}

TextViewSelectionAdapter::TextViewSelectionAdapter(platform::WeakEntity<TextViewState> view, platform::App& app)
    : handle_(app) {
    using Cx = TextViewState::Cx;
    const platform::EntityId me = handle_.id();
    auto cell = cell_;
    handle_
        .subscribe(app,
                   [view, cell, me](const TextSelectionEvent& event, platform::App& a) {
                       if (!view.is_alive()) return false;
                       if (event.kind == TextSelectionEvent::Kind::Snapshot) {
                           // The cell is updated before the view is notified, so whatever the
                           // redraw leads to sees the new ends.
                           cell->update(event.snapshot, me);
                           (void)view.update(a, [&](TextViewState& s, Cx& cx) {
                               s.set_selecting(event.snapshot && event.snapshot->selecting);
                               cx.notify();
                           });
                       } else if (event.kind == TextSelectionEvent::Kind::ScrollStep) {
                           (void)view.update(a, [&](TextViewState& s, Cx& cx) {
                               // An event without a step stops the scrolling. A view that doesn't
                               // scroll itself reacts to nothing but that stop.
                               if (s.scrollable()) s.set_auto_scroll(event.scroll_step.has_value(),
                                                                     event.scroll_step.value_or(0), cx);
                               else if (!event.scroll_step) s.stop_auto_scroll();
                           });
                       }
                       return true;
                   })
        .detach();
    // The key is the block's index. A view that isn't scrollable yields none, and its copies then
    // rely on the marks in its blocks, unless the selection spans the whole view.
    handle_.resolve_content_key_with(app, [view](platform::Point point, platform::App& a)
                                              -> std::optional<selection::TextSelectionContentKey> {
        auto cell = view.upgrade();
        if (!cell) return std::nullopt;
        auto ix = cell->read(a).block_ix_at(point.y);
        if (!ix) return std::nullopt;
        return static_cast<selection::TextSelectionContentKey>(*ix);
    });
    handle_.copy_with(app, [view, cell, me](platform::App& a) -> std::string {
        auto entity = view.upgrade();
        if (!entity) return {};
        const TextViewState& s = entity->read(a);
        // The cell is read for the range only, then let go before asking for text.
        auto range = cell->block_range(s.blocks().size(), me);
        return s.selected_text_in(range);
    });
    handle_.set_focus_handler(app, [view](platform::Window& window, platform::App& a) {
        auto focus = view.update(a, [](TextViewState& s, Cx&) {
            s.set_selecting(true);
            return s.focus_handle();
        });
        // Focus moves after the update has returned, so the view isn't being updated while the
        // window reacts. A released view takes no focus.
        if (focus.ok()) window.focus(*focus);
    });
    handle_.clear_with(app, [view, cell](platform::App& a) {
        cell->reset();
        (void)view.update(a, [](TextViewState& s, Cx& cx) {
            // False leaves the participant's local-selection flag alone, since the clearing comes
            // from the participant itself.
            s.clear_local_selection(cx, false);
            cx.notify();
        });
    });
}

void TextViewSelectionAdapter::register_view(selection::ParticipantHitbox hitbox, platform::Bounds bounds,
                                             std::uint64_t order, bool self_scrolling, platform::Window& window,
                                             platform::Point offset) {
    selection::TextSelectionRegistration r;
    // Taken from the adapter's field and not from an argument, so the caller must store this
    // frame's rectangles there first.
    r.rects = rects;
    r.hitbox = hitbox;
    r.bounds = bounds;
    r.offset = offset;
    r.scope = 0;
    r.order = order;
    r.self_scrolling = self_scrolling;
    handle_.register_in_window(std::move(r), window);
}

}  // namespace base
