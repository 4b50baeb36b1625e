// One Org editor on the real backend, on the file given:
//   org_editor_demo [--state FILE] NOTE.org
// with the theme's colours, emphasis markers hidden away from the cursor and
// the few keys its end-to-end test presses: tab (table field or fold),
// alt-down (table row or subtree down), ctrl-c ctrl-t (TODO cycle),
// ctrl-c . (timestamp prompt; enter commits it) and ctrl-x ctrl-s (save).
// With --state FILE it writes what it shows (text, cursor, hidden markers,
// where lines are drawn, the colour of the first highlighted character) to
// FILE whenever that changes.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/input/highlight_composition.hpp"
#include "component/init.hpp"
#include "org_editor/actions.hpp"
#include "org_editor/editor.hpp"
#include "org_editor/org_highlight.hpp"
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

std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += "\\n";
        else if (c == '\\') out += "\\\\";
        else out += c;
    }
    return out;
}

std::string hex(const Hsla& colour) { return fmt::format("#{:06X}", colour.to_rgba().to_u32() >> 8); }

// "start-end,start-end,..." of byte ranges.
template <class Ranges>
std::string ranges_text(const Ranges& ranges) {
    std::string out;
    for (const auto& r : ranges) out += fmt::format("{}{}-{}", out.empty() ? "" : ",", r.start, r.end);
    return out;
}

struct StateFile {
    demo::StateWriter out;
    std::string last_save = "none";

    void write(const OrgEditor& editor, const App& app) {
        const OrgEditor::Input& s = editor.input().read(app);
        if (out.path.empty() || !s.view.last_layout || !s.view.last_bounds) return;
        const input::LastLayout& l = *s.view.last_layout;
        const Bounds& b = *s.view.last_bounds;
        std::string text = fmt::format(
            "text={}\ncursor={}\nhidden={}\ndirty={}\nsave={}\npicker_open={}\nline_height={}\nbounds={},{},{},{}\n",
            escaped(editor.current_text(app)), editor.cursor_offset(app), ranges_text(editor.hidden_markers()),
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
        // Where each visible line starts on screen: "line.N=x,y".
        for (std::size_t k = 0; k < l.visible_lines.size(); ++k)
            text += fmt::format("line.{}={},{}\n", l.visible_lines[k], int(b.left() + l.gutter_width),
                                int(b.top() + l.line_top(k) + s.view.scroll_handle.offset().y));
        out.write(text);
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

    std::optional<Entity<OrgEditor>> editor;
    NativeWindowOptions options;
    options.window.size = {640, 420};
    options.window.title = "Quorvel Org editor demo";
    options.origin = Point{0, 0};
    auto window = sdl.open_window(options, [&editor, file](Window&, App& a) -> AnyElement {
        if (!editor) return div();
        Entity<OrgEditor> e = *editor;
        return div()
            .id("root")
            .size_full()
            .flex_col()
            .on_action<org_editor_demo::Save>([e, file](const org_editor_demo::Save&, Window&, App& app) {
                e.update(app, [&](OrgEditor& self, OrgEditor::Cx& cx) {
                    auto saved = self.save(cx);
                    file->last_save = saved ? "ok" : "failed: " + saved.error().message();
                    cx.notify();
                });
            })
            .child(view(e))
            .child(canvas(nullptr, [e, file, &a](Bounds, Window&, App&) { file->write(e.read(a), a); }));
    });
    if (!window) {
        std::fprintf(stderr, "%s\n", window.error().message().c_str());
        return 1;
    }
    Window& w = **window;
    editor = app.new_entity<OrgEditor>([&](OrgEditor::Cx& cx) {
        OrgEditor e = OrgEditor::make(w, cx);
        e.set_hide_emphasis_markers(true, cx);
        return e;
    });
    bool opened = editor->update(app, [&](OrgEditor& e, OrgEditor::Cx& cx) {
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
