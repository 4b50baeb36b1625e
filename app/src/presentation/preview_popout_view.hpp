#pragma once
// The preview pop-out: a note presented as slides in a window of its own.
// It shows a snapshot: the text is cut into slides once, when the view is
// made, and later edits in the main window do not reach it.
//
// Two previews take turns: the current one shows the slide, the previous one
// keeps the slide shown before the last change, so that the old slide fades
// out (250 ms) under the new one fading in (200 ms); faded out, it is no
// longer drawn, so only the slide shown takes part in the window's text
// selection, and it alone takes the pointer. Both fades run whatever
// the animations setting; a change restarts them, as their element ids carry
// the change counter. Below the slides a navigation row with two chevron
// buttons fades in while the pointer is over it and out when it leaves
// (200 ms with animations on, at once with them off).
//
// Keys, on the focused view and with any modifiers: left and right step
// through the slides (nothing happens before the first or past the last);
// escape leaves full screen, and does nothing in an ordinary window.
// UI thread only; the view lives as long as its window.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ports/panel_ports.hpp"
#include "paths/paths.hpp"
#include "platform/context.hpp"
#include "platform/element.hpp"
#include "platform/focus.hpp"
#include "platform/keystroke.hpp"
#include "platform/subscription.hpp"

namespace platform {
class Window;
}

namespace quorvel {

class PreviewPopoutView {
public:
    using Cx = platform::Context<PreviewPopoutView>;
    // Makes one of the two previews; the real one is `make_org_preview_port`.
    using PreviewFactory = std::function<std::shared_ptr<PreviewPort>(platform::App& app)>;

    static constexpr std::chrono::milliseconds slide_out_duration{250};
    static constexpr std::chrono::milliseconds slide_in_duration{200};
    static constexpr std::chrono::milliseconds nav_fade_duration{200};

    // Built inside `App::new_entity` for `window`: titles the window
    // "Preview", cuts `text` into slides, gives both previews slide 0, focuses
    // the view and starts taking the window's keys.
    static PreviewPopoutView make(std::string_view text, std::optional<Path> file_path, float font_size,
                                  const PreviewFactory& make_preview, platform::Window& window, Cx& cx);

    // Shows slide `index` (below the number of slides): the previews swap
    // roles, the change is counted and the new current preview gets the slide.
    void go_to_slide(std::size_t index, Cx& cx);
    // Escape in a window that is not full screen calls it (the window closes).
    void set_on_close(std::function<void(platform::App&)> close) { on_close_ = std::move(close); }
    // The view's keys; true when the keystroke was one of them.
    bool handle_key(const platform::Keystroke& keystroke, platform::Window& window, Cx& cx);
    // The pointer entered (true) or left the navigation zone; only a change redraws.
    void set_nav_hovered(bool hovered, Cx& cx);

    platform::AnyElement render(platform::Window& window, Cx& cx);

    const std::vector<std::string>& slides() const { return slides_; }
    std::size_t slide_index() const { return slide_index_; }
    std::uint64_t transition() const { return transition_; }
    std::uint64_t nav_transition() const { return nav_transition_; }
    bool nav_hovered() const { return nav_hovered_; }
    const std::shared_ptr<PreviewPort>& current_preview() const { return current_preview_; }
    const std::shared_ptr<PreviewPort>& previous_preview() const { return previous_preview_; }
    const platform::FocusHandle& focus_handle() const { return focus_handle_; }

private:
    void show_in_current(Cx& cx);
    // The previous (by < 0) or the next slide, when there is one.
    void step(int by, Cx& cx);
    platform::AnyElement slide_layer(const std::shared_ptr<PreviewPort>& preview, bool current, platform::Window& window,
                                     Cx& cx);
    platform::AnyElement navigation(platform::Window& window, Cx& cx);

    std::vector<std::string> slides_;
    std::optional<Path> file_path_;
    platform::FocusHandle focus_handle_;
    std::shared_ptr<PreviewPort> current_preview_;
    std::shared_ptr<PreviewPort> previous_preview_;
    std::size_t slide_index_ = 0;
    std::uint64_t transition_ = 0;
    std::uint64_t nav_transition_ = 0;
    float font_size_ = 16;
    bool nav_hovered_ = false;
    bool previous_fading_ = false;  // the slide that left is still fading out, and drawn
    platform::Subscription keys_;
    std::function<void(platform::App&)> on_close_;
};

}  // namespace quorvel
