// What the editor overlays cost, with the real text system in a window root:
// a frame of a 1 MB code editor with the find bar open on 10,000 matches; one
// character typed into the find field over that text (matches recomputed) and
// its frame; opening a 1,000-item completion menu with its first frame; Down
// in that menu and its frame.

#include <benchmark/benchmark.h>

#include <string>

#include "base/input/actions.hpp"
#include "component/init.hpp"
#include "component/input/editor.hpp"
#include "component/input/overlay.hpp"
#include "component/input/search_panel.hpp"
#include "component/root.hpp"
#include "platform/accessibility.hpp"
#include "platform/div.hpp"
#include "platform/pango_text_system.hpp"
#include "platform/test_app.hpp"

namespace panekit_component_overlays_bench {
namespace {

using namespace platform;
using component::EditorState;

struct Body {
    std::function<AnyElement()> build;
    AnyElement render(Window&, Context<Body>&) { return build ? build() : AnyElement(div()); }
};

struct Bench {
    TestApp t;
    Entity<Body> body;
    std::unique_ptr<Window> window;
    Entity<EditorState> editor;

    explicit Bench(std::string text) {
        register_bundled_fonts();
        t.app.set_text_system(make_pango_text_system());
        // The test clock stands still: a fade under it (the list's scrollbar
        // after a scroll) would ask for frames until the drawing loop's cap,
        // a thousand frames for one key.
        t.app.set_reduced_motion(true);
        component::init(t.app);
        body = t.app.new_entity<Body>([](Context<Body>&) { return Body{}; });
        WindowOptions options;
        options.size = {900, 700};
        window = t.open_window(component::Root::window_root(body), options);
        set_records_accessibility(*window, t.app, false);
        editor = t.app.new_entity<EditorState>([&](EditorState::Cx& cx) { return EditorState::make(*window, cx); });
        editor.update(t.app, [&](EditorState& e, EditorState::Cx& cx) {
            e.set_language("python", cx);
            e.set_value(text, cx);
            e.searchable = true;
        });
        body.update(t.app, [&](Body& b, Context<Body>& cx) {
            b.build = [this] { return component::Editor(editor).height(px(600)).into_element(); };
            cx.notify();
        });
        editor.read(t.app).focus_handle.focus(*window);
        t.run_until_parked();
    }
    // The frames a change asks for, drawn as the event loop draws them: only
    // while the window is dirty.
    void frame() { t.run_until_parked(); }
};

// About 1 MB with "needle" exactly 10,000 times.
std::string text_with_matches() {
    std::string out;
    const std::size_t lines = 10000;
    const std::string filler(94, 'x');
    for (std::size_t i = 0; i < lines; ++i) out += "    needle = " + filler + "\n";
    return out;
}

void open_find(Bench& s, std::string_view query) {
    s.editor.update(s.t.app, [](EditorState& e, EditorState::Cx& cx) { e.open_search(false, cx); });
    s.frame();
    s.window->simulate_input(query);
    s.frame();
}

void BM_FrameWithFindBarOn10000Matches1MB(benchmark::State& st) {
    Bench s(text_with_matches());
    open_find(s, "needle");
    st.counters["matches"] = static_cast<double>(s.editor.read(s.t.app).search.matcher.matches()->size());
    for (auto _ : st) {
        s.body.update(s.t.app, [](Body&, Context<Body>& cx) { cx.notify(); });
        s.window->draw();
    }
}

void BM_TypeIntoFindField1MB(benchmark::State& st) {
    Bench s(text_with_matches());
    open_find(s, "needl");
    bool add = true;
    for (auto _ : st) {
        // "needl" <-> "needle": every step changes the query and recomputes the matches.
        if (add) s.window->simulate_input("e");
        else s.window->dispatch_action(input::Backspace());
        add = !add;
        s.frame();
    }
    st.counters["matches"] = static_cast<double>(s.editor.read(s.t.app).search.matcher.matches()->size());
}

std::vector<lsp::CompletionItem> completion_items(std::size_t n) {
    std::vector<lsp::CompletionItem> items;
    for (std::size_t i = 0; i < n; ++i) {
        lsp::CompletionItem item;
        item.label = "print_" + std::to_string(i);
        item.detail = "function";
        item.documentation = "Prints item " + std::to_string(i) + ".";
        items.push_back(std::move(item));
    }
    return items;
}

void set_completion(Bench& s, bool open, const std::vector<lsp::CompletionItem>& items) {
    s.editor.update(s.t.app, [&](EditorState& e, EditorState::Cx& cx) {
        auto& menus = e.extras.context_menu;
        if (open) {
            menus.completion_start = 0;
            menus.completion_query = "pri";
            menus.apply_answer(items);
        } else {
            menus.dismiss();
        }
        cx.notify();
    });
}

void BM_OpenCompletionMenu1000Items(benchmark::State& st) {
    Bench s("pri\n");
    const auto items = completion_items(1000);
    std::uint64_t frames = 0;
    for (auto _ : st) {
        const auto before = s.window->frame_count();
        set_completion(s, true, items);
        s.frame();
        frames += s.window->frame_count() - before;
        st.PauseTiming();
        set_completion(s, false, items);
        s.frame();
        st.ResumeTiming();
    }
    st.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}

void BM_CompletionMenuDown1000Items(benchmark::State& st) {
    Bench s("pri\n");
    set_completion(s, true, completion_items(1000));
    s.frame();
    const auto frames = s.window->frame_count();
    for (auto _ : st) {
        s.window->dispatch_action(input::MoveDown());
        s.frame();
    }
    st.counters["frames"] = benchmark::Counter(static_cast<double>(s.window->frame_count() - frames),
                                               benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(BM_FrameWithFindBarOn10000Matches1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeIntoFindField1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCompletionMenu1000Items)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompletionMenuDown1000Items)->Unit(benchmark::kMillisecond);
}  // namespace panekit_component_overlays_bench
