#pragma once

// A frame laid out with a size it measured while drawing (a popup placed
// against its trigger, rows that follow the width of their pane) is only a
// first pass: the element asks for the frame to be drawn again before it is
// shown. Such a frame is never presented, reported or hit-tested: the run loop
// draws the window again at once, so a press aimed at what is on screen meets
// the same boxes.
//
// A plain `Window::refresh` keeps its meaning (draw the next frame in the next
// turn); animations use that one, so they still draw one frame per turn.
// UI thread only.

namespace platform {

class Window;

// Asks for `window` to be drawn again before its current frame is shown.
// Called while drawing (from prepaint or paint).
void redraw_before_showing(Window& window);

// Whether the frame just drawn asked to be drawn again before it is shown;
// a report of what is on screen skips such a frame.
bool redraw_requested(const Window& window);

// Called by `Window::draw` as a frame starts: the request belonged to the last one.
void clear_redraw_request(Window& window);

// Draws a dirty window for showing: once, then again while the frame asks
// for it, at most `max_passes` times in all. Returns the frames drawn.
int draw_for_showing(Window& window, int max_passes = 4);

}  // namespace platform
