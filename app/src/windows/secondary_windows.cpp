#include "windows/secondary_windows.hpp"

#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "about/about_panel.hpp"
#include "about/feedback_panel.hpp"
#include "component/root.hpp"
#include "platform/app.hpp"
#include "platform/div.hpp"
#include "platform/log.hpp"
#include "report/test_report.hpp"
#include "windows/main_window.hpp"
#include "windows/window_host.hpp"
#include "windows/window_slot.hpp"

namespace quorvel {

namespace {

constexpr const char* log_target = "quorvel::windows";

// The main window's test report, when the test hook is on.
std::shared_ptr<TestReport> main_report(platform::App& app) {
    if (!app.has_global<MainWindowGlobal>()) return nullptr;
    const auto& main = app.global<MainWindowGlobal>().main;
    return main ? main->report : nullptr;
}

// The bounds of `ids` in the window of `id`, under "<prefix>.<id>", and the
// window's own under "<prefix>_window"; nothing once the window has gone.
std::map<std::string, std::string> window_section(platform::App& app, platform::WindowId id, const std::string& prefix,
                                                  const std::vector<std::string>& ids) {
    std::map<std::string, std::string> out;
    platform::Window* w = find_window(app, id);
    if (!w) return out;
    out[prefix + "_window"] = bounds_text(w->window_bounds());
    out[prefix + "_title"] = w->title();
    for (const std::string& e : ids)
        if (auto b = w->bounds_of(platform::ElementId(e))) out[prefix + "." + e] = bounds_text(*b);
    return out;
}

// Opens a window and fills it with the view `build` makes for it, inside the
// kit's root (and, under test, beside the report's probe).
template <class V>
platform::Result<platform::Window*> open_with_view(
    platform::App& app, WindowHost& host, platform::NativeWindowOptions options,
    std::function<platform::Entity<V>(platform::Window&, platform::App&)> build) {
    auto view = std::make_shared<std::optional<platform::Entity<V>>>();
    auto report = main_report(app);
    std::optional<platform::Entity<component::Root>> root;
    auto opened = host.open_window(
        std::move(options), [view, report, root](platform::Window& w, platform::App& a) mutable -> platform::AnyElement {
            if (!*view) return platform::AnyElement(platform::div());
            if (!root) root = component::Root::create(**view, w, a);
            if (!report) return platform::view(*root);
            return platform::AnyElement(
                platform::div().size_full().flex_col().child(platform::view(*root)).child(report->probe()));
        });
    if (!opened) return opened.error();
    *view = build(**opened, app);
    (*opened)->refresh();
    return *opened;
}

WindowHost* global_host(platform::App& app) {
    return app.has_global<WindowHostGlobal>() ? app.global<WindowHostGlobal>().host : nullptr;
}

}  // namespace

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
    open_window_once(app, host, &AuxiliaryWindows::preview_popout,
                     [&host, text = std::move(text), file_path = std::move(file_path), font_size,
                      make_preview = std::move(make_preview)](platform::App& a) {
                         std::optional<platform::WeakEntity<PreviewPopoutView>> made;
                         auto opened = open_with_view<PreviewPopoutView>(
                             a, host, preview_popout_options(), [&](platform::Window& w, platform::App& b) {
                                 auto v = b.new_entity<PreviewPopoutView>([&](PreviewPopoutView::Cx& cx) {
                                     return PreviewPopoutView::make(text, file_path, font_size, make_preview, w, cx);
                                 });
                                 made = v.downgrade();
                                 return v;
                             });
                         if (auto report = main_report(a); report && opened && made) {
                             platform::WindowId id = (*opened)->id();
                             report->set_section("popout", [id, weak = *made](platform::App& b) {
                                 auto out = window_section(b, id, "popout",
                                                           {"slide-area", "slide-current", "nav-row", "next-page"});
                                 if (auto v = weak.upgrade(); v && !out.empty()) {
                                     out["slide_index"] = std::to_string(v->read(b).slide_index());
                                     out["slide_count"] = std::to_string(v->read(b).slides().size());
                                 }
                                 return out;
                             });
                         }
                         return opened;
                     });
}

void open_about_window(platform::App& app) {
    WindowHost* host = global_host(app);
    if (!host) {
        platform::log::warn(log_target, "No window host: the about window cannot open");
        return;
    }
    open_window_once(app, *host, &AuxiliaryWindows::about, [host](platform::App& a) {
        auto opened = open_with_view<AboutPanel>(a, *host, about_window_options(), [&](platform::Window& w, platform::App& b) {
            w.set_title("About Quorvel");
            return b.new_entity<AboutPanel>([&](AboutPanel::Cx&) { return AboutPanel(*host, w.id()); });
        });
        if (auto report = main_report(a); report && opened) {
            platform::WindowId id = (*opened)->id();
            report->set_section("about", [id](platform::App& b) {
                return window_section(b, id, "about", {"about-icon", "about-name", "ok"});
            });
        }
        return opened;
    });
}

void open_feedback_window(platform::App& app) {
    WindowHost* host = global_host(app);
    if (!host) {
        platform::log::warn(log_target, "No window host: the feedback window cannot open");
        return;
    }
    open_window_once(app, *host, &AuxiliaryWindows::feedback, [host](platform::App& a) {
        auto opened = open_with_view<FeedbackPanel>(
            a, *host, feedback_window_options(), [&](platform::Window& w, platform::App& b) {
                return b.new_entity<FeedbackPanel>([&](FeedbackPanel::Cx& cx) { return FeedbackPanel::make(*host, w, cx); });
            });
        if (auto report = main_report(a); report && opened) {
            platform::WindowId id = (*opened)->id();
            report->set_section("feedback", [id](platform::App& b) {
                return window_section(b, id, "feedback", {"feedback-subject", "feedback-body", "send", "cancel"});
            });
        }
        return opened;
    });
}

}  // namespace quorvel
