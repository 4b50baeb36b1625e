// What the framed inputs and the list cost, with the real text system in a
// window root: a frame of a focused code editor holding 1 MB, framed and bare
// (the difference is the frame's share); one character typed into a focused
// framed input with its frame; a syntax-context query on an unchanged 64 KB
// Python text; Down and its frame in a list of 10,000 rows.

#include <benchmark/benchmark.h>

#include <string>

#include "base/actions.hpp"
#include "base/input/actions.hpp"
#include "component/init.hpp"
#include "component/input/editor.hpp"
#include "component/input/input.hpp"
#include "component/input/language_config.hpp"
#include "component/list/list.hpp"
#include "component/root.hpp"
#include "platform/accessibility.hpp"
#include "platform/div.hpp"
#include "platform/pango_text_system.hpp"
#include "platform/test_app.hpp"
#include "platform/text.hpp"

namespace panekit_component_input_bench {
namespace {

using namespace platform;
using component::EditorState;
using component::SingleLineState;

// Measures input widgets and a list inside a real window root, driven through a shared bench. The
// body entity renders whatever closure was last given to it, so each window benchmark creates its
// widget state in the bench's app, shows it through that closure, focuses it and lets pending work
// finish before timing. The syntax-context benchmark needs no window and calls the provider
// directly.
struct Body {
    std::function<AnyElement()> build;
    AnyElement render(Window&, Context<Body>&) { return build ? build() : AnyElement(div()); }
};

// Members are destroyed in reverse order, so the window and the body entity go before the app that
// they were made from.
struct Bench {
    TestApp t;
    Entity<Body> body;
    std::unique_ptr<Window> window;

    Bench() {
        register_bundled_fonts();
        t.app.set_text_system(make_pango_text_system());
        component::init(t.app);
        body = t.app.new_entity<Body>([](Context<Body>&) { return Body{}; });
        WindowOptions options;
        options.size = {900, 700};
        window = t.open_window(component::Root::window_root(body), options);
        set_records_accessibility(*window, t.app, false);  // as in the program
        t.run_until_parked();
    }
    // The closure is stored and run again at each render of the body, so anything it captures by
    // reference must still exist whenever a frame is drawn.
    void show(std::function<AnyElement()> build) {
        body.update(t.app, [&](Body& b, Context<Body>& cx) {
            b.build = std::move(build);
            cx.notify();
        });
        t.run_until_parked();
    }
};

// Appends whole functions until the size is reached, so the result may run slightly past `bytes`.
// The text length so far serves as a unique suffix: the first function is handler_0 and, being 164
// bytes long, is followed by handler_164.
std::string python_text(std::size_t bytes) {
    std::string out;
    while (out.size() < bytes)
        out += "def handler_" + std::to_string(out.size()) + "(event, context):\n"
               "    # look the user up first\n"
               "    name = event.get(\"name\", 'anonymous')\n"
               "    return {\"greeting\": f\"hello {name}\", \"count\": len(name)}\n\n";
    return out;
}

void editor_frames(benchmark::State& st, bool framed) {
    Bench s;
    auto editor = s.t.app.new_entity<EditorState>([&](EditorState::Cx& cx) { return EditorState::make(*s.window, cx); });
    editor.update(s.t.app, [](EditorState& e, EditorState::Cx& cx) {
        e.set_language("python", cx);
        e.set_value(python_text(1 << 20), cx);
    });
    // Both variants show the same editor state at the same 600 px height, so that only the frame
    // around it differs between the two timings.
    s.show([&, framed] {
        if (framed) return component::Editor(editor).height(px(600)).into_element();
        return AnyElement(div().h(px(600)).child(view(editor)));
    });
    editor.read(s.t.app).focus_handle.focus(*s.window);
    s.t.run_until_parked();
    for (auto _ : st) {
        // Notifying the body makes it render again, which runs the closure and rebuilds the editor
        // element; the text itself stays unchanged.
        s.body.update(s.t.app, [](Body&, Context<Body>& cx) { cx.notify(); });
        s.window->draw();
    }
}
void BM_BareEditorViewFrame1MB(benchmark::State& st) { editor_frames(st, false); }
void BM_FramedEditorFrame1MB(benchmark::State& st) { editor_frames(st, true); }
BENCHMARK(BM_BareEditorViewFrame1MB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FramedEditorFrame1MB)->Unit(benchmark::kMicrosecond);

void BM_TypedCharacterWithFrame(benchmark::State& st) {
    Bench s;
    auto field = s.t.app.new_entity<SingleLineState>([&](SingleLineState::Cx& cx) {
        return SingleLineState::make(*s.window, cx).with_placeholder("Search settings");
    });
    s.show([&] {
        return AnyElement(div().w(px(400)).child(component::Input(field).cleanable(true).into_element()));
    });
    field.read(s.t.app).focus_handle.focus(*s.window);
    s.t.run_until_parked();
    std::size_t typed = 0;
    for (auto _ : st) {
        s.window->simulate_input("x");  // types and draws the frame
        // Empties the field after every 200 characters, outside the measured time, so the cost per
        // character does not drift upwards with an ever longer line.
        if (++typed == 200) {
            st.PauseTiming();
            field.update(s.t.app, [](SingleLineState& f, SingleLineState::Cx& cx) { f.set_value("", cx); });
            s.t.run_until_parked();
            typed = 0;
            st.ResumeTiming();
        }
    }
}
BENCHMARK(BM_TypedCharacterWithFrame)->Unit(benchmark::kMicrosecond);

void BM_SyntaxContextUnchanged64KB(benchmark::State& st) {
    auto provider = component::ComponentLanguages().syntax_context_provider("python");
    Rope text(python_text(64 * 1024));
    std::size_t offset = text.len() / 2;
    provider->context_at(text, offset);  // the one parse
    for (auto _ : st) {
        benchmark::DoNotOptimize(provider->context_at(text, offset));
        // Jumps about the text so that successive queries do not ask about one spot: offset 100,
        // for example, is followed by 713. The remainder keeps the offset below the text length.
        offset = (offset * 7 + 13) % text.len();
    }
}
BENCHMARK(BM_SyntaxContextUnchanged64KB)->Unit(benchmark::kMicrosecond);

// Rows are built on request from their index alone, so the delegate stores nothing for its 10,000
// items. At 24 px a row, about 25 fit in the 600 px box used below.
struct ManyRows final : component::ListDelegate {
    std::size_t items_count(std::size_t, const App&) const override { return 10'000; }
    std::optional<AnyElement> render_item(base::IndexPath ix, bool selected, Window&, App&) override {
        Div row = div().h(px(24)).p(px(2));
        if (selected) row = std::move(row).bg(Background(hsla(0.62f, 0.8f, 0.92f, 1)));
        return AnyElement(std::move(row).child(AnyElement("Row " + std::to_string(ix.row))));
    }
};

void BM_ListDownWithFrame10k(benchmark::State& st) {
    Bench s;
    auto list = s.t.app.new_entity<component::ListState>([&](component::ListState::Cx& cx) {
        return component::ListState::make(std::make_unique<ManyRows>(), *s.window, cx);
    });
    s.show([&] { return AnyElement(div().h(px(600)).child(component::List(list).into_element())); });
    // The action in the loop is dispatched through the window, so the list must hold the focus for
    // Down to reach it.
    list.read(s.t.app).focus_handle().focus(*s.window);
    s.t.run_until_parked();
    for (auto _ : st) {
        // The selection is never put back, so each pass continues from the row where the last one
        // ended.
        s.window->dispatch_action(ui::SelectDown{});
        s.window->draw();
    }
}
BENCHMARK(BM_ListDownWithFrame10k)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace panekit_component_input_bench
