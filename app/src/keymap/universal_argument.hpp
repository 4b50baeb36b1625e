#pragma once
// The universal-argument (C-u) state of the keystroke interceptor, held by the
// `UaGlobal` global. Start-up stores it idle with no editor; the main window
// attaches its editor; only the interceptor changes the state. `prefix_text`
// is the argument's text handed over with C-c ("C-u ", "C-u 12 "), shown in
// front of the pending chord until the next key pressed with no chord pending.
#include <cstdint>
#include <optional>
#include <string>

#include "org_editor/editor.hpp"
#include "platform/entity.hpp"

namespace quorvel {

struct UaState {
    enum class Mode { Idle, Universal, Digits };
    Mode mode = Mode::Idle;
    std::uint32_t digits = 0;  // the typed number, in Digits mode
    std::uint32_t count = 4;   // 4, 16, 64 … in Universal mode

    // The minibuffer text of a pending argument: none when idle, "C-u 12-" for
    // a typed 12, "C-u C-u-" for a count of 16. The number of "C-u" is the
    // rounded base-4 logarithm of the count, kept between 1 and 15 so that a
    // count below 4 (even 0) or a saturated one still gives a sensible text.
    std::optional<std::string> display() const;
};

struct UaGlobal {
    std::optional<std::string> prefix_text;
    std::optional<platform::WeakEntity<org_editor::OrgEditor>> editor;
    UaState state;
};

}  // namespace quorvel
