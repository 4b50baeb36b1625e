#pragma once

// SDL wakes its event wait from other threads (timers, posted work) by sending
// an X event to one of its windows. A wake sent just as that window is
// destroyed draws a BadWindow error, and Xlib's default handler ends the
// process over it (often while SDL quits, which reads the last replies). Called
// before SDL starts, so that SDL's own handler passes errors on to this one and
// SDL puts this one back when it quits: that error is dropped, every other one
// goes to the handler that was in place.
namespace platform {

void drop_x_errors_of_late_wakes();

}  // namespace platform
