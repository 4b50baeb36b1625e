#pragma once

// The two ways a desktop session ends a program that SDL does not turn into
// its quit event, made to end it the way SIGTERM does, so that the loop
// returns and the program keeps what it holds:
// - SIGHUP (the terminal it was started from closed, a session manager) is
//   passed on as SIGTERM, unless the program was started with SIGHUP ignored
//   (nohup), which is then respected.
// - A lost connection to the X server (logout, the server ending) reaches
//   Xlib's fatal IO error handler, which must not return and after which no
//   X call can be made: `on_lost` runs there, on the UI thread, then the
//   process ends with status 1 without running exit handlers (SDL's would
//   talk to the dead server). When the loss is seen first by another thread
//   (a wake-up sent from a worker), that thread waits for the UI thread to
//   see it too, and ends the process itself after a few seconds.
// Both are installed once, after SDL started, from the UI thread.

#include <functional>

namespace platform {

void pass_hangup_on_as_termination();
void on_lost_x_connection(std::function<void()> on_lost);

}  // namespace platform
