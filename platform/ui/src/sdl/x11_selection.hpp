#pragma once
// The clipboard or primary selection of another X client, read as text over a display connection of
// our own. SDL's own reader gives up on transfers in pieces (the INCR protocol
// owners use for large texts, from about a megabyte), so a large paste came
// back empty. This reader follows the pieces; its events never reach SDL's
// queue. UI thread only; it blocks while the owner answers, for at most
// `idle_limit` between two pieces.
//
// It must not be asked about a selection this process owns: the owner's
// window would only answer from the event loop the read is blocking.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class X11SelectionReader {
public:
    // Absent without an X display to connect to.
    static std::unique_ptr<X11SelectionReader> connect();
    ~X11SelectionReader();
    X11SelectionReader(const X11SelectionReader&) = delete;
    X11SelectionReader& operator=(const X11SelectionReader&) = delete;

    // The clipboard, or the primary selection (the text last selected).
    enum class Selection { clipboard, primary };
    // The window that owns the selection now, 0 for none.
    unsigned long owner(Selection which);
    // The selection's text as UTF-8 (bytes as the owner sent them); absent when
    // nobody owns it, the owner has no text or stops answering.
    std::optional<std::string> read(Selection which, std::chrono::milliseconds idle_limit = std::chrono::seconds(1));

private:
    struct Connection;
    explicit X11SelectionReader(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> connection_;
};

}  // namespace platform
