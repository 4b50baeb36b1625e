#pragma once
// How much of a narrow window the sidebar takes: the editor keeps
// `min_editor_width`, and the sidebar's panes give way for it, the favourites
// pane first (down to its least width), then the folder pane; when both no
// longer fit side by side the favourites pane is left out and the folder pane
// takes the room alone. The stored pane widths stay as the user dragged them:
// a wider window shows them again. Pure arithmetic.

namespace quorvel {

// The least width the editor keeps beside the panels: some twenty characters.
inline constexpr float min_editor_width = 220;
// The least width at which the folder pane stays beside the favourites pane.
inline constexpr float min_folder_pane_width = 160;
// The favourites pane is never drawn narrower.
inline constexpr float min_favorites_pane_width = 120;

struct SidebarFit {
    float left = 0;   // the favourites pane, 0 when left out
    float right = 0;  // the folder pane
    bool left_shown = true;
    // The sidebar's width: both panes and the divider between them.
    float total() const { return left_shown ? left + 1 + right : right; }
};

// `left` and `right` are the stored pane widths.
SidebarFit fit_sidebar(float window_width, float left, float right);

// The least width the pane beside the editor is shown at.
inline constexpr float min_side_panel_width = 120;

// The width of the pane beside the editor (graph, backlinks): its share of
// the width the sidebar leaves, less whatever the editor needs to keep
// `min_editor_width` (the 1 px divider included); 0 when that leaves it
// narrower than `min_side_panel_width`.
float side_panel_width(float content_width, float fraction);

}  // namespace quorvel
