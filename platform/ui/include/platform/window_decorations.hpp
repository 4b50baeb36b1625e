#pragma once

// Who draws a window's frame. With server-side decorations the window manager
// frames the window (what SDL windows on X11 get); with client-side ones the
// application draws its own frame, shadow and resize zones, and is told which
// edges are tiled against the screen or other windows (a tiled edge has no
// shadow room and cannot be dragged).

namespace platform {

struct Tiling {
    bool top = false;
    bool left = false;
    bool right = false;
    bool bottom = false;

    static Tiling tiled() { return {true, true, true, true}; }
    bool is_tiled() const { return top || left || right || bottom; }
    bool all() const { return top && left && right && bottom; }
    bool operator==(const Tiling&) const = default;
};

struct Decorations {
    enum class Kind { server, client };
    Kind kind = Kind::server;
    Tiling tiling;  // read only for client-side decorations

    static Decorations server_side() { return {}; }
    static Decorations client_side(Tiling tiling = {}) { return {Kind::client, tiling}; }
    bool is_client() const { return kind == Kind::client; }
    bool operator==(const Decorations&) const = default;
};

// An edge or corner a window is resized from.
enum class ResizeEdge { top, top_right, right, bottom_right, bottom, bottom_left, left, top_left };

}  // namespace platform
