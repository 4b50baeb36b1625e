/*
 * Puts one capturing listener per movement action on the root element. Each asks the view, through
 * its weak handle, whether the preview is in front, and either scrolls it or lets the action
 * travel on to the editor.
 */
#include "main_view/preview_keys.hpp"

#include "base/input/actions.hpp"

namespace quorvel {

namespace {

template <class A>
platform::Div scrolls(platform::Div root, platform::WeakEntity<AppView> view, PreviewPort::Scroll how) {
    // Caught on the way down, before the editor's own binding moves its cursor.
    return std::move(root).capture_action<A>([view, how](const A&, platform::Window&, platform::App& app) {
        // Filled inside the view's update but used after it, so the scroll runs outside that
        // update. It stays empty when the view is gone or the preview is already closing, and the
        // action then propagates.
        std::shared_ptr<PreviewPort> preview;
        (void)view.update(app, [&](AppView& v, AppView::Cx&) {
            if (v.show_preview && !v.show_graph && !v.preview_closing.on()) preview = v.ports().preview;
        });
        if (preview) preview->scroll(how, app);
        else app.propagate();
    });
}

}  // namespace

platform::Div with_preview_scroll_listeners(platform::Div root, platform::WeakEntity<AppView> view) {
    using Scroll = PreviewPort::Scroll;
    root = scrolls<input::MovePageUp>(std::move(root), view, Scroll::PageUp);
    root = scrolls<input::MovePageDown>(std::move(root), view, Scroll::PageDown);
    // The preview has two ends to jump to, so Home shares Top with the move to the start, as End
    // shares Bottom with the move to the end.
    root = scrolls<input::MoveHome>(std::move(root), view, Scroll::Top);
    root = scrolls<input::MoveEnd>(std::move(root), view, Scroll::Bottom);
    root = scrolls<input::MoveToStart>(std::move(root), view, Scroll::Top);
    root = scrolls<input::MoveToEnd>(std::move(root), view, Scroll::Bottom);
    return root;
}

}  // namespace quorvel
