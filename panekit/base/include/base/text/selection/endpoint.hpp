#pragma once
// One end of the window-wide text selection: the participant a window
// position belongs to and the position relative to it, so the end moves with
// the participant's content when it scrolls or is laid out again.

#include <memory>
#include <optional>
#include <utility>

#include "base/text/selection/registration.hpp"
#include "base/text/selection/selectable_text_state.hpp"
#include "base/text/selection/snapshot.hpp"

namespace selection {

struct SelectionEndpoint {
    // Resolved key of the position; absent until the participant's resolver answered.
    std::optional<TextSelectionContentKey> content_key;
    std::optional<platform::WeakEntity<SelectableTextState>> participant;
    // Window position minus the participant's bounds origin and offset; the
    // window position itself when no participant was found.
    platform::Point point;
    // The key request still to make: the participant's resolver and the point.
    std::optional<std::pair<ContentKeyResolver, platform::Point>> pending_key;
    bool inside = false;     // over the participant's hitbox when taken
    bool over_text = false;  // inside one of its text rectangles

    // The window position, while the participant is alive and registered.
    std::optional<platform::Point> resolve(const ParticipantTable& participants) const;
    std::optional<platform::EntityId> participant_id() const;
    EndpointSnapshot snapshot() const;
};

// Coordinates compare by a total order (negative zero before positive zero):
// the bit patterns mapped to signed integers.
bool total_less(float a, float b);

}  // namespace selection
