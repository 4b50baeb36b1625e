#pragma once
// One action listener on the main view's root element: the action reaches
// `handler` while the view and the window still exist.
#include <utility>

#include "main_view_port/command_steps.hpp"
#include "main_view_port/main_view_port.hpp"
#include "platform/div.hpp"

namespace quorvel {

using ViewActionHandler = void (*)(MainViewPort&, platform::Window&, ViewContext&);

template <class A>
platform::Div listen_for(platform::Div root, const WeakView& view, ViewActionHandler handler) {
    return std::move(root).on_action<A>([view, handler](const A&, platform::Window& w, platform::App& a) {
        with_view(view, w, a,
                  [handler](MainViewPort& v, platform::Window& win, ViewContext& c) { handler(v, win, c); });
    });
}

}  // namespace quorvel
