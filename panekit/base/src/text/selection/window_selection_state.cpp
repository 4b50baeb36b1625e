/*
 * Owns the selection of one window: its two ends, the participants registered by painting, and the
 * snapshots derived from both. Registration, gestures and frame ends change that state, then
 * publishing computes the range once and hands each participant its part. Calls that clear
 * participants return their handlers, which the caller must pass to dispatch_clear_handlers once
 * the update is over. A global registry finds the state by window id through weak references, so
 * it does not keep the state alive.
 */
#include "base/text/selection/window_selection_state.hpp"

#include <algorithm>
#include <utility>

namespace selection {

namespace {

void reset_participant(const platform::WeakEntity<SelectableTextState>& participant, ClearHandlers& handlers,
                       platform::App& app) {
    auto done = participant.update(app, [&](SelectableTextState& p, SelectableTextState::Cx& pcx) { return p.reset(pcx); });
    // A failed update adds nothing. A participant without a clear handler may add a null entry,
    // which dispatch_clear_handlers skips.
    if (done.ok() && *done) handlers.push_back(*done);
}

}  // namespace

void dispatch_clear_handlers(ClearHandlers handlers, platform::App& app) {
    if (handlers.empty()) return;
    // Handlers update their owners: never from inside the update that collected them.
    app.defer([handlers = std::move(handlers)](platform::App& a) {
        for (const ClearHandler& h : handlers)
            if (h) (*h)(a);
    });
}

// ---- the state's life

std::optional<platform::Entity<WindowSelectionState>> WindowSelectionState::existing(platform::Window& window) {
    platform::App& app = window.app();
    if (!app.has_global<SelectionStateRegistry>()) return std::nullopt;
    const auto& states = app.global<SelectionStateRegistry>().states;
    auto it = states.find(window.id());
    if (it == states.end()) return std::nullopt;
    // The registry entry is weak, so a window that is found can still yield nothing once its state
    // has been released.
    return it->second.upgrade();
}

platform::Entity<WindowSelectionState> WindowSelectionState::acquire(platform::Window& window) {
    platform::App& app = window.app();
    if (auto live = existing(window)) return *live;
    std::uint64_t scope = 0;
    auto& pending = app.default_global<PendingTextSelectionScopes>().scopes;
    // A scope activated before the state existed is used once and erased, so a later state for the
    // same window does not inherit it. Without one the scope is 0.
    if (auto it = pending.find(window.id()); it != pending.end()) {
        scope = it->second;
        pending.erase(it);
    }
    auto entity = app.new_entity<WindowSelectionState>([&](Cx& cx) {
        WindowSelectionState s(window.id(), scope);
        auto weak = cx.weak_entity();
        // A release the window never sees (it lost activation mid-drag) must
        // not leave the gesture selecting and the auto-scroll ticking.
        s.activation_ = window.observe_activation([weak](platform::Window& w, platform::App& a) {
            if (w.is_active()) return;
            (void)weak.update(a, [&](WindowSelectionState& st, Cx& c) {
                st.press_prepared = false;
                st.end(c.app());
            });
        });
        s.release_ = cx.on_release([self = cx.entity_id()](WindowSelectionState& st, platform::App& a) {
            ClearHandlers handlers = st.clear_state(a);
            if (a.has_global<SelectionStateRegistry>()) {
                auto& states = a.default_global<SelectionStateRegistry>().states;
                // The id test protects a newer state registered for the same window: releasing the
                // old one must not remove its entry.
                if (auto it = states.find(st.window_id_); it != states.end() && it->second.id() == self) states.erase(it);
            }
            dispatch_clear_handlers(std::move(handlers), a);
        });
        return s;
    });
    app.default_global<SelectionStateRegistry>().states[window.id()] = entity.downgrade();
    return entity;
}

// ---- participants

void WindowSelectionState::prune_dead_participants() {
    std::erase_if(participants, [](const auto& entry) { return !entry.second.participant.is_alive(); });
}

void WindowSelectionState::register_participant(const platform::Entity<SelectableTextState>& participant,
                                                std::shared_ptr<const TextSelectionRegistration> registration,
                                                platform::App& app) {
    std::size_t before = participants.size();
    prune_dead_participants();
    bool pruned = participants.size() != before;
    std::uint64_t id = participant.id().value;
    auto names = [&](const std::optional<SelectionEndpoint>& e) { return e && e->participant_id() == participant.id(); };
    auto old = participants.find(id);
    // A participant that scrolls itself moves its content under a still pointer. Changed bounds or
    // offset during a drag set the flag that makes the frame's end take the head again. The
    // comparison has to come before the assignment below, which replaces the old registration.
    if (selecting && registration->self_scrolling && names(anchor) && old != participants.end()) {
        const TextSelectionRegistration& was = *old->second.registration;
        if (was.bounds != registration->bounds || was.offset != registration->offset) layout_changed = true;
    }
    // Stamping the current frame number marks the participant as painted; finish_frame drops
    // entries with an older stamp.
    participants[id] = ParticipantRegistration{participant.downgrade(), std::move(registration), frame};
    // Only an end's participant (or a pruned one) can change what the others
    // see; otherwise this participant's own snapshot is all that may change.
    if (pruned || names(anchor) || names(head)) publish_snapshots(app);
    else publish_to(id, app);
}

// Returns a strong entity together with the shared registration, so the caller can use both while
// the map changes. An anchor outside any participant, or one whose participant is dead or
// unregistered, gives nothing.
std::optional<AnchorRegistration> WindowSelectionState::anchor_registration() const {
    if (!anchor || !anchor->inside || !anchor->participant) return std::nullopt;
    auto entity = anchor->participant->upgrade();
    if (!entity) return std::nullopt;
    auto it = participants.find(entity->id().value);
    if (it == participants.end()) return std::nullopt;
    return AnchorRegistration{*entity, it->second.registration};
}

// ---- publishing

std::optional<std::pair<platform::Point, platform::Point>> WindowSelectionState::active_range() const {
    if (!has_range || !anchor || !head) return std::nullopt;
    auto a = anchor->resolve(participants);
    auto h = head->resolve(participants);
    // Equal points mean an empty range, so a plain click on text publishes no snapshot until the
    // head moves away.
    if (!a || !h || *a == *h) return std::nullopt;
    return std::pair(*a, *h);
}

std::optional<TextSelectionSnapshot> WindowSelectionState::snapshot_for(
    std::uint64_t participant, const TextSelectionRegistration& r,
    const std::optional<std::pair<platform::Point, platform::Point>>& range, std::uint64_t anchor_order,
    std::uint64_t head_order) const {
    // The range test must come first: a range exists only when both ends are set, and the lines
    // below dereference them.
    if (!range || r.scope != scope) return std::nullopt;
    std::uint64_t anchor_id = anchor->participant->id().value, head_id = head->participant->id().value;
    bool is_anchor = participant == anchor_id, is_head = participant == head_id;
    // A drag may run backwards. With the anchor at order 5 and the head at order 2, the span is 2
    // to 5: order 3 gets Spans, order 6 gets nothing, the head gets StartsHere and the anchor
    // EndsHere.
    std::uint64_t low = std::min(anchor_order, head_order), high = std::max(anchor_order, head_order);
    if ((r.order < low || r.order > high) && !is_anchor && !is_head) return std::nullopt;
    // When both ends share one participant, another with the same order value would pass the test
    // above; only the holder of the ends may get a snapshot.
    if (anchor_id == head_id && !is_anchor) return std::nullopt;
    TextSelectionSnapshot s;
    s.anchor = anchor->snapshot();
    s.head = head->snapshot();
    s.window_points = range;
    s.selecting = selecting;
    if (anchor_id == head_id) s.relation = SelectionRelation::Within;
    else if (is_anchor) s.relation = anchor_order < head_order ? SelectionRelation::StartsHere : SelectionRelation::EndsHere;
    else if (is_head) s.relation = anchor_order < head_order ? SelectionRelation::EndsHere : SelectionRelation::StartsHere;
    else s.relation = SelectionRelation::Spans;
    return s;
}

// Does for one participant what publish_snapshots does for the rest. Without a range the snapshot
// stays empty, which withdraws an earlier one.
void WindowSelectionState::publish_to(std::uint64_t participant, platform::App& app) {
    auto it = participants.find(participant);
    if (it == participants.end()) return;
    auto range = active_range();
    std::optional<TextSelectionSnapshot> snap;
    if (range) {
        std::uint64_t ao = participants.at(anchor->participant->id().value).registration->order;
        std::uint64_t ho = participants.at(head->participant->id().value).registration->order;
        snap = snapshot_for(participant, *it->second.registration, range, ao, ho);
    }
    (void)it->second.participant.update(
        app, [&](SelectableTextState& p, SelectableTextState::Cx& pcx) { p.set_snapshot(std::move(snap), pcx); });
}

void WindowSelectionState::publish_snapshots(platform::App& app) {
    prune_dead_participants();
    auto range = active_range();
    // The zeros are never compared: without a range snapshot_for returns before it looks at the
    // orders.
    std::uint64_t ao = 0, ho = 0;
    if (range) {
        ao = participants.at(anchor->participant->id().value).registration->order;
        ho = participants.at(head->participant->id().value).registration->order;
    }
    for (auto& [id, entry] : participants) {
        auto snap = snapshot_for(id, *entry.registration, range, ao, ho);
        (void)entry.participant.update(
            app, [&](SelectableTextState& p, SelectableTextState::Cx& pcx) { p.set_snapshot(std::move(snap), pcx); });
    }
}

// Works in three steps: copy the open requests in one update, call the resolvers with no update
// open, then store the answers in a second update. The ends may change in between, so each answer
// is matched again by resolver and point.
void WindowSelectionState::resolve_content_keys(const platform::WeakEntity<WindowSelectionState>& state,
                                                platform::App& app) {
    struct Request {
        bool of_anchor;
        ContentKeyResolver resolver;
        platform::Point point;
        std::optional<TextSelectionContentKey> key;
    };
    std::vector<Request> requests;
    (void)state.update(app, [&](WindowSelectionState& s, Cx&) {
        if (s.anchor && s.anchor->pending_key)
            requests.push_back({true, s.anchor->pending_key->first, s.anchor->pending_key->second, std::nullopt});
        if (s.head && s.head->pending_key)
            requests.push_back({false, s.head->pending_key->first, s.head->pending_key->second, std::nullopt});
    });
    if (requests.empty()) return;
    // Resolvers read their owners: outside this state's update.
    for (Request& r : requests) r.key = (*r.resolver)(r.point, app);
    (void)state.update(app, [&](WindowSelectionState& s, Cx& cx) {
        for (const Request& r : requests) {
            std::optional<SelectionEndpoint>& end = r.of_anchor ? s.anchor : s.head;
            // Only the endpoint that asked, and only with an answer, takes the key.
            if (!end || !end->pending_key || end->pending_key->first != r.resolver ||
                end->pending_key->second != r.point || !r.key)
                continue;
            end->content_key = r.key;
            // An end that got no answer keeps its pending key and is asked again on the next call.
            end->pending_key.reset();
        }
        s.publish_snapshots(cx.app());
    });
}

// ---- clearing and frames

ClearHandlers WindowSelectionState::clear_state(platform::App& app) {
    // Must run before the anchor is reset, because it finds the participant to notify through the
    // anchor.
    stop_anchor_auto_scroll(app);
    anchor.reset();
    head.reset();
    pending_anchor.reset();
    selecting = false;
    has_range = false;
    return reset_participants(app);
}

ClearHandlers WindowSelectionState::reset_participants(platform::App& app) {
    prune_dead_participants();
    // Ids are copied out and sorted so that participants are reset, and their handlers later run,
    // in paint order and not in the map's order.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> order;  // (paint order, id)
    order.reserve(participants.size());
    for (const auto& [id, entry] : participants) order.emplace_back(entry.registration->order, id);
    std::sort(order.begin(), order.end());
    ClearHandlers handlers;
    for (const auto& [o, id] : order) reset_participant(participants.at(id).participant, handlers, app);
    return handlers;
}

ClearHandlers WindowSelectionState::finish_frame(platform::App& app) {
    // Lets the next paint queue another finish; while the flag is set, paint queues none.
    finish_scheduled = false;
    // Participants not painted in this frame drop out (in paint order).
    std::vector<std::pair<std::uint64_t, std::uint64_t>> gone;  // (order, id)
    for (const auto& [id, entry] : participants)
        if (entry.frame != frame) gone.emplace_back(entry.registration->order, id);
    std::sort(gone.begin(), gone.end());
    ClearHandlers handlers;
    for (const auto& [order, id] : gone) {
        // Copied before the erase, which destroys the entry holding it.
        auto participant = participants.at(id).participant;
        participants.erase(id);
        // A dropped participant is no longer in the map, so publish_snapshots below cannot reach
        // it; this reset is what withdraws its snapshot.
        if (participant.is_alive()) reset_participant(participant, handlers, app);
    }
    publish_snapshots(app);
    // Advanced only after the comparison above. In frame 7 an entry stamped 7 stays and one
    // stamped 6 goes; the next paint then stamps 8, and whatever still carries 7 at its end is
    // dropped.
    ++frame;
    return handlers;
}

}  // namespace selection
