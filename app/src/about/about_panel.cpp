/*
 * Builds the element tree anew on each render from the theme's colours, the version constant and
 * the icon asset. The column has two parts: a middle that grows and centres its content, and a row
 * at the bottom with the button. The button's click and the two dialog actions, Cancel and
 * Confirm, end in the same call, close_window_later, with the host and the window id the panel was
 * given. Rendering changes nothing in the panel, so it can be repeated freely.
 */
#include "about/about_panel.hpp"

#include <string>

#include "base/actions.hpp"
#include "component/button.hpp"
#include "component/theme/theme.hpp"
#include "platform/app.hpp"
#include "platform/div.hpp"
#include "platform/svg.hpp"
#include "globals/app_globals.hpp"
#include "window_host/window_host.hpp"

namespace quorvel {

platform::AnyElement AboutPanel::render(platform::Window&, Cx& cx) {
    using platform::AnyElement;
    using platform::px;
    using platform::rems;
    // Read at each render rather than stored, so a changed theme shows the next time the panel is
    // drawn.
    const theme::ThemeColor& c = component::Theme::global(cx.app()).colors;
    auto name = platform::div().id("about-name").text_size(16).text_color(c.foreground).child(AnyElement("Quorvel"));
    name.style().text.font_weight = platform::FontWeight{platform::FontWeight::semibold};
    auto lines = platform::div()
                     .flex_col()
                     .items(platform::Align::center)
                     .gap(rems(0.25f))
                     .child(AnyElement(std::move(name)))
                     .child(AnyElement(platform::div()
                                           .id("about-version")
                                           .text_size(12)
                                           .text_color(c.muted_foreground)
                                           .child(AnyElement("v" + std::string(app_version)))));
    // flex_grow takes the height the button row leaves over, so the icon and the texts are centred
    // in the space above the button and not in the whole window.
    auto middle = platform::div()
                      .flex_col()
                      .flex_grow(1)
                      .items(platform::Align::center)
                      .justify(platform::Justify::center)
                      .gap(rems(0.75f))
                      .child(AnyElement(platform::div().id("about-icon").size(px(64)).child(
                          AnyElement(platform::img(app_icon_asset).size(px(64), px(64))))))
                      .child(AnyElement(std::move(lines)));
    // The callbacks capture copies of the pointer and the id instead of `this`, so they do not
    // depend on the panel object staying in place. The host itself must outlive them.
    WindowHost* host = host_;
    platform::WindowId id = window_;
    platform::StyleRefinement full_width;
    full_width.width = platform::percent(100);
    auto ok = component::Button("ok")
                  .label("Ok")
                  .style(full_width)
                  .on_click([host, id](const platform::ClickEvent&, platform::Window&, platform::App& app) {
                      close_window_later(app, *host, id);
                  })
                  .into_element();
    // The padding belongs to this wrapper and not to the button: the button fills the width inside
    // it and so ends 1 rem from both sides and from the bottom.
    auto bottom = platform::div().w(platform::percent(100)).child(std::move(ok));
    bottom.style().padding_left = rems(1);
    bottom.style().padding_right = rems(1);
    bottom.style().padding_bottom = rems(1);
    auto close = [host, id](platform::Window&, platform::App& app) { close_window_later(app, *host, id); };
    // The key context, the tracked focus handle and both action handlers sit together on the root
    // element, so a key pressed while the panel has the focus finds its handler here.
    return AnyElement(platform::div()
                          .id("about-panel")
                          .key_context("Dialog")
                          .track_focus(focus_handle_)
                          .on_action<ui::Cancel>([close](const ui::Cancel&, platform::Window& w, platform::App& a) { close(w, a); })
                          .on_action<ui::Confirm>([close](const ui::Confirm&, platform::Window& w, platform::App& a) { close(w, a); })
                          .flex_col()
                          .size_full()
                          .items(platform::Align::center)
                          .bg(c.background)
                          .child(AnyElement(std::move(middle)))
                          .child(AnyElement(std::move(bottom))));
}

}  // namespace quorvel
