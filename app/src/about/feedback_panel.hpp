#pragma once
// The feedback window's view: a subject line and a message, sent by opening a
// "mailto:" link in the user's mail program (nothing is sent or kept by the
// application; the texts go with the window). The address is the
// "feedback_address" setting, by default the one the build names. Without an
// address the window says so and Send opens nothing; otherwise the window
// closes after Send whether or not the mail program could start, and on
// Cancel. UI thread only.
#include <string_view>

#include "component/input/text_input_state.hpp"
#include "platform/context.hpp"
#include "platform/element.hpp"
#include "platform/focus.hpp"
#include "platform/window.hpp"

namespace quorvel {

class WindowHost;

// The address built in (empty unless the build names one).
std::string_view built_in_feedback_address();
// The address Send writes to: the setting when it names one, else the built-in one.
std::string feedback_address(const platform::App& app);
// What the window says when there is no address.
inline constexpr std::string_view no_feedback_address_message =
    "No feedback address is set: add \"feedback_address\" to settings.json to send feedback by mail.";

class FeedbackPanel {
public:
    using Cx = platform::Context<FeedbackPanel>;

    // Built inside `App::new_entity` for `window`: the two inputs with their
    // placeholders, the keyboard focus in the subject field.
    static FeedbackPanel make(WindowHost& host, platform::Window& window, Cx& cx);

    // Opens the mail link of the two texts (untrimmed, empty allowed) and closes the window.
    void send(platform::App& app) const;
    void cancel(platform::App& app) const;

    platform::AnyElement render(platform::Window& window, Cx& cx);

    const platform::Entity<component::SingleLineState>& subject_input() const { return subject_input_; }
    const platform::Entity<component::TextareaState>& body_input() const { return body_input_; }

private:
    WindowHost* host_ = nullptr;
    platform::WindowId window_ = 0;
    platform::Entity<component::SingleLineState> subject_input_;
    platform::Entity<component::TextareaState> body_input_;
    platform::FocusHandle focus_handle_;
};

}  // namespace quorvel
