/*
 * Creates the two text inputs as entities of their own, draws them in a form and turns their texts
 * into a mail link on Send. The panel holds handles to the inputs, not the texts, so what was
 * typed is read from the inputs when the link is built. Button clicks reach the panel through a
 * weak handle and call send or cancel, and send ends in cancel once there is an address. The
 * notice in the form and the early return in send use the same address lookup and so agree.
 */
#include "about/feedback_panel.hpp"

#include "about/feedback_link.hpp"
#include "component/button.hpp"
#include "component/input/editor.hpp"
#include "component/input/input.hpp"
#include "component/theme/theme.hpp"
#include "platform/app.hpp"
#include "platform/div.hpp"
#include "platform/log.hpp"
#include "platform/services.hpp"
#include "platform/system_services.hpp"
#include "globals/app_globals.hpp"
#include "window_host/window_host.hpp"

#ifndef QUORVEL_FEEDBACK_ADDRESS
// A definition given by the build wins, as this one is made only when there is none.
#define QUORVEL_FEEDBACK_ADDRESS ""
#endif

namespace quorvel {

namespace {

using component::SingleLineState;
using component::TextareaState;
using platform::AnyElement;
using platform::px;
using platform::rems;

platform::Div caption(const char* text, platform::Hsla color) {
    return platform::div().text_size(12).text_color(color).child(AnyElement(text));
}

}  // namespace

std::string_view built_in_feedback_address() { return QUORVEL_FEEDBACK_ADDRESS; }

// Looks the setting up on each call and keeps no copy, so a changed setting counts at the next
// render and the next Send, even with the window already open.
std::string feedback_address(const platform::App& app) {
    const std::string& set = in_memory_settings(app).feedback_address;
    return set.empty() ? std::string(built_in_feedback_address()) : set;
}

// A default-made panel has a null host and no inputs; everything is filled in here, so a panel
// must come from this function before it is drawn, sent or cancelled.
FeedbackPanel FeedbackPanel::make(WindowHost& host, platform::Window& window, Cx& cx) {
    window.set_title("Share Feedback");
    platform::App& app = cx.app();
    FeedbackPanel panel;
    panel.host_ = &host;
    panel.window_ = window.id();
    panel.subject_input_ = app.new_entity<SingleLineState>([&](SingleLineState::Cx& icx) {
        return SingleLineState::make(window, icx).with_placeholder("Feedback subject");
    });
    panel.body_input_ = app.new_entity<TextareaState>([&](TextareaState::Cx& icx) {
        return TextareaState::make(window, icx).with_placeholder("Describe your feedback…");
    });
    panel.focus_handle_ = window.focus_handle();
    // The focus goes to the input's own handle, not to the panel's, so typing lands in the subject
    // at once. The input entity must exist by then, hence the place after its creation.
    window.focus(panel.subject_input_.read(app).focus_handle);
    return panel;
}

void FeedbackPanel::send(platform::App& app) const {
    const std::string address = feedback_address(app);
    // Nowhere to send to: the window says so and stays, the texts with it.
    if (address.empty()) return;
    // Subject "Hi" and body "a b" give a link that ends in "?subject=Hi&body=a%20b". The texts are
    // taken as they stand at this moment.
    std::string link = feedback_mailto(address, subject_input_.read(app).core().text.to_string(),
                                       body_input_.read(app).core().text.to_string());
    // Only a mail link goes to the opener, whatever the address built in holds.
    if (auto checked = platform::checked_open_target(link, {"mailto"}); !checked)
        platform::log::error("quorvel::feedback", "Refused the feedback link: {}", checked.error().message());
    else if (auto& opener = app.services().url_opener)
        opener->open_url(*checked);
    // Reached from all three outcomes above: the link was refused, there is no opener service, or
    // the link was handed over.
    cancel(app);
}

void FeedbackPanel::cancel(platform::App& app) const { close_window_later(app, *host_, window_); }

AnyElement FeedbackPanel::render(platform::Window&, Cx& cx) {
    const theme::ThemeColor& c = component::Theme::global(cx.app()).colors;
    auto weak = cx.weak_entity();
    // Makes a click handler out of a member function. The weak handle keeps the handler from
    // holding the panel alive, and a click after the panel is gone does nothing. The call goes
    // through a read-only reference, which is why only const methods fit the parameter type.
    auto act = [weak](void (FeedbackPanel::*what)(platform::App&) const) {
        return [weak, what](const platform::ClickEvent&, platform::Window&, platform::App& app) {
            if (auto panel = weak.upgrade()) (panel->read(app).*what)(app);
        };
    };
    auto title = platform::div().id("feedback-title").text_size(16).text_color(c.foreground).child(AnyElement("Share Feedback"));
    title.style().text.font_weight = platform::FontWeight{platform::FontWeight::semibold};
    auto subject = platform::div()
                       .flex_col()
                       .gap(rems(0.25f))
                       .child(AnyElement(caption("Subject", c.muted_foreground)))
                       .child(component::Input(subject_input_).id("feedback-subject").into_element());
    // Takes the height the other rows leave. The zero minimum height, on the column and on the
    // inner box alike, lets them shrink below their content's height, so a long message does not
    // push the buttons down.
    auto message = platform::div()
                       .flex_col()
                       .flex_grow(1)
                       .min_h(px(0))
                       .gap(rems(0.25f))
                       .child(AnyElement(caption("Feedback", c.muted_foreground)))
                       .child(AnyElement(platform::div().id("feedback-body").flex_grow(1).min_h(px(0)).child(
                           component::Textarea(body_input_).height(platform::percent(100)).into_element())));
    const bool has_address = !feedback_address(cx.app()).empty();
    auto buttons = platform::div()
                       .flex_row()
                       .justify(platform::Justify::end)
                       .gap(rems(0.5f))
                       .child(component::Button("cancel").label("Cancel").on_click(act(&FeedbackPanel::cancel)).into_element())
                       .child(component::Button("send")
                                  .label("Send")
                                  .variant(component::ButtonVariant::Primary())
                                  .on_click(act(&FeedbackPanel::send))
                                  .into_element());
    auto root = platform::div()
                    .id("feedback-panel")
                    .key_context("Feedback")
                    .track_focus(focus_handle_)
                    .flex_col()
                    .size_full()
                    .bg(c.background)
                    .p(rems(1))
                    .gap(rems(0.75f))
                    .child(AnyElement(std::move(title)))
                    .child(AnyElement(std::move(subject)))
                    .child(AnyElement(std::move(message)));
    // Added between the message and the buttons, so the buttons are appended only afterwards.
    // Children appear in the order they are added, and each child call on a moved element hands
    // the element back, hence the reassignment.
    if (!has_address)
        root = std::move(root).child(AnyElement(platform::div()
                                                    .id("feedback-no-address")
                                                    .text_size(12)
                                                    .text_color(c.muted_foreground)
                                                    .child(AnyElement(std::string(no_feedback_address_message)))));
    root = std::move(root).child(AnyElement(std::move(buttons)));
    // Replaces only the top part of the 1 rem padding set above; it has to come after that call,
    // or it would be overwritten.
    root.style().padding_top = px(36);
    return AnyElement(std::move(root));
}

}  // namespace quorvel
