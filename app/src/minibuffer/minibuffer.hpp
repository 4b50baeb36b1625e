#pragma once
// The minibuffer: the one-line prompt and message area at the bottom of the
// main window. Commands ask through it (a text prompt, a text prompt with
// candidates for Tab completion, or a single-key prompt) and report through
// it (transient messages); while a multi-key chord is being typed it shows
// the chord ("C-c C-x-").
//
// A prompt carries a one-shot `PromptCallback`. It is called at most once,
// with the input's text (untrimmed, possibly empty) when a text prompt is
// confirmed or with the key name when a single-key prompt is answered; it is
// never called on cancel and is dropped uncalled when another prompt replaces
// its own. The minibuffer is reset before the callback runs, and the callback
// runs after the minibuffer's update has ended, so it may open the next
// prompt of a chain or show a message.
//
// A message stays 2 seconds from the first frame that draws it (each message
// its own full 2 s: a timer clears only the message that started it), or
// until the next key press or prompt.
// A status ("Exporting PDF…") says what runs until its owner ends it: a
// message, a prompt or a chord show over it and, when they go, it shows
// again; key presses leave it. Both show on one line: a text of several lines has its lines
// trimmed and joined with "; ", and one longer than 1000 bytes is cut there
// with "…".
// Closings slide out for 150 ms when animations are on (`ClosingFlag`, one
// token per closing, so a cancel's timer never closes a newer prompt).
//
// The main view owns the entity; the keystroke interceptor reaches it through
// `MinibufferGlobal`. Everything runs on the UI thread; timers hold the
// minibuffer weakly.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/input/state.hpp"
#include "paths/paths.hpp"
#include "platform/context.hpp"
#include "platform/element.hpp"
#include "platform/entity.hpp"
#include "platform/subscription.hpp"
#include "timers/closing_timer.hpp"

namespace org_editor {
class OrgEditor;
}

namespace quorvel {

// The answer of a prompt, the window it was given in and the application.
using PromptCallback = std::function<void(std::string_view answer, platform::Window& window, platform::App& app)>;

struct MinibufferMode {
    enum class Kind { Text, SingleKey };
    Kind kind = Kind::Text;
    std::vector<std::string> keys;  // SingleKey: the accepted key names
    // An offer rather than a question: any other key closes it unanswered and
    // does what it always does (typing goes on into the editor).
    bool passes_other_keys = false;

    static MinibufferMode text() { return {}; }
    static MinibufferMode single_key(std::vector<std::string> keys) { return {Kind::SingleKey, std::move(keys)}; }
    static MinibufferMode offer(std::vector<std::string> keys) { return {Kind::SingleKey, std::move(keys), true}; }
    bool is_text() const { return kind == Kind::Text; }
};

// One entry of the "Possible completions:" panel.
struct Completion {
    std::string name;
    bool is_folder = false;
    bool operator==(const Completion&) const = default;
};

// The lines of a text, white space trimmed, the empty ones left out.
std::vector<std::string_view> trimmed_lines(std::string_view text);

class Minibuffer {
public:
    using Cx = platform::Context<Minibuffer>;
    using Input = input::InputBaseState<input::InputMode>;
    using ExpandPath = std::function<Path(std::string_view)>;

    static constexpr float line_height = 28;
    static constexpr std::chrono::seconds message_lifetime{2};

    // Builds the minibuffer inside `App::new_entity`: its input, the Enter
    // subscription, and the `animations` setting read once.
    static Minibuffer make(platform::Window& window, Cx& cx);

    // ---- prompts (each drops the shown message and any open prompt's callback)
    void prompt(std::string label, std::optional<std::string> initial, PromptCallback callback,
                platform::Window& window, Cx& cx);
    void prompt_with_completions(std::string label, std::optional<std::string> initial,
                                 std::vector<std::string> candidates, PromptCallback callback,
                                 platform::Window& window, Cx& cx);
    // An empty `keys` takes any key (the answer is its name, or the typed
    // character when shift is held).
    void prompt_single_key(std::string label, std::vector<std::string> keys, PromptCallback callback,
                           platform::Window& window, Cx& cx);
    // A choice offered on the bottom line that takes no keys from the editor:
    // one of `keys` answers it; Escape, C-g or any other key closes it uncalled.
    void offer_single_key(std::string label, std::vector<std::string> keys, PromptCallback callback, Cx& cx);
    // Places the open prompt's cursor at a byte offset of its text (clamped), nothing selected.
    void set_input_cursor(std::size_t offset, Cx& cx);

    // Finishes a text prompt with the input's text; without a callback nothing happens.
    void confirm_with_input_value(platform::Window& window, Cx& cx);
    // Offers a key name to a single-key prompt: an accepted one closes the
    // prompt at once and answers it. True when accepted.
    bool answer_single_key(std::string_view key, platform::Window& window, Cx& cx);
    // Aborts the open prompt; its callback is dropped.
    void cancel(platform::Window& window, Cx& cx);

    // Tab completion of a file path (`expand` turns the text into a path) or
    // from the prompt's candidates. True when the input's text changed.
    bool complete_path(const ExpandPath& expand, platform::Window& window, Cx& cx);
    bool complete_custom(platform::Window& window, Cx& cx);

    // ---- messages and the pending chord
    void show_message(std::string text, Cx& cx);
    void show_status(std::string text, Cx& cx);
    void end_status(Cx& cx);
    void clear_message(Cx& cx);
    void set_pending_keys(std::optional<std::string> text, Cx& cx);

    platform::AnyElement render(platform::Window& window, Cx& cx);

    // ---- state read by the shell
    bool active() const { return active_; }
    bool closing() const { return closing_.on(); }
    bool shows_something() const { return active_ || pending_keys_ || message_ || status_ || closing_.on(); }
    const MinibufferMode& mode() const { return mode_; }
    const std::string& prompt_label() const { return prompt_label_; }
    const std::optional<std::string>& message() const { return message_; }
    const std::optional<std::string>& status() const { return status_; }
    const std::optional<std::string>& pending_keys() const { return pending_keys_; }
    const std::optional<std::vector<std::string>>& custom_completions() const { return custom_completions_; }
    const std::vector<Completion>& completions() const { return completions_; }
    bool has_callback() const { return static_cast<bool>(callback_); }
    const platform::Entity<Input>& input() const { return input_; }
    std::string input_text(const platform::App& app) const;
    // The text the bottom line shows now (label and input, chord or message), for the test report.
    std::string line_text(const platform::App& app) const;

    // The minibuffer's copy of the `animations` setting, kept by the main view.
    bool animations = true;

private:
    Minibuffer() = default;
    void open(std::string label, MinibufferMode mode, PromptCallback callback, Cx& cx);
    void set_input_text(std::string_view text, Cx& cx);
    void focus_input(platform::Window& window, Cx& cx);
    // Runs the callback once the current update has ended.
    static void answer(PromptCallback callback, std::string answer, platform::Window& window, platform::App& app);
    bool replace_completion(std::string text, platform::Window& window, Cx& cx);
    // The shown message's lifetime, started when a frame first draws it.
    void start_message_timer(Cx& cx);

    std::vector<Completion> completions_;
    std::vector<platform::Subscription> subscriptions_;
    MinibufferMode mode_;
    std::optional<std::vector<std::string>> custom_completions_;
    std::string prompt_label_;
    std::optional<std::string> pending_keys_;
    std::optional<std::string> message_;
    std::optional<std::string> status_;
    std::uint64_t message_token_ = 0;
    bool message_timer_due_ = false;  // the message is set and not yet drawn
    platform::Entity<Input> input_;
    PromptCallback callback_;
    bool active_ = false;
    ClosingFlag closing_;
};

// The application-wide record through which the keystroke interceptor
// reaches the main window's minibuffer and editor; set when the main window opens.
struct MinibufferGlobal {
    platform::WeakEntity<Minibuffer> minibuffer;
    std::optional<platform::WeakEntity<org_editor::OrgEditor>> editor;
};

// Shows a message on the main window's bottom line, for what happens outside
// any window's own command (a file read in the background, a menu command of
// the application). False when there is no main window to say it in.
bool show_main_window_message(platform::App& app, std::string text);

}  // namespace quorvel
