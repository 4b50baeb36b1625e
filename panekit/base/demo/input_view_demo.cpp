// A code editor on the real backend: line numbers, a folded block, a
// selection and a cursor, with the default key bindings of the kit. With
// --state FILE it writes what it shows (the text, the selection, where lines
// are drawn) to FILE whenever that changes, for the end-to-end test.

#include <cstdio>
#include <fstream>
#include <string>

#include <fmt/format.h>

#include "base/init.hpp"
#include "base/input/state.hpp"
#include "platform/canvas.hpp"
#include "platform/div.hpp"
#include "platform/sdl_platform.hpp"

#include "demo_session.hpp"

using namespace platform;
using Editor = input::InputBaseState<input::EditorMode>;

namespace {

constexpr const char* sample =
    "fn main() {\n"
    "    let names = [\"ada\", \"grace\", \"linus\"];\n"
    "    for name in names {\n"
    "        greet(name);\n"
    "        count += 1;\n"
    "    }\n"
    "    println!(\"done\");\n"
    "}\n"
    "\n"
    "fn greet(name: &str) {\n"
    "    println!(\"hello {name}\");\n"
    "}\n";

struct StateFile {
    demo::StateWriter out;
    void write(const Editor& e) {
        if (out.path.empty() || !e.view.last_layout || !e.view.last_bounds) return;
        const input::LastLayout& l = *e.view.last_layout;
        const auto& sel = e.core().selections.active();
        std::string s = fmt::format("text={}\nselection={},{}\nline_height={}\ngutter={}\nbounds={},{},{},{}\n",
                                    demo::escaped(e.core().text.to_string()), sel.start, sel.end, int(l.line_height),
                                    int(l.gutter_width), int(e.view.last_bounds->left()),
                                    int(e.view.last_bounds->top()), int(e.view.last_bounds->size.width),
                                    int(e.view.last_bounds->size.height));
        // Where each visible line starts on screen: "line.N=x,y".
        for (std::size_t k = 0; k < l.visible_lines.size(); ++k) {
            s += fmt::format("line.{}={},{}\n", l.visible_lines[k],
                             int(e.view.last_bounds->left() + l.gutter_width),
                             int(e.view.last_bounds->top() + l.line_top(k) + e.view.scroll_handle.offset().y));
        }
        out.write(s);
    }
};

}  // namespace

int main(int argc, char** argv) {
    auto file = std::make_shared<StateFile>();
    file->out.path = demo::state_path(argc, argv);
    auto platform = demo::start_kit();
    if (!platform) return 1;
    auto& sdl = *platform;
    App& app = sdl.app();

    std::optional<Entity<Editor>> editor;
    NativeWindowOptions options;
    options.window.size = {640, 420};
    options.window.title = "Quorvel editor demo";
    options.origin = Point{0, 0};
    auto window = sdl.open_window(options, [&editor, file](Window&, App& a) -> AnyElement {
        if (!editor) return div();
        Entity<Editor> e = *editor;
        return div()
            .id("root")
            .size_full()
            .flex_col()
            .bg(white())
            .text_color(black())
            .font_family("SF Mono")
            .text_size(15)
            .child(view(e))
            .child(canvas(nullptr, [e, file, &a](Bounds, Window&, App&) { file->write(e.read(a)); }));
    });
    if (!window) {
        std::fprintf(stderr, "%s\n", window.error().message().c_str());
        return 1;
    }
    Window& w = **window;
    editor = app.new_entity<Editor>([&](Editor::Cx& cx) {
        Editor s = Editor::make(w, cx);
        s.view.mode = input::LayoutMode::code_editor("rust");
        s.view.padding = input::TextPadding{8, 8, 8, 0};
        // A strong selection colour, so that a screenshot shows it plainly.
        s.view.editor_style.selection_color = rgb_hex(0x60a5fa).to_hsla();
        s.set_value(sample, cx);
        // The loop's body can fold; the second function starts folded.
        s.view.map().ensure_text_prepared(s.core().text);
        s.view.map().set_fold_candidates({{2, 5}, {9, 11}});
        s.view.map().set_folded(9, true);
        s.edit(cx, [](input::InputCore& c) { c.set_selected_range({16, 21}); });  // "names"
        return s;
    });
    w.focus(editor->read(app).focus_handle);
    w.refresh();
    sdl.run();
    return 0;
}
