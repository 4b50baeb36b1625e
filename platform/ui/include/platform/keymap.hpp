#pragma once

// Key bindings and their resolution. Matching bindings are ranked by the
// depth of the context they match (deeper first), then by when they were bound
// (later first). A binding without an action is a disabling binding: when it
// ranks first among the matches, the search ends and its keys do nothing.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/action.hpp"
#include "platform/key_context.hpp"
#include "platform/keystroke.hpp"

namespace platform {

struct KeyBinding {
    std::vector<Keystroke> keystrokes;
    std::shared_ptr<const Action> action;  // null: disables these keys here
    std::optional<ContextPredicate> context;

    // `context` empty or absent: a global binding.
    static Result<KeyBinding> make(std::string_view keystrokes, const Action& action,
                                   std::optional<std::string_view> context = std::nullopt);
    static Result<KeyBinding> disabled(std::string_view keystrokes, std::optional<std::string_view> context = std::nullopt);
    bool is_disabled() const { return action == nullptr; }
};

struct KeyMatch {
    // Complete matches, best first; the first disabled one cuts the list.
    std::vector<const KeyBinding*> bindings;
    // Some binding continues with more keystrokes after these.
    bool pending = false;
};

class Keymap {
public:
    void add(KeyBinding binding);
    void add(std::vector<KeyBinding> bindings);
    void clear();
    const std::vector<KeyBinding>& bindings() const { return bindings_; }
    // Every binding of an equal action, most recently bound first.
    std::vector<const KeyBinding*> bindings_for_action(const Action& action) const;
    // Resolves `keys` (pending keystrokes plus the new one) at `path`.
    KeyMatch match(const std::vector<Keystroke>& keys, const std::vector<KeyContext>& path) const;
    // Bumped on every change, so caches can tell.
    std::uint64_t version() const { return version_; }

private:
    std::vector<KeyBinding> bindings_;
    std::uint64_t version_ = 0;
};

}  // namespace platform
