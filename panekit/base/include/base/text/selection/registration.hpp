#pragma once
// What a participant of the window-wide text selection reports every frame it
// is painted, and the window's table of those reports. The registration is
// shared (reference-counted) between the table and the lookups of endpoints;
// the table holds the participant weakly, so a dropped participant is pruned.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/entity.hpp"
#include "platform/geometry.hpp"
#include "platform/window.hpp"

namespace selection {

class SelectableTextState;

// The participant's hitbox (inserted in its prepaint) with the content mask in
// force when it was inserted: the visible area of the scroll container around it.
struct ParticipantHitbox {
    platform::HitboxId id = 0;
    platform::Bounds content_mask;

    // Inserts a hitbox over `bounds` and records the current content mask.
    static ParticipantHitbox insert(platform::Window& window, platform::Bounds bounds);
};

struct TextSelectionRegistration {
    // Areas covered by text, in window coordinates; a point is over text when
    // it lies in one of them (left and top edges inclusive).
    std::vector<platform::Bounds> rects;
    ParticipantHitbox hitbox;
    platform::Bounds bounds;  // window coordinates
    platform::Point offset;   // a further translation of the content (its scroll position)
    std::uint64_t scope = 0;
    std::uint64_t order = 0;  // paint order in the frame, from 1
    // Scrolls its own content during a drag instead of the window auto-scroll.
    bool self_scrolling = false;
};

struct ParticipantRegistration {
    platform::WeakEntity<SelectableTextState> participant;
    std::shared_ptr<const TextSelectionRegistration> registration;
    std::uint64_t frame = 0;  // the window state's frame when it registered
};

// Keyed by the participant's entity id.
using ParticipantTable = std::unordered_map<std::uint64_t, ParticipantRegistration>;

}  // namespace selection
