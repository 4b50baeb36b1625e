/*
 * Holds key bindings in the order they were added and finds those that a run of typed keystrokes
 * completes, or could still complete, within a path of key contexts. Lookups return pointers into
 * bindings_, so these must not be kept across an add or a clear; version_ rises with each such
 * change.
 */
#include "platform/keymap.hpp"

#include <algorithm>

namespace platform {

namespace {

// A binding's keystroke matches a typed one by key and modifiers, or by the
// character typed: "^" matches shift-6 on a layout where that types "^". Only
// a character other than the key itself counts, so that "cmd-z" is never
// taken for "cmd-shift-z".
bool keystroke_matches(const Keystroke& bound, const Keystroke& typed) {
    if (bound.same_key(typed)) return true;
    if (!typed.key_char || typed.key_char->empty() || *typed.key_char == typed.key || bound.key != *typed.key_char)
        return false;
    // Shift is left out because the typed character already reflects it: a bound "^" has no shift
    // while the typed shift-6 does. Control, alt and the rest must still agree.
    Modifiers m = typed.modifiers;
    m.shift = false;
    Modifiers b = bound.modifiers;
    b.shift = false;
    return b == m;
}

Result<KeyBinding> build(std::string_view keystrokes, std::shared_ptr<const Action> action,
                         std::optional<std::string_view> context) {
    auto keys = parse_keystrokes(keystrokes);
    if (!keys) return keys.error();
    KeyBinding b;
    b.keystrokes = std::move(keys).value();
    b.action = std::move(action);
    // An empty context is the same as none, and the binding then applies everywhere.
    if (context && !context->empty()) {
        auto pred = ContextPredicate::parse(*context);
        if (!pred) return pred.error();
        b.context = std::move(pred).value();
    }
    return b;
}

}  // namespace

Result<KeyBinding> KeyBinding::make(std::string_view keystrokes, const Action& action,
                                    std::optional<std::string_view> context) {
    return build(keystrokes, std::shared_ptr<const Action>(action.boxed_clone()), context);
}

Result<KeyBinding> KeyBinding::disabled(std::string_view keystrokes, std::optional<std::string_view> context) {
    // The null action marks the binding as disabled; bindings_for_action passes over it.
    return build(keystrokes, nullptr, context);
}

void Keymap::add(KeyBinding binding) {
    bindings_.push_back(std::move(binding));
    ++version_;
}

void Keymap::add(std::vector<KeyBinding> bindings) {
    for (auto& b : bindings) bindings_.push_back(std::move(b));
    ++version_;
}

void Keymap::clear() {
    bindings_.clear();
    ++version_;
}

std::vector<const KeyBinding*> Keymap::bindings_for_action(const Action& action) const {
    std::vector<const KeyBinding*> out;
    // Walks backwards so that the latest binding comes first.
    for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it)
        if (it->action && it->action->equals(action)) out.push_back(&*it);
    return out;
}

KeyMatch Keymap::match(const std::vector<Keystroke>& keys, const std::vector<KeyContext>& path) const {
    struct Ranked {
        std::size_t depth;
        std::size_t index;
    };
    std::vector<Ranked> complete;
    KeyMatch out;
    for (std::size_t i = 0; i < bindings_.size(); ++i) {
        const KeyBinding& b = bindings_[i];
        // With "ctrl-k" typed, a binding for "ctrl-k" is complete and one for "ctrl-k ctrl-s" is
        // pending. A binding shorter than what was typed can be neither.
        if (b.keystrokes.size() < keys.size()) continue;
        bool prefix = true;
        for (std::size_t k = 0; k < keys.size() && prefix; ++k) prefix = keystroke_matches(b.keystrokes[k], keys[k]);
        if (!prefix) continue;
        // Depth 0 is kept by bindings without a context, which puts them below those whose context
        // matched.
        std::size_t depth = 0;
        if (b.context) {
            depth = b.context->match_depth(path);
            if (depth == 0) continue;
        }
        if (b.keystrokes.size() == keys.size()) complete.push_back({depth, i});
        else out.pending = true;
    }
    // The deepest context wins, then the latest added. Indexes differ, so no two entries tie and
    // the order is fully determined.
    std::sort(complete.begin(), complete.end(), [](const Ranked& a, const Ranked& b) {
        return a.depth != b.depth ? a.depth > b.depth : a.index > b.index;
    });
    for (auto& r : complete) {
        const KeyBinding& b = bindings_[r.index];
        out.bindings.push_back(&b);
        // The disabled binding itself stays in the result as its last entry, and those ranked
        // below it are hidden.
        if (b.is_disabled()) break;
    }
    return out;
}

}  // namespace platform
