// The drawn minibuffer: the candidate panel above the 28 px line.
#include "component/theme/theme.hpp"
#include "minibuffer/minibuffer.hpp"
#include "motion/one_shot_animation.hpp"
#include "platform/div.hpp"
#include "globals/app_globals.hpp"

namespace quorvel {

using platform::AnyElement;
using platform::px;
using platform::rems;

namespace {

// The header gives closings the same 150 ms; a longer motion here would be cut off before the line
// has sunk.
constexpr std::chrono::milliseconds slide_motion{150};
constexpr std::chrono::milliseconds completions_motion{120};
// The animations setting decides; the system's reduced motion has no say here.
constexpr OneShotCurve slide_curve{linear_ease, true};

// Read on each render, so a changed size applies the next time the line is drawn; `animations`, by
// contrast, is a copy held in the minibuffer.
float font_size_setting(const platform::App& app) {
    if (app.has_global<SettingsGlobal>()) return app.global<SettingsGlobal>().settings.minibuffer_font_size;
    return settings::AppSettings{}.minibuffer_font_size;
}

}  // namespace

// Builds the whole tree anew from the current state: a column with the candidate panel, if there
// is one, and below it the line, all wrapped in the slide when animations are on. It changes state
// in one place only, where the first drawing of a message starts its timer.
AnyElement Minibuffer::render(platform::Window&, Cx& cx) {
    if (!shows_something()) return AnyElement(platform::div().id("minibuffer-empty"));
    platform::App& app = cx.app();
    const theme::ThemeColor& colors = component::Theme::global(app).colors;
    // The settings global holds what settings.json holds; no file read per frame.
    float font_size = font_size_setting(app);

    auto stack = platform::div().id("minibuffer").flex_col().w(platform::percent(100)).text_size(font_size);

    // The list is filled when several candidates match and their common prefix adds nothing to the
    // typed text; a completion, a confirmation or a cancel empties it.
    if (active_ && !completions_.empty()) {
        platform::AccessibilityInfo list;
        list.role = "list";
        list.label = "Possible completions";
        auto entries = platform::div()
                           .id("minibuffer-completion-list")
                           .flex_row()
                           .flex_wrap()
                           .gap(px(12))
                           .accessibility(std::move(list));
        for (std::size_t i = 0; i < completions_.size(); ++i) {
            const Completion& c = completions_[i];
            platform::AccessibilityInfo item;
            item.role = "list-item";
            // The slash is added for display only; the stored name has none.
            item.label = c.is_folder ? c.name + "/" : c.name;
            // Positions count from one: three entries are announced as 1, 2 and 3 of 3.
            item.position_in_set = i + 1;
            item.set_size = completions_.size();
            auto entry = platform::div()
                             .id(platform::ElementId("minibuffer-completion", i))
                             .text_color(colors.foreground)
                             .accessibility(std::move(item))
                             .child(AnyElement(c.is_folder ? c.name + "/" : c.name));
            entry.style().padding_left = rems(0.5f);
            entry.style().padding_right = rems(0.5f);
            // Each builder call consumes its object, so the result has to be assigned back; the
            // same holds for `stack` and `line` below.
            entries = std::move(entries).child(AnyElement(std::move(entry)));
        }
        auto header = platform::div().text_color(colors.accent_foreground).child(AnyElement("Possible completions:"));
        header.style().margin_bottom = rems(0.25f);
        auto panel = platform::div()
                         .id("minibuffer-completions")
                         .flex_col()
                         .bg(colors.title_bar_background)
                         .border_color(colors.border)
                         .child(AnyElement(std::move(header)))
                         .child(AnyElement(std::move(entries)));
        panel.style().border_top = 1;
        panel.style().padding_left = panel.style().padding_right = rems(1);
        panel.style().padding_top = panel.style().padding_bottom = rems(0.25f);
        if (animations) {
            // Rises 20 px into place as it fades in.
            panel.style().position = platform::Position::relative;
            // The start time is kept under this fixed id, so a panel that stays up while its
            // entries change does not rise again.
            stack = std::move(stack).child(animate_once(
                platform::ElementId("completions-slide"), completions_motion, std::move(panel),
                [](platform::Div& d, float p) {
                    // At a quarter of the way the panel is 15 px below its place and has an
                    // opacity of 0.25.
                    d.style().top = px(20 * (1 - p));
                    d.style().opacity = p;
                },
                slide_curve));
        } else {
            stack = std::move(stack).child(AnyElement(std::move(panel)));
        }
    }

    // The height is fixed and shrinking is off, so a tall candidate panel cannot squeeze the line.
    // The slide at the end moves by this same height.
    auto line = platform::div()
                    .id("minibuffer-line")
                    .flex_row()
                    .items(platform::Align::center)
                    .h(px(line_height))
                    .flex_shrink(0)
                    .bg(colors.title_bar_background)
                    .border_color(colors.border);
    line.style().border_top = 1;
    line.style().padding_left = line.style().padding_right = rems(1);
    // A prompt hides a chord, and a chord hides messages and statuses. If none of them is set,
    // only a closing is running and the bar is drawn empty while it sinks.
    if (active_) {
        auto label = platform::div()
                         .id("minibuffer-label")
                         .flex_shrink(0)
                         .whitespace_nowrap()
                         .text_color(colors.accent_foreground)
                         .child(AnyElement(prompt_label_));
        label.style().margin_right = rems(0.5f);
        line = std::move(line).child(AnyElement(std::move(label)));
        // A single-key prompt shows its label alone; there is no text to edit.
        if (mode_.is_text()) {
            // Read as a text field named by the prompt.
            platform::AccessibilityInfo prompt;
            prompt.role = "text-input";
            prompt.label = prompt_label_;
            // The input draws its text at the minibuffer's font size, without a frame.
            line = std::move(line).child(AnyElement(platform::div()
                                                        .id("minibuffer-input")
                                                        .accessibility(std::move(prompt))
                                                        .flex_grow(1)
                                                        .min_w(px(0))
                                                        .text_color(colors.foreground)
                                                        .child(platform::view(input_))));
        }
    } else if (pending_keys_) {
        line = std::move(line).child(
            AnyElement(platform::div().id("minibuffer-keys").whitespace_nowrap().text_color(colors.accent_foreground).child(AnyElement(*pending_keys_))));
    } else if (message_ || status_) {
        // Reached only when no prompt or chord covers the message, so a message set beneath one
        // does not use up its time unseen. The call resets the flag, and later frames pass by.
        if (message_ && message_timer_due_) start_message_timer(cx);
        // A message covers the status: "Saved" shows over "Exporting" until it is cleared, then
        // the status is drawn again.
        line = std::move(line).child(AnyElement(platform::div()
                                                    .id("minibuffer-message")
                                                    .whitespace_nowrap()
                                                    .text_color(colors.foreground)
                                                    .child(AnyElement(message_ ? *message_ : *status_))));
    }
    stack = std::move(stack).child(AnyElement(std::move(line)));
    // Without animations the stack is returned in its final place, with no offset or opacity set.
    if (!animations) return AnyElement(std::move(stack));
    // Opening, it rises from below by the line's height and fades in; closing,
    // it sinks and fades out. Each phase has an id of its own, so the next
    // one plays anew; hidden, nothing is drawn and the next opening plays too.
    stack.style().position = platform::Position::relative;
    // Copied into a local because the function below runs later, during layout, and must keep the
    // phase this tree was built for.
    const bool sinking = closing_.on();
    return animate_once(platform::ElementId("minibuffer-slide", sinking ? 1 : 0), slide_motion, std::move(stack),
                        [sinking](platform::Div& d, float p) {
                            // At p = 0.25 an opening line is 21 px low with an opacity of 0.25,
                            // and a closing one is 7 px low with 0.75. After an opening p stays at
                            // 1, which means no offset and full opacity.
                            d.style().top = px(line_height * (sinking ? p : 1 - p));
                            d.style().opacity = sinking ? 1 - p : p;
                        },
                        slide_curve);
}

}  // namespace quorvel
