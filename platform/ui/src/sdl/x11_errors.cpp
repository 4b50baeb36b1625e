#include "sdl/x11_errors.hpp"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace platform {

namespace {

XErrorHandler previous_handler = nullptr;

int filter_x_error(Display* display, XErrorEvent* error) {
    // The window a wake-up was sent to is gone: nothing waits on it any more.
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
    return previous_handler ? previous_handler(display, error) : 0;
}

}  // namespace

void drop_x_errors_of_late_wakes() {
    XErrorHandler before = XSetErrorHandler(filter_x_error);
    if (before != filter_x_error) previous_handler = before;
}

}  // namespace platform
