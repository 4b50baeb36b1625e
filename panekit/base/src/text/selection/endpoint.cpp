/*
 * Maps a pointer position to a selection endpoint anchored in one of the window's text
 * participants, and back to a window position. WindowSelectionState::endpoint picks the
 * participant and stores the point relative to it, so resolve can follow that participant when its
 * origin or offset changes. Coordinates are compared in a total order of floats, which keeps the
 * choice well defined even for NaN.
 */
#include "base/text/selection/endpoint.hpp"

#include <bit>
#include <tuple>

#include "base/text/selection/window_selection_state.hpp"

namespace selection {

namespace {

// Integer order of the keys is the order of the floats: -2 sorts below -1, and -0 gets key -1,
// just below +0 with key 0.
std::int32_t total_order_key(float f) {
    auto bits = std::bit_cast<std::int32_t>(f);
    // Negative floats grow more negative with their magnitude bits: flip those.
    return bits < 0 ? bits ^ 0x7fffffff : bits;
}

// Negating the swapped test is valid only because the order is total; with plain `<` a NaN would
// pass.
bool total_less_equal(float a, float b) { return !total_less(b, a); }

// Left and top edges count as inside, right and bottom do not, so rectangles that touch never both
// claim a point.
bool over_text(const TextSelectionRegistration& r, platform::Point p) {
    for (const platform::Bounds& b : r.rects)
        if (total_less_equal(b.left(), p.x) && total_less(p.x, b.left() + b.size.width) && total_less_equal(b.top(), p.y) &&
            total_less(p.y, b.top() + b.size.height))
            return true;
    return false;
}

}  // namespace

bool total_less(float a, float b) { return total_order_key(a) < total_order_key(b); }

ParticipantHitbox ParticipantHitbox::insert(platform::Window& window, platform::Bounds bounds) {
    return {window.insert_hitbox(bounds), window.content_mask()};
}

// Undoes the subtraction in endpoint() with the current registration: a point stored as 50 with
// origin 100 and offset -20 resolves to 130, and to 100 once the offset is -50. Empty when there
// is no participant, or it is gone from the table or dead.
std::optional<platform::Point> SelectionEndpoint::resolve(const ParticipantTable& participants) const {
    if (!participant) return std::nullopt;
    auto it = participants.find(participant->id().value);
    if (it == participants.end() || !it->second.participant.is_alive()) return std::nullopt;
    const TextSelectionRegistration& r = *it->second.registration;
    return point + r.bounds.origin + r.offset;
}

std::optional<platform::EntityId> SelectionEndpoint::participant_id() const {
    if (!participant) return std::nullopt;
    return participant->id();
}

EndpointSnapshot SelectionEndpoint::snapshot() const { return {content_key, participant_id(), point}; }

SelectionEndpoint WindowSelectionState::endpoint(platform::Point position, platform::Window& window) {
    prune_dead_participants();
    // The best entry by (measure, order, id); `measure` is already signed so
    // that smaller is better.
    struct Candidate {
        const ParticipantRegistration* entry = nullptr;
        std::int64_t measure = 0;
        std::uint64_t order = 0, id = 0;
        // Ties fall to the lower order and then the lower id, so the result does not depend on how
        // the table is walked.
        void offer(const ParticipantRegistration* e, std::int64_t m, std::uint64_t o, std::uint64_t i) {
            if (entry && std::tie(m, o, i) >= std::tie(measure, order, id)) return;
            *this = {e, m, o, i};
        }
    };
    Candidate hovered, above, topmost;
    std::int32_t pointer_y = total_order_key(position.y);
    for (const auto& [id, entry] : participants) {
        const TextSelectionRegistration& r = *entry.registration;
        if (r.scope != scope) continue;
        std::int32_t top = total_order_key(r.bounds.top());
        // Where participants overlap, the smallest hovered area wins, so 100 by 20 beats an
        // enclosing 400 by 300.
        if (window.is_hitbox_hovered(r.hitbox.id))
            hovered.offer(&entry, total_order_key(r.bounds.size.width * r.bounds.size.height), r.order, id);
        // Negated so that the lowest top at or above the pointer wins: at y 50, a top of 40 beats
        // 10. Widening comes first, as negating the smallest 32-bit value would overflow.
        if (top <= pointer_y) above.offer(&entry, -static_cast<std::int64_t>(top), r.order, id);
        topmost.offer(&entry, top, r.order, id);
    }
    SelectionEndpoint out;
    // The topmost entry serves only when the pointer is over none and above all of them.
    const ParticipantRegistration* pick = hovered.entry ? hovered.entry : above.entry ? above.entry : topmost.entry;
    if (!pick) {
        // Without a participant the point stays in window coordinates, and resolve gives nothing
        // for it.
        out.point = position;
        return out;
    }
    const TextSelectionRegistration& r = *pick->registration;
    out.participant = pick->participant;
    out.point = position - r.bounds.origin - r.offset;
    out.inside = pick == hovered.entry;
    out.over_text = out.inside && over_text(r, position);
    if (auto entity = pick->participant.upgrade()) {
        const ContentKeyResolver& resolver = entity->read(window.app()).content_key_resolver();
        // The resolver is stored with the point, not called here.
        if (resolver) out.pending_key = std::make_pair(resolver, out.point);
    }
    return out;
}

}  // namespace selection
