#pragma once
// One action listener on the main view's root element: the action reaches
// `handler` while the view and the window still exist.
#include <utility>

#include "commands/command_steps.hpp"
#include "main_view/app_view.hpp"
#include "platform/div.hpp"

namespace quorvel {

using ViewActionHandler = void (*)(AppView&, platform::Window&, AppView::Cx&);

template <class A>
platform::Div listen_for(platform::Div root, const platform::WeakEntity<AppView>& view, ViewActionHandler handler) {
    return std::move(root).on_action<A>([view, handler](const A&, platform::Window& w, platform::App& a) {
        with_view(view, w, a, [handler](AppView& v, platform::Window& win, AppView::Cx& c) { handler(v, win, c); });
    });
}

}  // namespace quorvel
