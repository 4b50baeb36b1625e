#pragma once

// The input-method interface an editable element registers for the focused
// element each frame. Offsets are UTF-16 code units, as input methods count.

#include <optional>
#include <string>
#include <string_view>

#include "platform/geometry.hpp"

namespace platform {

struct Utf16Range {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const Utf16Range&) const = default;
};

struct Utf16Selection {
    Utf16Range range;
    bool reversed = false;
};

class InputHandler {
public:
    virtual ~InputHandler() = default;
    // The text of `range`; `adjusted` receives the range actually returned.
    virtual std::optional<std::string> text_for_range(Utf16Range range, std::optional<Utf16Range>* adjusted) = 0;
    virtual std::optional<Utf16Selection> selected_text_range(bool ignore_disabled) = 0;
    virtual std::optional<Utf16Range> marked_text_range() = 0;
    virtual void unmark_text() = 0;
    // `range` none: the marked range, else the selection.
    virtual void replace_text_in_range(std::optional<Utf16Range> range, std::string_view text) = 0;
    virtual void replace_and_mark_text_in_range(std::optional<Utf16Range> range, std::string_view text,
                                                std::optional<Utf16Range> new_selected_range) = 0;
    virtual std::optional<Bounds> bounds_for_range(Utf16Range range) = 0;
    virtual std::optional<std::size_t> character_index_for_point(Point point) = 0;
    // Whether the element accepts text input now (not disabled or read-only).
    virtual bool accepts_text_input() { return true; }
    // Whether the text is secret (a password): the backend turns input methods
    // off while such an input has the focus, so composed text never passes
    // through them; typing then arrives as plain key presses.
    virtual bool is_masked() { return false; }
};

}  // namespace platform
