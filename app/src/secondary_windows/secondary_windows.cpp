/*
 * Opens the preview, about and feedback windows by one route: a builder makes the view for a new
 * window, and `open_once_with_view` takes that builder with the window's slot, its options and
 * what the test report should say of it. The preview gets its host from the caller, while the
 * other two take it from `global_host` and return early when there is none. A builder runs only
 * after its window has opened, so it receives the host and window as arguments.
 */
#include "secondary_windows/secondary_windows.hpp"

#include <map>
#include <string>
#include <utility>

#include "about/about_panel.hpp"
#include "about/feedback_panel.hpp"
#include "secondary_windows/view_window.hpp"

namespace quorvel {

platform::NativeWindowOptions auxiliary_window_options(platform::Size size, platform::Size min_size) {
    platform::NativeWindowOptions options;
    options.window.size = size;
    options.window.min_size = min_size;
    return options;
}

platform::NativeWindowOptions preview_popout_options() { return auxiliary_window_options({800, 600}, {400, 300}); }
platform::NativeWindowOptions about_window_options() { return auxiliary_window_options({300, 220}, {300, 220}); }
platform::NativeWindowOptions feedback_window_options() { return auxiliary_window_options({440, 400}, {360, 320}); }

void open_preview_popout(platform::App& app, WindowHost& host, std::string text, std::optional<Path> file_path,
                         float font_size, PreviewPopoutView::PreviewFactory make_preview) {
    // The text and the path are moved into the builder, so it owns its snapshot and does not
    // depend on the caller's strings.
    auto build = [text = std::move(text), file_path = std::move(file_path), font_size,
                  make_preview = std::move(make_preview)](WindowHost& h, platform::Window& w, platform::App& a) {
        return a.new_entity<PreviewPopoutView>([&](PreviewPopoutView::Cx& cx) {
            PreviewPopoutView view = PreviewPopoutView::make(text, file_path, font_size, make_preview, w, cx);
            WindowHost* host = &h;
            // The callback keeps the window's id rather than a reference to the window; the host
            // is kept by pointer, so it must outlive the view.
            view.set_on_close([host, id = w.id()](platform::App& app) { close_window_later(app, *host, id); });
            return view;
        });
    };
    // Called at each write of the report. These keys go in as they stand, whereas the element
    // bounds get the prefix, as in "popout.slide-area".
    auto slides = [](const PreviewPopoutView& v) {
        return std::map<std::string, std::string>{{"slide_index", std::to_string(v.slide_index())},
                                                  {"slide_count", std::to_string(v.slides().size())}};
    };
    open_once_with_view<PreviewPopoutView>(app, host, auxiliary_slot<&AuxiliaryWindows::preview_popout>, preview_popout_options(), build,
                                           {"popout", {"slide-area", "slide-current", "slide-more", "nav-row", "next-page"}, slides});
}

void open_about_window(platform::App& app) {
    WindowHost* host = global_host(app, "about");
    if (!host) return;
    auto build = [](WindowHost& h, platform::Window& w, platform::App& a) {
        w.set_title("About Quorvel");
        auto panel = a.new_entity<AboutPanel>([&](AboutPanel::Cx&) { return AboutPanel(h, w.id(), a); });
        // The focus handle belongs to the panel, so the entity has to be made first.
        w.focus(panel.read(a).focus_handle());
        return panel;
    };
    // The empty last member means the view adds no values of its own; `open_with_view` tests it
    // before calling.
    open_once_with_view<AboutPanel>(app, *host, auxiliary_slot<&AuxiliaryWindows::about>, about_window_options(), build,
                                    {"about", {"about-icon", "about-name", "ok"}, {}});
}

void open_feedback_window(platform::App& app) {
    WindowHost* host = global_host(app, "feedback");
    if (!host) return;
    auto build = [](WindowHost& h, platform::Window& w, platform::App& a) {
        // Unlike the about builder, this one sets neither title nor focus itself; `make` is handed
        // the window.
        return a.new_entity<FeedbackPanel>([&](FeedbackPanel::Cx& cx) { return FeedbackPanel::make(h, w, cx); });
    };
    open_once_with_view<FeedbackPanel>(app, *host, auxiliary_slot<&AuxiliaryWindows::feedback>, feedback_window_options(), build,
                                       {"feedback", {"feedback-subject", "feedback-body", "send", "cancel"}, {}});
}

}  // namespace quorvel
