/*
 * Helpers shared by the code that opens auxiliary windows: they find the test report and the
 * window host in app globals, and describe a window for the report.
 */
#include "secondary_windows/view_window.hpp"

#include "platform/log.hpp"

namespace quorvel {

std::shared_ptr<TestReport> main_report(platform::App& app) {
    return app.has_global<MainReportGlobal>() ? app.global<MainReportGlobal>().report : nullptr;
}

std::map<std::string, std::string> window_section(platform::App& app, platform::WindowId id, const std::string& prefix,
                                                  const std::vector<std::string>& ids) {
    std::map<std::string, std::string> out;
    platform::Window* w = find_window(app, id);
    // An empty map tells `open_with_view` that the window has gone, and it then skips the view's
    // own values too.
    if (!w) return out;
    out[prefix + "_window"] = bounds_text(w->window_bounds(), *w);
    out[prefix + "_title"] = w->title();
    for (const std::string& e : ids)
        if (auto b = w->bounds_of(platform::ElementId(e))) out[prefix + "." + e] = bounds_text(*b, *w);
    return out;
}

WindowHost* global_host(platform::App& app, const char* window) {
    // A global that exists but holds a null host counts as no host, and is logged the same way.
    if (app.has_global<WindowHostGlobal>())
        if (WindowHost* host = app.global<WindowHostGlobal>().host) return host;
    platform::log::warn("quorvel::windows", "No window host: the {} window cannot open", window);
    return nullptr;
}

}  // namespace quorvel
