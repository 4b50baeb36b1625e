// One Org editor on the real backend, on the file given:
//   org_editor_demo [--state FILE] NOTE.org
// with the theme's colours, emphasis markers hidden away from the cursor and
// the few keys its end-to-end test presses: tab (table field or fold),
// alt-down (table row or subtree down), ctrl-c ctrl-t (TODO cycle),
// ctrl-c . (timestamp prompt; enter commits it) and ctrl-x ctrl-s (save).
// The window has the kit's root, so a right click shows the drawn menu.
// With --state FILE it writes what it shows (text, cursor, hidden markers,
// where lines are drawn, the colour of the first highlighted character,
// where the picker's popup and the menu are drawn) to FILE whenever that
// changes.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/input/highlight_composition.hpp"
#include "component/init.hpp"
#include "component/root.hpp"
#include "org_editor/actions.hpp"
#include "org_editor/editor.hpp"
#include "org_editor/org_highlight.hpp"
#include "platform/action_registration.hpp"
#include "platform/canvas.hpp"
#include "platform/div.hpp"
#include "platform/keymap.hpp"
#include "platform/sdl_platform.hpp"

#include "demo_session.hpp"

namespace org_editor_demo {

struct Save : platform::UnitAction<Save> {
    static constexpr auto action_name = "org_editor_demo::Save";
};
PLATFORM_REGISTER_ACTION(Save);

}  // namespace org_editor_demo

namespace {

using org_editor::OrgEditor;
using namespace platform;

std::string hex(const Hsla& colour) { return fmt::format("#{:06X}", colour.to_rgba().to_u32() >> 8); }

// "start-end,start-end,..." of byte ranges.
template <class Ranges>
std::string ranges_text(const Ranges& ranges) {
    std::string out;
    for (const auto& r : ranges) out += fmt::format("{}{}-{}", out.empty() ? "" : ",", r.start, r.end);
    return out;
}

std::string box(const std::optional<Bounds>& b) {
    if (!b) return "";
    return fmt::format("{},{},{},{}", int(b->left()), int(b->top()), int(b->size.width), int(b->size.height));
}

struct StateFile {
    demo::StateWriter out;
    std::string last_save = "none";

    // Bounds are those of the frame before; a change asks for one more frame so the file catches up.
    void write(const OrgEditor& editor, Window& window, const App& app) {
        const OrgEditor::Input& s = editor.input().read(app);
        if (out.path.empty() || !s.view.last_layout || !s.view.last_bounds) return;
        const input::LastLayout& l = *s.view.last_layout;
        const Bounds& b = *s.view.last_bounds;
        std::string text = fmt::format(
            "text={}\ncursor={}\nhidden={}\ndirty={}\nsave={}\npicker_open={}\nline_height={}\nbounds={},{},{},{}\n",
            demo::escaped(editor.current_text(app)), editor.cursor_offset(app), ranges_text(editor.hidden_markers()),
            editor.document().dirty ? 1 : 0, last_save, editor.date_picker_open() ? 1 : 0, int(l.line_height),
            int(b.left()), int(b.top()), int(b.size.width), int(b.size.height));
        // The colour the highlighter gives the first byte of the text (a heading's star).
        if (s.view.highlighter && s.view.editor_style.highlight_styles)
            for (const auto& entry : input::highlighter_styles(s.view.highlighter, {0, 1},
                                                               s.view.editor_style.highlight_styles.get()))
                if (entry.range.start == 0 && entry.style.color) {
                    text += fmt::format("first_colour={}\n", hex(*entry.style.color));
                    break;
                }
        text += fmt::format("foreground={}\n", hex(s.view.editor_style.foreground));
        const std::string popup = box(window.bounds_of("date-picker-popup"));
        const std::string menu = box(window.bounds_of("popup-menu"));
        text += fmt::format("picker_popup={}\nmenu={}\nselection={}-{}\n", popup, menu,
                            editor.selected_byte_range(app).first, editor.selected_byte_range(app).second);
        if (popup != last_popup || menu != last_menu) window.refresh();
        last_popup = popup;
        last_menu = menu;
        // Where each visible line starts on screen: "line.N=x,y".
        for (std::size_t k = 0; k < l.visible_lines.size(); ++k)
            text += fmt::format("line.{}={},{}\n", l.visible_lines[k], int(b.left() + l.gutter_width),
                                int(b.top() + l.line_top(k) + s.view.scroll_handle.offset().y));
        out.write(text);
    }

private:
    std::string last_popup, last_menu;
};

// The editor, the demo's save and the state file's writer.
struct DemoView {
    Entity<OrgEditor> editor;
    std::shared_ptr<StateFile> file;

    AnyElement render(Window&, Context<DemoView>& cx) {
        Entity<OrgEditor> e = editor;
        std::shared_ptr<StateFile> f = file;
        App& a = cx.app();
        return div()
            .id("root")
            .size_full()
            .flex_col()
            .on_action<org_editor_demo::Save>([e, f](const org_editor_demo::Save&, Window&, App& app) {
                e.update(app, [&](OrgEditor& self, OrgEditor::Cx& ecx) {
                    auto saved = self.save(ecx);
                    f->last_save = saved ? "ok" : "failed: " + saved.error().message();
                    ecx.notify();
                });
            })
            .child(view(e))
            .child(canvas(nullptr, [e, f, &a](Bounds, Window& w, App&) { f->write(e.read(a), w, a); }));
    }
};

std::vector<KeyBinding> demo_bindings() {
    std::vector<KeyBinding> bindings;
    auto bind = [&](std::string_view keys, const Action& action) {
        if (auto b = KeyBinding::make(keys, action, "Input")) bindings.push_back(std::move(b).value());
        else std::fprintf(stderr, "%s\n", b.error().message().c_str());
    };
    bind("tab", org_editor::TableTab{});
    bind("alt-down", org_editor::TableMoveRowDown{});
    bind("ctrl-c ctrl-t", org_editor::CycleTodo{});
    bind("ctrl-c .", org_editor::InsertTimestamp{});
    bind("ctrl-x ctrl-s", org_editor_demo::Save{});
    return bindings;
}

}  // namespace

int main(int argc, char** argv) {
    std::string note;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--state") ++i;
        else note = argv[i];
    }
    if (note.empty()) {
        std::fprintf(stderr, "usage: org_editor_demo [--state FILE] NOTE.org\n");
        return 2;
    }
    auto file = std::make_shared<StateFile>();
    file->out.path = demo::state_path(argc, argv);
    auto platform = SdlPlatform::create();
    if (!platform) {
        std::fprintf(stderr, "%s\n", platform.error().message().c_str());
        return 1;
    }
    SdlPlatform& sdl = **platform;
    App& app = sdl.app();
    component::init(app);
    org_highlight::register_language();
    app.keymap().add(demo_bindings());

    // The window's root wraps the demo's view, made once the editor exists.
    std::optional<Entity<DemoView>> shown;
    NativeWindowOptions options;
    options.window.size = {640, 420};
    options.window.title = "Quorvel Org editor demo";
    options.origin = Point{0, 0};
    std::optional<Entity<component::Root>> root;
    auto window = sdl.open_window(options, [&shown, &root](Window& win, App& a) -> AnyElement {
        if (!shown) return div();
        if (!root) root = component::Root::create(*shown, win, a);
        return view(*root);
    });
    if (!window) {
        std::fprintf(stderr, "%s\n", window.error().message().c_str());
        return 1;
    }
    Window& w = **window;
    Entity<OrgEditor> editor = app.new_entity<OrgEditor>([&](OrgEditor::Cx& cx) {
        OrgEditor e = OrgEditor::make(w, cx);
        e.set_hide_emphasis_markers(true, cx);
        return e;
    });
    shown = app.new_entity<DemoView>([&](Context<DemoView>&) { return DemoView{editor, file}; });
    bool opened = editor.update(app, [&](OrgEditor& e, OrgEditor::Cx& cx) {
        auto result = e.open_file(note, w, cx);
        if (!result) std::fprintf(stderr, "%s\n", result.error().message().c_str());
        e.focus(w, cx);
        return bool(result);
    });
    if (!opened) return 1;
    w.refresh();
    sdl.run();
    return 0;
}
