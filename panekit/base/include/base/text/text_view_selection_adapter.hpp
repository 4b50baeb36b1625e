#pragma once
// Joins one rich text view to the window-wide text selection. The view's
// participant answers content keys with block indices; the window's snapshots
// are turned into the range of blocks the view copies, and the participant's
// focus, clear and copy callbacks reach the view through a weak handle.
//
// The view element clears `rects` before painting, its inline texts append
// what they paint, and the element registers the view after painting. UI
// thread only.

#include "base/text/selection/selectable_text_state.hpp"
#include "base/text/selection/snapshot.hpp"
#include "platform/entity.hpp"
#include "platform/geometry.hpp"
#include "platform/window.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace base {

class TextViewState;

// What the view last saw of the window selection; shared by the event
// subscription and the copy and clear callbacks.
struct VirtualBlockSelection {
    std::optional<selection::EndpointSnapshot> anchor;
    std::optional<selection::TextSelectionContentKey> anchor_key;  // only when the anchor lies in this view
    std::optional<selection::EndpointSnapshot> head;
    std::optional<selection::TextSelectionContentKey> head_key;  // only when the head lies in this view
    selection::SelectionRelation relation = selection::SelectionRelation::Within;

    void update(const std::optional<selection::TextSelectionSnapshot>& snapshot, platform::EntityId participant);
    void reset() { *this = VirtualBlockSelection{}; }
    // The blocks this view contributes for a document of `block_count` blocks;
    // none when the view has no part in the selection.
    std::optional<std::pair<std::size_t, std::size_t>> block_range(std::size_t block_count,
                                                                   platform::EntityId participant) const;
};

class TextViewSelectionAdapter {
public:
    TextViewSelectionAdapter(platform::WeakEntity<TextViewState> view, platform::App& app);

    // Called from the view element's paint, after its blocks painted.
    void register_view(selection::ParticipantHitbox hitbox, platform::Bounds bounds, std::uint64_t order,
                       bool self_scrolling, platform::Window& window, platform::Point offset);

    const selection::TextSelectionHandle& handle() const { return handle_; }
    const std::shared_ptr<VirtualBlockSelection>& cell() const { return cell_; }

    std::optional<std::uint64_t> seen_version;
    std::vector<platform::Bounds> rects;  // window coordinates, this frame

private:
    selection::TextSelectionHandle handle_;
    std::shared_ptr<VirtualBlockSelection> cell_ = std::make_shared<VirtualBlockSelection>();
};

}  // namespace base
