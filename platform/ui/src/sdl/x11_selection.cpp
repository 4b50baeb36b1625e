/*
 * Reads another client's selection by asking its owner to write the answer into a property of a
 * private, unmapped window. The connection, window and atoms are set up once and shared by later
 * reads. A read requests the conversion, waits for the notice and then collects the property,
 * whose deletion is also what keeps a transfer in pieces moving.
 */
#include "sdl/x11_selection.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

namespace platform {

struct X11SelectionReader::Connection {
    Display* display = nullptr;
    Window window = 0;
    Atom clipboard = 0, primary = 0, utf8 = 0, incr = 0, target = 0;
    ~Connection() {
        if (!display) return;
        if (window) XDestroyWindow(display, window);
        XCloseDisplay(display);
    }
};

namespace {

using Clock = std::chrono::steady_clock;

// The next event for our window of `type`, waiting until `deadline`.
bool next_event(Display* display, Window window, int type, XEvent& event, Clock::time_point deadline) {
    for (;;) {
        // Takes out only a matching event and leaves others queued. Checking before the deadline
        // also returns an event that was already there when time ran out.
        if (XCheckTypedWindowEvent(display, window, type, &event)) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left)) < 0) return false;
        // Reads what arrived into Xlib's queue.
        XEventsQueued(display, QueuedAfterReading);
    }
}

// The property's whole value, deleted once read (which tells an INCR owner to
// send the next piece). Absent when the property is missing.
std::optional<std::string> take_property(Display* display, Window window, Atom property, Atom& type) {
    std::string out;
    long offset = 0;
    for (;;) {
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // Lengths and offsets of this call are in 32-bit units; a megabyte a call.
        if (XGetWindowProperty(display, window, property, offset, 1L << 18, False, AnyPropertyType, &type, &format,
                               &count, &after, &data) != Success)
            return std::nullopt;
        if (type == None) {
            if (data) XFree(data);
            return std::nullopt;
        }
        const std::size_t bytes = count * static_cast<unsigned long>(format / 8);
        if (data) {
            out.append(reinterpret_cast<const char*>(data), bytes);
            XFree(data);
        }
        // A full call brings 1048576 bytes of 8-bit text and moves the offset by 262144 units, so
        // a value of 2.5 MiB takes three calls.
        offset += static_cast<long>(bytes / 4);
        if (after == 0) break;
    }
    // Deleted only after the last part is read, since an INCR owner may write the next piece as
    // soon as the property is gone.
    XDeleteProperty(display, window, property);
    XFlush(display);
    return out;
}

}  // namespace

std::unique_ptr<X11SelectionReader> X11SelectionReader::connect() {
    auto c = std::make_unique<Connection>();
    c->display = XOpenDisplay(nullptr);
    if (!c->display) return nullptr;
    Display* d = c->display;
    c->window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    // Without this mask the server would not report the property changes that announce pieces;
    // SelectionNotify arrives without one.
    XSelectInput(d, c->window, PropertyChangeMask);
    c->clipboard = XInternAtom(d, "CLIPBOARD", False);
    c->primary = XInternAtom(d, "PRIMARY", False);
    c->utf8 = XInternAtom(d, "UTF8_STRING", False);
    c->incr = XInternAtom(d, "INCR", False);
    c->target = XInternAtom(d, "QUORVEL_CLIPBOARD", False);
    return std::unique_ptr<X11SelectionReader>(new X11SelectionReader(std::move(c)));
}

X11SelectionReader::X11SelectionReader(std::unique_ptr<Connection> connection) : connection_(std::move(connection)) {}

X11SelectionReader::~X11SelectionReader() = default;

unsigned long X11SelectionReader::owner(Selection which) {
    return XGetSelectionOwner(connection_->display, which == Selection::primary ? connection_->primary
                                                                                 : connection_->clipboard);
}

std::optional<std::string> X11SelectionReader::read(Selection which, std::chrono::milliseconds idle_limit) {
    Connection& c = *connection_;
    Display* d = c.display;
    const Atom selection = which == Selection::primary ? c.primary : c.clipboard;
    if (XGetSelectionOwner(d, selection) == None) return std::nullopt;
    XDeleteProperty(d, c.window, c.target);
    XConvertSelection(d, selection, c.utf8, c.target, c.window, CurrentTime);
    XFlush(d);
    XEvent event;
    if (!next_event(d, c.window, SelectionNotify, event, Clock::now() + idle_limit)) return std::nullopt;
    if (event.xselection.property == None) return std::nullopt;
    // Notifications of the answer's own property changes are not pieces yet.
    while (XCheckTypedWindowEvent(d, c.window, PropertyNotify, &event)) {
    }
    Atom type = None;
    // The queue is emptied before this call because its delete lets an INCR owner write the first
    // piece; emptied afterwards, that piece's notification could be lost.
    auto value = take_property(d, c.window, c.target, type);
    if (!value || type != c.incr) return value;
    // In pieces: each new value of the property is the next one, an empty one the end.
    std::string text;
    for (;;) {
        do {
            // Each wait gets a new deadline, so the limit bounds the silence and not the whole
            // transfer: at one second, ten pieces 0.9 seconds apart still arrive. Our own deletes
            // also notify, with another state, and are passed over.
            if (!next_event(d, c.window, PropertyNotify, event, Clock::now() + idle_limit)) return std::nullopt;
        } while (event.xproperty.atom != c.target || event.xproperty.state != PropertyNewValue);
        auto piece = take_property(d, c.window, c.target, type);
        if (!piece) return std::nullopt;
        // A property that exists without data gives an empty string, a missing one nullopt, which
        // keeps the end apart from a failure.
        if (piece->empty()) return text;
        text += *piece;
    }
}

}  // namespace platform
