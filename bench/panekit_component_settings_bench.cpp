// The settings screen, rebuilt from its model every frame: 8 pages of 6
// groups of 8 rows (switches, checkboxes, number fields, text fields and
// dropdowns) in a window root with the fake text system. One frame of the
// screen (model, layout and paint), and one character typed into its
// search field with the frame that shows it.

#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "component/init.hpp"
#include "component/root.hpp"
#include "component/setting/settings.hpp"
#include "platform/div.hpp"
#include "platform/keystroke.hpp"
#include "platform/test_app.hpp"

namespace panekit_component_settings_bench {
namespace {

using namespace platform;
using component::SettingField;
using component::SettingFieldType;
using component::SettingGroup;
using component::SettingItem;
using component::SettingPage;
using component::SharedString;

// Times a settings screen whose 384 rows read and write three maps through closures. The keystroke
// run sends a key to the focused search field and draws, then waits for the window to settle and
// clears the field outside the timed part. Screen owns the maps, and Host, the view inside the
// window root, holds only a pointer to them and calls model again on each render, so building the
// pages is part of what a frame costs. The rendered screen and the search lookup meet through the
// shared id "bench-settings".
struct Values {
    std::map<std::string, bool> flags;
    std::map<std::string, double> numbers;
    std::map<std::string, std::string> texts;
};

// The field closures capture v by reference but copy key, so v must outlive the returned pages,
// while the loop's strings need not. Keys have the form page.group.row, such as "3.0.7", so no two
// rows share a map entry.
std::vector<SettingPage> model(Values& v) {
    std::vector<SettingPage> pages;
    for (int p = 0; p < 8; ++p) {
        SettingPage page("Page " + std::to_string(p));
        for (int g = 0; g < 6; ++g) {
            SettingGroup group = SettingGroup().title("Group " + std::to_string(g));
            for (int i = 0; i < 8; ++i) {
                const std::string key = std::to_string(p) + "." + std::to_string(g) + "." + std::to_string(i);
                const std::string title = "Setting " + key;
                // Eight rows run through the five cases as 0 1 2 3 4 0 1 2, which gives each group
                // two switches, two checkboxes, two number fields, one text field and one
                // dropdown.
                switch (i % 5) {
                    case 0:
                    case 1:
                        // Only remainders 0 and 1 get here, so rows 0 and 5 become switches and
                        // rows 1 and 6 checkboxes. Reading with operator[] adds a missing key as
                        // false, so the getter needs no lookup check.
                        group = std::move(group).item(
                            SettingItem(title, SettingField<bool>(
                                                   i % 5 ? SettingFieldType::Checkbox() : SettingFieldType::Switch(),
                                                   [&v, key](App&) { return v.flags[key]; },
                                                   [&v, key](bool b, App&) { v.flags[key] = b; })
                                                   .default_value(false))
                                .description(std::string("What the setting ") + key + " changes."));
                        break;
                    case 2:
                        // The map holds the distance from 14, so a key never written reads as 0
                        // and shows 14. Setting 20 stores 6, which reads back as 20.
                        group = std::move(group).item(SettingItem(
                            title, SettingField<double>(SettingFieldType::NumberInput({std::nullopt, 8, 72, 1}),
                                                        [&v, key](App&) { return v.numbers[key] + 14; },
                                                        [&v, key](double d, App&) { v.numbers[key] = d - 14; })));
                        break;
                    case 3:
                        group = std::move(group).item(SettingItem(
                            title, SettingField<std::string>(SettingFieldType::Input(),
                                                             [&v, key](App&) { return v.texts[key]; },
                                                             [&v, key](std::string s, App&) { v.texts[key] = s; })));
                        break;
                    default:
                        // This row has no entry in Values: the getter reports "a" whatever was
                        // picked, and the setter drops its argument.
                        group = std::move(group).item(SettingItem(
                            title, SettingField<SharedString>(
                                       SettingFieldType::Dropdown({{"a", "Alpha"}, {"b", "Beta"}, {"c", "Gamma"}}),
                                       [](App&) { return SharedString("a"); }, [](SharedString, App&) {})));
                }
            }
            page = std::move(page).group(std::move(group));
        }
        pages.push_back(std::move(page));
    }
    return pages;
}

struct Host {
    // Not owned: it points at the values member of Screen, which has to stay at the same address
    // while the view can render.
    Values* values;
    AnyElement render(Window&, Context<Host>&) {
        return AnyElement(div().size_full().child(
            component::Settings("bench-settings").pages(model(*values)).size(component::ComponentSize::Small()).into_element()));
    }
};

// Members are destroyed in reverse order, so the window goes first, then the view handle, then the
// values the closures refer to, and the app last. Keep that order when adding members.
struct Screen {
    TestApp t;
    Values values;
    Entity<Host> host;
    std::unique_ptr<Window> window;

    Screen() {
        component::init(t.app);
        host = t.app.new_entity<Host>([this](Context<Host>&) { return Host{&values}; });
        WindowOptions options;
        options.size = {1000, 700};
        window = t.open_window(component::Root::window_root(host), options);
        // Work queued by opening the window finishes here, so it does not fall into the first
        // timed iteration.
        t.run_until_parked();
    }
    Entity<component::SingleLineState> search() {
        // This Settings value is never drawn; it only serves to reach the state kept under its id.
        // The id must stay equal to the one in Host::render, or the input found here would not be
        // the one on screen.
        return component::Settings("bench-settings").state(*window, t.app).read(t.app).search_input;
    }
};

void BM_SettingsFrame(benchmark::State& state) {
    Screen s;
    for (auto _ : state) {
        // Nothing in the model changes between iterations, so each one asks for a redraw
        // explicitly before drawing.
        s.window->refresh();
        s.window->draw();
    }
}
BENCHMARK(BM_SettingsFrame)->Unit(benchmark::kMillisecond);

// The key and the frame that shows its result. The field's cursor then glides
// to its new place over a few more frames; those are ordinary frames of the
// screen (the frame benchmark above) and are counted, not timed, here.
void BM_SettingsSearchKeystroke(benchmark::State& state) {
    Screen s;
    auto input = s.search();
    // The key is dispatched to the window, not to the field, so the field needs focus before the
    // loop starts.
    s.window->focus(input.read(s.t.app).focus_handle);
    s.t.run_until_parked();
    const platform::Keystroke key = *platform::Keystroke::parse("g");  // "Setting …" and "Group …": every row still matches
    double following = 0;
    for (auto _ : state) {
        s.window->dispatch_keystroke(key);
        s.window->draw();
        state.PauseTiming();
        following += s.window->run_until_settled();
        // Emptying the field makes every iteration type "g" into an empty search. The second
        // settling keeps the frames caused by the clearing out of the next timed part, and its
        // result is not added to the count.
        input.update(s.t.app, [](component::SingleLineState& st, component::SingleLineState::Cx& cx) { st.set_value("", cx); });
        s.window->run_until_settled();
        state.ResumeTiming();
    }
    // kAvgIterations divides the sum by the iteration count, so 30 following frames over 10
    // iterations report as 3.
    state.counters["frames_after"] = benchmark::Counter(following, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SettingsSearchKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace panekit_component_settings_bench
