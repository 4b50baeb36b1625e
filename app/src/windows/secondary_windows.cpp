/*
 * Opens the preview, about and feedback windows, at most one of each at a time, and fills them
 * with their views. A public opener packs a builder for its view, the window options and a report
 * section, and passes them to `open_once_with_view`, which goes through the window's slot in
 * `AuxiliaryWindows`. When the slot needs a new window it calls `open_with_view`, which opens the
 * native window first and then builds the view from it. With the test hook on, the section reports
 * the window's bounds, its title and values read from the view.
 */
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
    // Both the global and the window inside it may be absent; either way the caller gets null and
    // works without a report.
    if (!app.has_global<MainWindowGlobal>()) return nullptr;
    const auto& main = app.global<MainWindowGlobal>().main;
    return main ? main->report : nullptr;
}

// The bounds of `ids` in the window of `id`, under "<prefix>.<id>", and the
// window's own under "<prefix>_window"; nothing once the window has gone.
std::map<std::string, std::string> window_section(platform::App& app, platform::WindowId id, const std::string& prefix,
                                                  const std::vector<std::string>& ids) {
    std::map<std::string, std::string> out;
    // Looked up by id on each call instead of being held as a pointer, so a closed window gives an
    // empty map, which the section callback also uses as its sign to skip the view's values.
    platform::Window* w = find_window(app, id);
    if (!w) return out;
    // With the prefix "about" the keys are "about_window" and "about_title", while the element
    // "ok" goes under "about.ok".
    out[prefix + "_window"] = bounds_text(w->window_bounds());
    out[prefix + "_title"] = w->title();
    // An element that has no bounds in the window gets no key at all.
    for (const std::string& e : ids)
        if (auto b = w->bounds_of(platform::ElementId(e))) out[prefix + "." + e] = bounds_text(*b);
    return out;
}

// What the test report says of a window: its values under `prefix`, the
// bounds of `element_ids` in it, and what `view_values` reads of its view.
template <class V>
struct ReportSection {
    // Also the name under which the section is registered in the report.
    std::string prefix;
    std::vector<std::string> element_ids;
    // May be empty, as for the about and feedback windows. Its keys are stored without the prefix,
    // so one equal to another key of the section would overwrite that entry.
    std::function<std::map<std::string, std::string>(const V&)> view_values;
};

// Called once the native window is open, because the view is made from that window.
template <class V>
using ViewBuilder = std::function<platform::Entity<V>(WindowHost&, platform::Window&, platform::App&)>;

// Opens a window and fills it with the view `build` makes for it, inside the
// kit's root (and, under test, beside the report's probe, with its section).
template <class V>
platform::Result<platform::Window*> open_with_view(platform::App& app, WindowHost& host,
                                                   platform::NativeWindowOptions options, const ViewBuilder<V>& build,
                                                   const ReportSection<V>& section) {
    // The window wants its root function before the view can exist, since the view is built from
    // the window. This shared, still empty cell joins the two: the root function reads it, and the
    // code below fills it once the window is open.
    auto view = std::make_shared<std::optional<platform::Entity<V>>>();
    auto report = main_report(app);
    // Captured by value into the mutable root function, which fills its own copy; this local one
    // stays empty.
    std::optional<platform::Entity<component::Root>> root;
    auto opened = host.open_window(
        std::move(options), [view, report, root](platform::Window& w, platform::App& a) mutable -> platform::AnyElement {
            // A frame drawn before the view is stored shows an empty element; the refresh after
            // the build asks for a new one.
            if (!*view) return platform::AnyElement(platform::div());
            // Created on the first frame that has a view and then kept, so later frames reuse the
            // same root.
            if (!root) root = component::Root::create(**view, w, a);
            if (!report) return platform::view(*root);
            return platform::AnyElement(
                platform::div().size_full().flex_col().child(platform::view(*root)).child(report->probe()));
        });
    // On failure the builder does not run, so no view is made without a window.
    if (!opened) return opened.error();
    *view = build(host, **opened, app);
    (*opened)->refresh();
    if (report) {
        platform::WindowId id = (*opened)->id();
        // The callback holds the window's id and a weak handle, so the report does not keep the
        // view alive after its window has closed.
        report->set_section(section.prefix, [id, section, weak = (*view)->downgrade()](platform::App& a) {
            auto out = window_section(a, id, section.prefix, section.element_ids);
            // View values are added only while the view is alive and the window was found.
            if (auto v = weak.upgrade(); v && !out.empty() && section.view_values)
                for (auto& [k, value] : section.view_values(v->read(a))) out[k] = value;
            return out;
        });
    }
    return *opened;
}

// `open_with_view` through the window's slot: at most one such window.
template <class V>
void open_once_with_view(platform::App& app, WindowHost& host, WindowSlot AuxiliaryWindows::*slot,
                         platform::NativeWindowOptions options, ViewBuilder<V> build, ReportSection<V> section) {
    // Options, builder and section move into the opener because it runs later, in the task that
    // the slot spawns. The host is captured by reference and must outlive that task.
    open_window_once(app, host, slot,
                     [&host, options = std::move(options), build = std::move(build),
                      section = std::move(section)](platform::App& a) {
                         return open_with_view<V>(a, host, options, build, section);
                     });
}

// The host start-up gave, or null (logged): `window` names what cannot open.
WindowHost* global_host(platform::App& app, const char* window) {
    // The global may be set and still hold a null host; both cases fall through to the warning.
    if (app.has_global<WindowHostGlobal>())
        if (WindowHost* host = app.global<WindowHostGlobal>().host) return host;
    platform::log::warn(log_target, "No window host: the {} window cannot open", window);
    return nullptr;
}

}  // namespace

// Leaves origin and display id unset, so these windows do not carry a saved position.
platform::NativeWindowOptions auxiliary_window_options(platform::Size size, platform::Size min_size) {
    platform::NativeWindowOptions options;
    options.window.size = size;
    options.window.min_size = min_size;
    return options;
}

platform::NativeWindowOptions preview_popout_options() { return auxiliary_window_options({800, 600}, {400, 300}); }
// Size and minimum size are equal, so the window cannot shrink below the size it opens with.
platform::NativeWindowOptions about_window_options() { return auxiliary_window_options({300, 220}, {300, 220}); }
platform::NativeWindowOptions feedback_window_options() { return auxiliary_window_options({440, 400}, {360, 320}); }

void open_preview_popout(platform::App& app, WindowHost& host, std::string text, std::optional<Path> file_path,
                         float font_size, PreviewPopoutView::PreviewFactory make_preview) {
    // Owns the text, path and factory, because the window opens after this call has returned. If
    // the popout is already open the builder never runs: the existing window is activated and the
    // new text is dropped.
    auto build = [text = std::move(text), file_path = std::move(file_path), font_size,
                  make_preview = std::move(make_preview)](WindowHost&, platform::Window& w, platform::App& a) {
        return a.new_entity<PreviewPopoutView>([&](PreviewPopoutView::Cx& cx) {
            return PreviewPopoutView::make(text, file_path, font_size, make_preview, w, cx);
        });
    };
    auto slides = [](const PreviewPopoutView& v) {
        return std::map<std::string, std::string>{{"slide_index", std::to_string(v.slide_index())},
                                                  {"slide_count", std::to_string(v.slides().size())}};
    };
    open_once_with_view<PreviewPopoutView>(app, host, &AuxiliaryWindows::preview_popout, preview_popout_options(), build,
                                           {"popout", {"slide-area", "slide-current", "nav-row", "next-page"}, slides});
}

void open_about_window(platform::App& app) {
    WindowHost* host = global_host(app, "about");
    if (!host) return;
    auto build = [](WindowHost& h, platform::Window& w, platform::App& a) {
        // Set on the window itself, since `about_window_options` carries no title; the test report
        // reads it back as "about_title".
        w.set_title("About Quorvel");
        return a.new_entity<AboutPanel>([&](AboutPanel::Cx&) { return AboutPanel(h, w.id()); });
    };
    open_once_with_view<AboutPanel>(app, *host, &AuxiliaryWindows::about, about_window_options(), build,
                                    {"about", {"about-icon", "about-name", "ok"}, {}});
}

void open_feedback_window(platform::App& app) {
    WindowHost* host = global_host(app, "feedback");
    if (!host) return;
    auto build = [](WindowHost& h, platform::Window& w, platform::App& a) {
        return a.new_entity<FeedbackPanel>([&](FeedbackPanel::Cx& cx) { return FeedbackPanel::make(h, w, cx); });
    };
    open_once_with_view<FeedbackPanel>(app, *host, &AuxiliaryWindows::feedback, feedback_window_options(), build,
                                       {"feedback", {"feedback-subject", "feedback-body", "send", "cancel"}, {}});
}

}  // namespace quorvel
