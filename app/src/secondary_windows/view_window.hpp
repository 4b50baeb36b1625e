#pragma once
// Opening an auxiliary window filled with one view: the window opens with its
// options, the view's builder makes the view for it (and names the window),
// and the view is drawn inside the kit's window root. Under test the root
// sits beside the report's probe, and the report gains a section that names
// the window's bounds, its title, the bounds of some elements and what the
// view itself reports. `open_once_with_view` does it through the window's slot
// (window_slot.hpp), so at most one such window exists. UI thread only.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "component/root.hpp"
#include "platform/app.hpp"
#include "platform/div.hpp"
#include "report/test_report.hpp"
#include "window_host/window_host.hpp"
#include "window_host/window_slot.hpp"

namespace quorvel {

// The main window's test report, when the test hook is on.
std::shared_ptr<TestReport> main_report(platform::App& app);

// The bounds of `ids` in the window of `id`, under "<prefix>.<id>", and the
// window's own under "<prefix>_window"; nothing once the window has gone.
std::map<std::string, std::string> window_section(platform::App& app, platform::WindowId id, const std::string& prefix,
                                                  const std::vector<std::string>& ids);

// The host start-up gave, or null (logged): `window` names what cannot open.
WindowHost* global_host(platform::App& app, const char* window);

// What the test report says of a window: its values under `prefix`, the
// bounds of `element_ids` in it, and what `view_values` reads of its view.
template <class V>
struct ReportSection {
    std::string prefix;
    std::vector<std::string> element_ids;
    std::function<std::map<std::string, std::string>(const V&)> view_values;
};

template <class V>
using ViewBuilder = std::function<platform::Entity<V>(WindowHost&, platform::Window&, platform::App&)>;

template <class V>
platform::Result<platform::Window*> open_with_view(platform::App& app, WindowHost& host,
                                                   platform::NativeWindowOptions options, const ViewBuilder<V>& build,
                                                   const ReportSection<V>& section) {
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
    *view = build(host, **opened, app);
    (*opened)->refresh();
    if (report) {
        platform::WindowId id = (*opened)->id();
        report->set_section(section.prefix, [id, section, weak = (*view)->downgrade()](platform::App& a) {
            auto out = window_section(a, id, section.prefix, section.element_ids);
            if (auto v = weak.upgrade(); v && !out.empty() && section.view_values)
                for (auto& [k, value] : section.view_values(v->read(a))) out[k] = value;
            return out;
        });
    }
    return *opened;
}

template <class V>
void open_once_with_view(platform::App& app, WindowHost& host, SlotAccess slot, platform::NativeWindowOptions options,
                         ViewBuilder<V> build, ReportSection<V> section) {
    open_window_once(app, host, slot,
                     [&host, options = std::move(options), build = std::move(build),
                      section = std::move(section)](platform::App& a) {
                         return open_with_view<V>(a, host, options, build, section);
                     });
}

}  // namespace quorvel
