// An open drawn menu with the real text system: a frame of a 30-row menu
// whose rows show their key hints, looked up among 400 bindings, and opening
// such a menu (building it and drawing its first frame).

#include <benchmark/benchmark.h>

#include <string>

#include "component/init.hpp"
#include "component/menu/popup_menu.hpp"
#include "component/root.hpp"
#include "platform/div.hpp"
#include "platform/keymap.hpp"
#include "platform/pango_text_system.hpp"
#include "platform/test_app.hpp"

namespace panekit_component_menu_bench {
namespace {

using namespace platform;

// Measures a popup menu whose entries carry numbered actions that also appear in the keymap.
// Equality on the number tells one entry's action from another's, so a key hint can be found for
// the right row. The window fixture fills the keymap, then opens a root around a host that draws a
// menu only while it holds one. One benchmark redraws a menu that stays open; the other builds a
// new menu each pass and removes it untimed.
struct Pick : DataAction<Pick> {
    static constexpr auto action_name = "bench::Pick";
    int n = 0;
    Pick() = default;
    explicit Pick(int v) : n(v) {}
    bool operator==(const Pick& o) const { return n == o.n; }
};

constexpr int kRows = 30;

component::PopupMenu fill(component::PopupMenu m, Window&, component::PopupMenu::Context&) {
    // A separator goes in before entries 9, 19 and 29, so the menu has three besides its 30
    // entries.
    for (int i = 0; i < kRows; ++i) {
        if (i % 10 == 9) m = std::move(m).separator();
        m = std::move(m).menu("Menu entry number " + std::to_string(i), std::make_unique<Pick>(i));
    }
    return m;
}

struct Host {
    std::optional<Entity<component::PopupMenu>> menu;
    AnyElement render(Window&, Context<Host>&) {
        Div d = div().size_full();
        if (menu) d = std::move(d).child(view(*menu));
        return d;
    }
};

struct MenuWindow {
    TestApp t;
    Entity<Host> host;
    std::unique_ptr<Window> window;

    MenuWindow() {
        register_bundled_fonts();
        t.app.set_text_system(make_pango_text_system());
        component::init(t.app);
        // 400 bindings: each row's action bound in several contexts, most of
        // which do not hold where the menu is.
        std::vector<KeyBinding> bindings;
        // For i = 31 this gives ctrl-f in Context3 for Pick(1). Since kRows is a multiple of 3,
        // entries 0, 3, 6 and so on get only bindings without a context, and the others only
        // bindings with one. Each entry ends up with 13 or 14 bindings; changing kRows or the 3
        // changes this mix.
        for (int i = 0; i < 400; ++i) {
            const std::string keys = std::string(i % 2 ? "ctrl-" : "alt-") + static_cast<char>('a' + i % 26);
            const std::string context = i % 3 == 0 ? "" : "Context" + std::to_string(i % 7);
            bindings.push_back(KeyBinding::make(keys, Pick(i % kRows), context.empty() ? std::nullopt
                                                                                        : std::optional<std::string_view>(context))
                                   .value());
        }
        t.app.keymap().add(std::move(bindings));
        host = t.app.new_entity<Host>([](Context<Host>&) { return Host{}; });
        WindowOptions options;
        options.size = {900, 900};
        window = t.open_window(component::Root::window_root(host), options);
        window->run_until_settled(1);
    }
    // Draws directly after handing the menu to the host, so a timed call covers both the building
    // and the first frame.
    void open() {
        auto menu = component::PopupMenu::build(*window, t.app, fill);
        host.update(t.app, [&](Host& h, Context<Host>& cx) {
            h.menu = menu;
            cx.notify();
        });
        window->draw();
    }
};

void BM_OpenMenuFrame(benchmark::State& state) {
    MenuWindow w;
    w.open();
    // Lets the frames that follow the opening finish first, so the loop times only a menu already
    // at rest.
    w.window->run_until_settled();
    for (auto _ : state) {
        w.window->refresh();
        w.window->draw();
    }
}
BENCHMARK(BM_OpenMenuFrame)->Unit(benchmark::kMillisecond);

void BM_OpenMenu(benchmark::State& state) {
    MenuWindow w;
    for (auto _ : state) {
        w.open();
        state.PauseTiming();
        // Drops the menu and settles the window while the timer is paused, so that every pass
        // opens into an empty host and closing costs nothing in the result.
        w.host.update(w.t.app, [](Host& h, Context<Host>& cx) {
            h.menu.reset();
            cx.notify();
        });
        w.window->run_until_settled();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenMenu)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace panekit_component_menu_bench
