#pragma once
// What the window-wide text selection tells one participant (a piece of
// read-only text): where the two ends lie and how the participant relates to
// them. Plain values, compared exactly, so an unchanged selection costs the
// participant nothing.

#include <cstdint>
#include <optional>
#include <utility>

#include "platform/entity.hpp"
#include "platform/geometry.hpp"

namespace selection {

// A position inside a participant's content that survives scrolling and
// re-layout (a rich text view uses the index of the block under a point).
using TextSelectionContentKey = std::uint64_t;

// Where a participant lies in the selection; earlier and later follow the paint order.
enum class SelectionRelation : std::uint8_t {
    Within = 0,      // both ends lie here
    EndsHere = 1,    // the later end lies here: selected from the beginning to it
    StartsHere = 2,  // the earlier end lies here: selected from it to the end
    Spans = 3,       // wholly between the two ends
};

struct EndpointSnapshot {
    std::optional<TextSelectionContentKey> content_key;
    std::optional<platform::EntityId> participant;
    platform::Point point;  // relative to its participant
    bool operator==(const EndpointSnapshot&) const = default;
};

struct TextSelectionSnapshot {
    EndpointSnapshot anchor;
    EndpointSnapshot head;
    // Window positions of the anchor and the head.
    std::optional<std::pair<platform::Point, platform::Point>> window_points;
    bool selecting = false;
    SelectionRelation relation = SelectionRelation::Within;
    bool operator==(const TextSelectionSnapshot&) const = default;
};

// Emitted by a participant to its owner.
struct TextSelectionEvent {
    enum class Kind : std::uint8_t {
        Snapshot,    // `snapshot`: none means no selection touches the participant
        ScrollStep,  // `scroll_step`: scroll the content by this step; none means stop
        Cleared,
    };
    Kind kind = Kind::Cleared;
    std::optional<TextSelectionSnapshot> snapshot;
    std::optional<float> scroll_step;

    static TextSelectionEvent of_snapshot(std::optional<TextSelectionSnapshot> s) {
        return {Kind::Snapshot, std::move(s), std::nullopt};
    }
    static TextSelectionEvent of_scroll_step(std::optional<float> step) { return {Kind::ScrollStep, std::nullopt, step}; }
    static TextSelectionEvent cleared() { return {Kind::Cleared, std::nullopt, std::nullopt}; }
};

}  // namespace selection
