#pragma once
// The keystroke interceptor: the first code of the application that sees a
// key press, in every window, before the key bindings and the text inputs.
//
// Stage A, the minibuffer (through `MinibufferGlobal`, skipped while it is
// not set): any key clears a shown message; with a prompt open, C-g and
// escape cancel it and give the focus back to the editor, tab completes a
// text prompt (its candidates, else a path with "~" expanded), and a
// single-key prompt takes its key and swallows every other one. Other keys
// of a text prompt go on to its input. Stage B never runs while a prompt is open.
//
// Stage B, the universal argument (`UaGlobal`): C-u gives 4 and multiplies
// by 4, digits type a number, and the next key consumes the count: C-c hands
// it to the Org editor as `PrefixArg` and goes on to start its chord; tab
// changes the outline visibility; a movement or deletion key is dispatched to
// the key's window that many times; a printable key is typed that many times
// into the main window's editor as one insert; any other key is consumed.
// Counts saturate: C-u stops at 4^15, a typed number at 2^32−1, one key
// dispatches at most 10,000 actions and types at most 1,000,000 characters,
// and a capped count says "Count limited to {}".
//
// UI thread only. Neither the minibuffer, the editor nor `UaGlobal` is held
// while a prompt callback runs or an action is dispatched.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/keystroke.hpp"
#include "platform/subscription.hpp"

namespace platform {
class App;
class Window;
}  // namespace platform

namespace quorvel {

inline constexpr std::uint32_t max_universal_count = 1u << 30;  // 4^15
inline constexpr std::uint32_t max_repeated_actions = 10'000;
inline constexpr std::size_t max_typed_characters = 1'000'000;

// Installs the interceptor for the life of the returned subscription.
platform::Subscription install_keystroke_interceptor(platform::App& app);

// One key press; true stops it.
bool intercept_keystroke(const platform::Keystroke& keystroke, platform::Window& window, platform::App& app);

// The minibuffer's chord text for the pending keystrokes: none when nothing is
// pending, else the handed-over prefix, the keys in Emacs notation joined by
// blanks, and "-" ("C-u 12 C-c C-x-").
std::optional<std::string> pending_keys_text(const std::vector<platform::Keystroke>& pending,
                                             const std::optional<std::string>& prefix);

}  // namespace quorvel
