/*
 * Keeps the state of the bottom line: an open prompt, a pending chord, a message and a status,
 * which can be set at the same time. Opening a prompt stores its callback; confirming, answering
 * or cancelling takes the callback out before anything else can use it, and the answer is deferred
 * until the entity's update is over. Messages and statuses are flattened to one short line, and a
 * token that grows with each of them ties a timer to its own message. When the last thing shown
 * goes away, the line slides out if animations are on; otherwise a plain redraw follows.
 */
#include "minibuffer/minibuffer.hpp"

#include <algorithm>

#include "base/input/input_event.hpp"
#include "org_core/settings.hpp"
#include "org_editor/editor.hpp"
#include "platform/app.hpp"
#include "platform/unicode.hpp"
#include "platform/window.hpp"
#include "globals/app_globals.hpp"

namespace quorvel {

namespace {

bool animations_setting(const platform::App& app) {
    if (app.has_global<SettingsGlobal>()) return app.global<SettingsGlobal>().settings.animations;
    return settings::AppSettings{}.animations;
}

// The bottom line is one line: a compiler's diagnostics, one per line, are
// joined. What goes past its width is cut (laying out a text of many
// kilobytes would hold up every frame).
constexpr std::size_t longest_message = 1000;

// The limit counts bytes. If a three-byte character starts at byte 998, the cut steps back from
// 1000 over two continuation bytes and keeps 998 bytes, so the text stays valid UTF-8. The
// ellipsis comes on top of the limit.
std::string cut_to_length(std::string text) {
    if (text.size() <= longest_message) return text;
    std::size_t end = longest_message;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;  // not inside a character
    text.resize(end);
    return text + "\u2026";
}

// A text without line breaks skips the trimming and keeps its outer spaces; "a\n\n b" becomes "a;
// b".
std::string one_line(std::string_view text) {
    if (text.find_first_of("\r\n") == std::string_view::npos) return cut_to_length(std::string(text));
    std::string out;
    for (const std::string_view line : trimmed_lines(text)) {
        if (!out.empty()) out += "; ";
        out += line;
        // Stops only once the limit is passed, not when it is reached, so cut_to_length still sees
        // a text that is too long and marks the cut with the ellipsis.
        if (out.size() > longest_message) break;
    }
    return cut_to_length(std::move(out));
}

}  // namespace

// The views point into the caller's text, which must outlive them.
std::vector<std::string_view> trimmed_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        // The last line may lack its '\n'; it then ends with the text, and `at` moves past the end
        // and stops the loop.
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = platform::unicode::trim(text.substr(at, end - at));
        at = end + 1;
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

Minibuffer Minibuffer::make(platform::Window& window, Cx& cx) {
    Minibuffer m;
    m.input_ = cx.app().new_entity<Input>([&](Input::Cx& icx) { return Input::make(window, icx); });
    platform::WindowId window_id = window.id();
    m.subscriptions_.push_back(cx.subscribe<input::InputEvent>(
        m.input_, [window_id](Minibuffer& self, const input::InputEvent& e, Cx& c) {
            // Single-key prompts take their key through the interceptor.
            if (e.kind != input::InputEvent::Kind::PressEnter || !self.mode_.is_text()) return;
            // The handler holds the window's id and looks it up at each Enter; without a window
            // the prompt stays as it is.
            if (platform::Window* w = c.app().window(window_id)) self.confirm_with_input_value(*w, c);
        }));
    m.animations = animations_setting(cx.app());
    return m;
}

// ---- prompts

void Minibuffer::open(std::string label, MinibufferMode mode, PromptCallback callback, Cx&) {
    // Common start of all four kinds of prompt. Clearing the closing matters when a cancelled
    // prompt is still sliding out: the end of that slide would otherwise set active_ to false
    // under the new prompt. A status is left alone and shows again after the prompt.
    prompt_label_ = std::move(label);
    callback_ = std::move(callback);  // the previous one is dropped uncalled
    mode_ = std::move(mode);
    active_ = true;
    closing_.clear();
    message_.reset();
}

void Minibuffer::prompt(std::string label, std::optional<std::string> initial, PromptCallback callback,
                        platform::Window& window, Cx& cx) {
    open(std::move(label), MinibufferMode::text(), std::move(callback), cx);
    // Without candidates complete_custom refuses, so a list from an earlier prompt cannot complete
    // this one.
    custom_completions_.reset();
    set_input_text(initial.value_or(""), cx);
    focus_input(window, cx);
    cx.notify();
}

void Minibuffer::prompt_with_completions(std::string label, std::optional<std::string> initial,
                                         std::vector<std::string> candidates, PromptCallback callback,
                                         platform::Window& window, Cx& cx) {
    open(std::move(label), MinibufferMode::text(), std::move(callback), cx);
    custom_completions_ = std::move(candidates);
    set_input_text(initial.value_or(""), cx);
    focus_input(window, cx);
    cx.notify();
}

void Minibuffer::prompt_single_key(std::string label, std::vector<std::string> keys, PromptCallback callback,
                                   platform::Window& window, Cx& cx) {
    open(std::move(label), MinibufferMode::single_key(std::move(keys)), std::move(callback), cx);
    // The keys reach the window while the minibuffer's input has the focus.
    focus_input(window, cx);
    cx.notify();
}

void Minibuffer::offer_single_key(std::string label, std::vector<std::string> keys, PromptCallback callback, Cx& cx) {
    // The focus is not moved to the input here, unlike in the other prompts, so typing still
    // reaches the editor.
    open(std::move(label), MinibufferMode::offer(std::move(keys)), std::move(callback), cx);
    cx.notify();
}

void Minibuffer::confirm_with_input_value(platform::Window& window, Cx& cx) {
    // A cancelled prompt stays active while it slides out but has no callback left, so Enter does
    // nothing then.
    if (!callback_) return;
    PromptCallback callback = std::exchange(callback_, nullptr);
    // Must be read before the input is emptied two lines below.
    std::string text = input_text(cx.app());
    completions_.clear();
    set_input_text("", cx);
    active_ = false;
    closing_.clear();
    cx.notify();
    answer(std::move(callback), std::move(text), window, cx.app());
}

bool Minibuffer::answer_single_key(std::string_view key, platform::Window& window, Cx& cx) {
    if (!active_ || mode_.is_text()) return false;
    // With the keys "y" and "n", an "x" returns false and leaves the prompt open with its
    // callback.
    const auto& keys = mode_.keys;
    // No list: a question whose every answer but one means "no".
    if (!keys.empty() && std::find(keys.begin(), keys.end(), key) == keys.end()) return false;
    PromptCallback callback = std::exchange(callback_, nullptr);
    active_ = false;
    closing_.clear();
    cx.notify();
    // The callback is empty when a cancelled prompt is still sliding out: the key then ends the
    // slide and counts as accepted, but nothing is answered.
    if (callback) answer(std::move(callback), std::string(key), window, cx.app());
    return true;
}

void Minibuffer::cancel(platform::Window&, Cx& cx) {
    callback_ = nullptr;
    completions_.clear();
    if (mode_.is_text()) set_input_text("", cx);
    // An offer goes at once: the keys after the one that closed it are typing.
    if (animations && !mode_.passes_other_keys) {
        // active_ stays true during the slide so that render goes on drawing the label; it turns
        // false when the slide ends.
        start_closing(*this, &Minibuffer::closing_, cx, [](Minibuffer& m) { m.active_ = false; });
    } else {
        active_ = false;
        closing_.clear();
        cx.notify();
    }
}

void Minibuffer::answer(PromptCallback callback, std::string answer, platform::Window& window, platform::App& app) {
    // After the minibuffer's update: the callback may open the next prompt.
    platform::WindowId id = window.id();
    app.defer([callback = std::move(callback), answer = std::move(answer), id](platform::App& a) {
        platform::Window* w = a.window(id);
        // If the window has closed in the meantime, the answer is dropped with its callback.
        if (!w) return;
        // The prompt is closed: keys go to the editor again, unless the answer opens the next prompt.
        if (a.has_global<MinibufferGlobal>()) {
            if (const auto& weak = a.global<MinibufferGlobal>().editor)
                if (auto editor = weak->upgrade())
                    editor->update(a, [&](org_editor::OrgEditor& e, org_editor::OrgEditor::Cx& cx) { e.focus(*w, cx); });
        }
        // Comes after the editor's focus call, which would otherwise take the focus from a prompt
        // opened here. The answer is a view of this closure's string: a callback that needs it
        // later must copy it.
        callback(answer, *w, a);
    });
}

// ---- messages and the pending chord

void Minibuffer::show_status(std::string text, Cx& cx) {
    status_ = one_line(text);
    // The work starts now: what an earlier message said is over.
    message_.reset();
    ++message_token_;  // no earlier message's timer clears anything
    message_timer_due_ = false;
    cx.notify();
}

void Minibuffer::end_status(Cx& cx) {
    if (!status_) return;
    status_.reset();
    // Slides out only when nothing else is left to show; the text is already gone, so an empty
    // line sinks. Otherwise the redraw brings up what remains.
    if (!active_ && !pending_keys_ && !message_ && !closing_.on() && animations) start_closing(*this, &Minibuffer::closing_, cx);
    else cx.notify();
}

void Minibuffer::show_message(std::string text, Cx& cx) {
    message_ = one_line(text);
    ++message_token_;
    // Its time runs from the first frame that draws it (see render): a busy
    // window may draw it seconds after it was set.
    message_timer_due_ = true;
    cx.notify();
}

// The flag is cleared first so that the next frame does not start a second timer. If message 7 is
// replaced by message 8 after 1.5 seconds, the timer of 7 fires half a second later, finds token 8
// and leaves it.
void Minibuffer::start_message_timer(Cx& cx) {
    message_timer_due_ = false;
    const std::uint64_t token = message_token_;
    cx.spawn_after(message_lifetime, [token](platform::WeakEntity<Minibuffer> weak, platform::App& app) {
          (void)weak.update(app, [&](Minibuffer& m, Cx& c) {
              // A newer message keeps its own full lifetime.
              if (m.message_token_ == token) m.clear_message(c);
          });
      })
        .detach();
}

bool show_main_window_message(platform::App& app, std::string text) {
    if (!app.has_global<MinibufferGlobal>()) return false;
    const platform::WeakEntity<Minibuffer> minibuffer = app.global<MinibufferGlobal>().minibuffer;
    return minibuffer.update(app, [&](Minibuffer& m, Minibuffer::Cx& cx) { m.show_message(std::move(text), cx); }).ok();
}

void Minibuffer::clear_message(Cx& cx) {
    // A timer can fire after a prompt or a status has already removed its message; there is
    // nothing to redraw then.
    if (!message_) return;
    message_.reset();
    if (!active_ && !pending_keys_ && !status_ && !closing_.on() && animations) start_closing(*this, &Minibuffer::closing_, cx);
    else cx.notify();
}

void Minibuffer::set_pending_keys(std::optional<std::string> text, Cx& cx) {
    if (text == pending_keys_) return;
    bool hidden_before = !active_ && !pending_keys_ && !message_ && !status_;
    bool was_closing = closing_.on();
    pending_keys_ = std::move(text);
    // Only one case gets past this: the chord was the last thing shown, animations are on and no
    // slide is running. If a status lies beneath, clearing the chord just redraws and the status
    // appears.
    if (active_ || pending_keys_ || message_ || status_ || (hidden_before && !was_closing) || was_closing || !animations) {
        cx.notify();
        return;
    }
    start_closing(*this, &Minibuffer::closing_, cx);
}

// ---- reading

std::string Minibuffer::input_text(const platform::App& app) const { return input_.read(app).core().text.to_string(); }

// The order must match the branches in render, or the reported text differs from the drawn one.
std::string Minibuffer::line_text(const platform::App& app) const {
    if (active_) return mode_.is_text() ? prompt_label_ + " " + input_text(app) : prompt_label_;
    if (pending_keys_) return *pending_keys_;
    if (message_) return *message_;
    if (status_) return *status_;
    return "";
}

void Minibuffer::set_input_text(std::string_view text, Cx& cx) {
    input_.update(cx.app(), [&](Input& s, Input::Cx& icx) { s.set_value(text, icx); });
}

void Minibuffer::set_input_cursor(std::size_t offset, Cx& cx) {
    input_.update(cx.app(), [&](Input& s, Input::Cx& icx) {
        // An offset past the end lands at the end: 9 in a text of length 5 gives 5.
        const std::size_t at = std::min(offset, s.core().text.len());
        s.edit(icx, [&](input::InputCore& core) { core.move_to_with_affinity(at, false); });
    });
}

void Minibuffer::focus_input(platform::Window& window, Cx& cx) { window.focus(input_.read(cx.app()).focus_handle); }

}  // namespace quorvel
