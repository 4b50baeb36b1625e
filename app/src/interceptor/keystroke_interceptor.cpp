/*
 * Decides whether a keystroke stops here or goes on, in three stages: an active minibuffer prompt,
 * the universal argument, then the refusal of edits in a read-only note. The first stage can
 * settle the key alone, and the later ones then do not see it. The second only records a `Plan`
 * while it holds `UaGlobal`; the plan is carried out after that update has ended, so the actions
 * it dispatches run outside it. The minibuffer and the editor are reached through weak handles,
 * and a step whose target is gone is skipped.
 */
#include "interceptor/keystroke_interceptor.hpp"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "keymap/key_bindings.hpp"
#include "keymap/universal_argument.hpp"
#include "minibuffer/minibuffer.hpp"
#include "org_editor/actions.hpp"
#include "org_editor/editor.hpp"
#include "org_editor/prefix_arg.hpp"
#include "paths/paths.hpp"
#include "platform/app.hpp"
#include "platform/window.hpp"

namespace quorvel {

namespace {

using platform::Keystroke;

// Shift is not looked at, so a shifted chord matches too when its key has the same name.
bool plain_chord(const Keystroke& k, std::string_view key) {
    const auto& m = k.modifiers;
    return k.key == key && m.control && !m.alt && !m.platform;
}
bool no_command_modifier(const Keystroke& k) {
    const auto& m = k.modifiers;
    return !m.control && !m.alt && !m.platform;
}
bool is_cancel_key(const Keystroke& k) {
    const auto& m = k.modifiers;
    return plain_chord(k, "g") || (k.key == "escape" && !m.control && !m.alt && !m.platform);
}
bool is_plain_tab(const Keystroke& k) { return k.key == "tab" && !k.modifiers.shift && no_command_modifier(k); }

// The editor's own window: typed repetitions and the focus return go there.
platform::Window* editor_window(const platform::Entity<org_editor::OrgEditor>& editor, platform::App& app) {
    return editor.read(app).input().read(app).window(app);
}

void focus_editor(const std::optional<platform::WeakEntity<org_editor::OrgEditor>>& weak, platform::App& app) {
    if (!weak) return;
    auto editor = weak->upgrade();
    if (!editor) return;
    platform::Window* w = editor_window(*editor, app);
    if (!w) return;
    editor->update(app, [&](org_editor::OrgEditor& e, org_editor::OrgEditor::Cx& cx) { e.focus(*w, cx); });
}

void show_message(platform::App& app, std::string text) {
    if (!app.has_global<MinibufferGlobal>()) return;
    if (auto mb = app.global<MinibufferGlobal>().minibuffer.upgrade())
        mb->update(app, [&](Minibuffer& m, Minibuffer::Cx& cx) { m.show_message(std::move(text), cx); });
}

// Stage A. None: go on to stage B; a value: the decision for the key.
std::optional<bool> minibuffer_keys(const Keystroke& k, platform::Window& window, platform::App& app) {
    if (!app.has_global<MinibufferGlobal>()) return std::nullopt;
    const MinibufferGlobal& global = app.global<MinibufferGlobal>();
    auto mb = global.minibuffer.upgrade();
    if (!mb) return std::nullopt;
    // A copy, so the cancel below cannot change which editor gets the focus back.
    auto editor = global.editor;
    // This comes before the test for an active prompt: a key clears a shown message even when
    // nothing is being asked, and then goes on as usual.
    if (mb->read(app).message())
        mb->update(app, [](Minibuffer& m, Minibuffer::Cx& cx) { m.clear_message(cx); });
    const Minibuffer& state = mb->read(app);
    if (!state.active()) return std::nullopt;
    // Tested before the prompt's mode, so cancelling works alike in text prompts, offers and
    // single-key prompts.
    if (is_cancel_key(k)) {
        mb->update(app, [&](Minibuffer& m, Minibuffer::Cx& cx) { m.cancel(window, cx); });
        focus_editor(editor, app);
        return true;
    }
    if (state.mode().is_text()) {
        if (!is_plain_tab(k)) return false;  // typing for the prompt's input
        // A prompt with completions of its own uses those; otherwise Tab completes a path.
        // Shift+Tab is not a plain tab and has already gone to the input.
        bool custom = state.custom_completions().has_value();
        mb->update(app, [&](Minibuffer& m, Minibuffer::Cx& cx) {
            if (custom) (void)m.complete_custom(window, cx);
            else (void)m.complete_path([](std::string_view s) { return expand_tilde(s); }, window, cx);
        });
        return true;
    }
    // An offer takes only its own keys; any other closes it and goes on as usual.
    if (state.mode().passes_other_keys) {
        bool answered = false;
        // A shifted key is not offered as an answer, so it closes the offer like any foreign key.
        if (no_command_modifier(k) && !k.modifiers.shift)
            mb->update(app, [&](Minibuffer& m, Minibuffer::Cx& cx) { answered = m.answer_single_key(k.key, window, cx); });
        if (answered) return true;
        mb->update(app, [&](Minibuffer& m, Minibuffer::Cx& cx) { m.cancel(window, cx); });
        // No decision, so the same key still reaches the universal argument and can, for instance,
        // start one with C-u.
        return std::nullopt;
    }
    // A single-key prompt swallows every key until it is answered or cancelled.
    // A shifted key is offered as its character first ("Y"), so a prompt that
    // names it can tell it apart; other prompts take it as the plain key.
    if (no_command_modifier(k))
        mb->update(app, [&](Minibuffer& m, Minibuffer::Cx& cx) {
            if (k.modifiers.shift && k.key_char && *k.key_char != k.key && m.answer_single_key(*k.key_char, window, cx))
                return;
            (void)m.answer_single_key(k.key, window, cx);
        });
    // Chords with Ctrl, Alt or the platform key end here too, without having been offered as
    // answers.
    return true;
}

// Stage C: a key that would type or delete in a read-only note, which the
// editor's input refuses without a word, says why and stops there.
bool read_only_keys(const Keystroke& k, platform::Window& window, platform::App& app) {
    if (!app.has_global<MinibufferGlobal>()) return false;
    const auto& weak = app.global<MinibufferGlobal>().editor;
    if (!weak) return false;
    auto editor = weak->upgrade();
    if (!editor) return false;
    const org_editor::OrgEditor& e = editor->read(app);
    // The note's own input must hold the focus in this window; keys typed elsewhere pass.
    if (!e.read_only() || !e.input().read(app).focus_handle.is_focused(window)) return false;
    static constexpr std::string_view editing_keys[] = {"backspace", "delete", "enter", "tab"};
    const bool edits = no_command_modifier(k) &&
                       (k.key_char || std::find(std::begin(editing_keys), std::end(editing_keys), k.key) != std::end(editing_keys));
    // The editor is asked only about editing keys, and its answer decides whether the key stops.
    return edits && e.refuse_read_only(app);
}

// Reads the digits or the C-u count, depending on the mode, and never gives less than 1: C-u 0 x
// types one x.
std::uint32_t repeat_number(const UaState& s) {
    std::uint32_t v = s.mode == UaState::Mode::Digits ? s.digits : s.count;
    return v <= 1 ? 1 : v;
}

// What stage B decided, carried out once `UaGlobal` is released.
struct Plan {
    bool stop = false;
    // Set by each key that starts, extends or ends an argument; the windows are then refreshed.
    bool changed = false;
    platform::BoxedAction repeat;  // dispatched `times` times to the key's window
    std::string typed;             // typed `times` times into the editor
    std::uint32_t times = 0;
    // The digits as typed, so a 0 stays 0 here, unlike in `times`.
    std::optional<std::int64_t> level;  // numeric tab
    platform::BoxedAction visibility;   // tab after C-u
    std::optional<platform::WeakEntity<org_editor::OrgEditor>> editor;
    // Unset leaves the global argument alone, while a default value clears it.
    std::optional<org_editor::PrefixArg> prefix_arg;
};

bool is_digit_key(const Keystroke& k, std::uint32_t& digit) {
    if (k.key.empty() || k.key[0] < '0' || k.key[0] > '9') return false;
    digit = static_cast<std::uint32_t>(k.key[0] - '0');
    return true;
}

// Computed in 64 bits so that it cannot wrap: 429496729 followed by 9 would be 4294967299 and
// gives 4294967295.
std::uint32_t saturating_decimal(std::uint32_t digits, std::uint32_t d) {
    constexpr std::uint64_t max = std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t(digits) * 10 + d, max));
}

// Moves the state from Idle to Universal to Digits and back to Idle. For C-u 1 2 x the count is 4,
// the digits become 1 and then 12, and x, if no repeatable action is bound to it, is planned as
// text typed 12 times.
Plan universal_argument_keys(const Keystroke& k, platform::Window& window, UaGlobal& ua) {
    Plan plan;
    UaState& s = ua.state;
    if (s.mode == UaState::Mode::Idle) {
        // While a chord is pending, its next key must neither start an argument nor clear what was
        // set for that chord, so C-c C-u stays a chord.
        bool chord_pending = !window.pending_keystrokes().empty();
        if (!chord_pending) ua.prefix_text.reset();
        if (plain_chord(k, "u") && !chord_pending) {
            s.mode = UaState::Mode::Universal;
            s.count = 4;
            plan.stop = plan.changed = true;
        }
        if (chord_pending) return plan;
        // Outside a chord, an argument left from an earlier one is cleared.
        plan.prefix_arg = org_editor::PrefixArg{};
        return plan;
    }
    plan.changed = true;
    std::uint32_t digit = 0;
    if (plain_chord(k, "u")) {
        // Repeated C-u multiplies by four, 4 then 16, up to the cap. After digits, a further C-u
        // is swallowed and the number stays.
        if (s.mode == UaState::Mode::Universal)
            s.count = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t(s.count) * 4, max_universal_count));
        plan.stop = true;
        return plan;
    }
    if (no_command_modifier(k) && is_digit_key(k, digit)) {
        // The first digit replaces `digits`, which may still hold the number of an earlier
        // argument; later ones are appended.
        s.digits = s.mode == UaState::Mode::Universal ? digit : saturating_decimal(s.digits, digit);
        s.mode = UaState::Mode::Digits;
        plan.stop = true;
        return plan;
    }
    // Must be read before the mode goes back to Idle, since the mode selects between digits and
    // count.
    std::uint32_t n = repeat_number(s);
    if (plain_chord(k, "c")) {
        // The closing dashes are dropped and a space added, so the keys of the coming chord can
        // follow the text directly.
        std::string text = s.display().value_or("");
        while (!text.empty() && text.back() == '-') text.pop_back();
        ua.prefix_text = text + " ";
        s.mode = UaState::Mode::Idle;
        // The number travels as an argument and not as repetitions: C-u C-c passes 4.
        plan.prefix_arg = org_editor::PrefixArg{1, n};
        return plan;  // C-c goes on and starts its chord
    }
    UaState::Mode was = s.mode;
    // From here the argument is used up and the key stopped, even when nothing below comes of it.
    s.mode = UaState::Mode::Idle;
    plan.stop = true;
    if (is_plain_tab(k)) {
        if (was == UaState::Mode::Universal) {
            // A single C-u has count 4 and cycles globally; a count above 15, such as the 16 of
            // C-u C-u, takes the other action.
            if (s.count <= 15) plan.visibility = std::make_unique<org_editor::GlobalCycle>();
            else plan.visibility = std::make_unique<org_editor::SetStartupVisibility>();
        } else {
            plan.level = s.digits;
            plan.editor = ua.editor;
        }
        return plan;
    }
    ua.prefix_text.reset();
    plan.times = n;
    // A repeatable action bound to the key wins over typing its character.
    if ((plan.repeat = resolve_repeatable_action(k))) return plan;
    if (!no_command_modifier(k)) return plan;  // consumed
    // The character is preferred because it holds what Shift makes of the key; the key's name is
    // the fallback.
    std::string text = k.key_char.value_or(k.key);
    if (text.empty() || text == "tab" || text == "enter" || text == "escape" || text == "backspace") return plan;
    plan.typed = std::move(text);
    plan.editor = ua.editor;
    return plan;
}

// A plan holds at most one of visibility, level, repeated action and typed text, so the order of
// those steps here does not matter.
void carry_out(Plan& plan, platform::Window& window, platform::App& app) {
    // Most keys find no argument to clear: no global change for them.
    if (plan.prefix_arg && app.global<org_editor::PrefixArg>() != *plan.prefix_arg)
        app.update_global<org_editor::PrefixArg>([&](org_editor::PrefixArg& p, platform::App&) { p = *plan.prefix_arg; });
    if (plan.visibility) window.dispatch_action(*plan.visibility);
    std::optional<platform::Entity<org_editor::OrgEditor>> editor;
    if (plan.editor) editor = plan.editor->upgrade();
    if (plan.level && editor)
        editor->update(app, [&](org_editor::OrgEditor& e, org_editor::OrgEditor::Cx& cx) {
            e.apply_global_visibility_to_level(*plan.level, cx);
        });
    if (plan.repeat) {
        // The message names the number that is really run, not the one asked for.
        std::uint32_t times = std::min(plan.times, max_repeated_actions);
        if (times < plan.times) show_message(app, fmt::format("Count limited to {}", times));
        for (std::uint32_t i = 0; i < times; ++i) {
            platform::BoxedAction fresh = plan.repeat->boxed_clone();
            window.dispatch_action(*fresh);
        }
    }
    if (!plan.typed.empty() && editor) {
        // The limit is in bytes, so a two-byte character gets half as many repetitions as a
        // one-byte one. The test above keeps the divisor from being zero.
        std::size_t times = std::min<std::size_t>(plan.times, max_typed_characters / plan.typed.size());
        if (times < plan.times) show_message(app, fmt::format("Count limited to {}", times));
        std::string text;
        text.reserve(plan.typed.size() * times);
        // The whole text is built first and inserted with one call, not one per repetition.
        for (std::size_t i = 0; i < times; ++i) text += plan.typed;
        if (platform::Window* w = editor_window(*editor, app))
            editor->update(app, [&](org_editor::OrgEditor& e, org_editor::OrgEditor::Cx& cx) { e.insert_text(text, *w, cx); });
    }
    if (plan.changed) app.refresh_windows();
}

}  // namespace

bool intercept_keystroke(const Keystroke& keystroke, platform::Window& window, platform::App& app) {
    // The test is for a decision being present: a decided false also ends here and lets the key
    // through.
    if (auto decided = minibuffer_keys(keystroke, window, app)) return *decided;
    Plan plan = app.update_global<UaGlobal>(
        [&](UaGlobal& ua, platform::App&) { return universal_argument_keys(keystroke, window, ua); });
    carry_out(plan, window, app);
    // A key already stopped by the plan is not checked against the read-only note.
    return plan.stop || read_only_keys(keystroke, window, app);
}

// The callback holds `app` by reference, so it must not run after the app is gone.
platform::Subscription install_keystroke_interceptor(platform::App& app) {
    return app.intercept_keystrokes(
        [&app](const Keystroke& k, platform::Window& window) { return intercept_keystroke(k, window, app); });
}

// Without pending keys there is no text, even when a prefix is given. The prefix must bring its
// own space: "C-u " before a key written "C-c" gives "C-u C-c-".
std::optional<std::string> pending_keys_text(const std::vector<Keystroke>& pending,
                                             const std::optional<std::string>& prefix) {
    if (pending.empty()) return std::nullopt;
    std::string text = prefix.value_or("");
    for (std::size_t i = 0; i < pending.size(); ++i) {
        if (i) text += " ";
        text += format_keystroke_emacs(pending[i]);
    }
    return text + "-";
}

}  // namespace quorvel
