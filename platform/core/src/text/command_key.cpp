#include "platform/command_key.hpp"

namespace platform {

CommandKeyReading read_command_key(bool control, bool alt, bool shift, std::string_view key) {
    CommandKeyReading out{control, alt, shift, std::string(key)};
    // The Mac's line and document moves, as Linux writes them.
    if (!control) {
        if (!alt && (key == "left" || key == "right")) {
            out.key = key == "left" ? "home" : "end";
            return out;
        }
        if (!alt && (key == "up" || key == "down")) {
            out.control = true;
            out.key = key == "up" ? "home" : "end";
            return out;
        }
        if (alt && !shift && (key == "up" || key == "down")) {
            // Adding a cursor above or below.
            out.alt = false;
            out.control = out.shift = true;
            return out;
        }
        if (!alt && !shift && (key == "backspace" || key == "delete")) {
            // Deleting to the line's start or end.
            out.control = out.shift = true;
            return out;
        }
    }
    out.control = out.alt = true;
    return out;
}

}  // namespace platform
