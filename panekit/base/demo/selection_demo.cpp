// Several pieces of read-only text in one window, selectable across all of
// them with the window-wide selection: a drag selects (a covered piece is
// shaded), a drag past the bottom of the scrolling list scrolls it, and
// ctrl-c copies the covered pieces in paint order. With --state FILE it writes
// where the pieces are drawn, the list's scroll position and the last copied
// text to FILE whenever they change, for the end-to-end test.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/global_state.hpp"
#include "base/text/selection/text_selection.hpp"
#include "base/text/selection/text_selection_layer.hpp"
#include "base/text/selection/window_selection_state.hpp"
#include "platform/div.hpp"
#include "platform/keystroke.hpp"
#include "platform/sdl_platform.hpp"
#include "platform/services.hpp"

#include "demo_session.hpp"

using namespace platform;

namespace {

// One instance is shared by the whole program: paragraphs record their bounds as they paint, the
// window callback sets the two flags, and the ctrl-c handler sets copied. The last two call
// write(), so the positions in the file are those of the latest paint before that call.
struct Report {
    demo::StateWriter out;
    std::string copied;
    std::vector<Bounds> pieces;
    bool selecting = false, auto_scrolling = false;
    void write() {
        if (out.path.empty()) return;
        std::string s;
        for (std::size_t i = 0; i < pieces.size(); ++i)
            s += fmt::format("piece.{}={},{},{},{}\n", i, int(pieces[i].left()), int(pieces[i].top()),
                             int(pieces[i].size.width), int(pieces[i].size.height));
        std::string escaped;
        // A line break becomes the two characters \n, which keeps the copied text on one line of
        // the file.
        for (char c : copied) escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
        s += "copied=" + escaped + "\n";
        s += fmt::format("selecting={}\nauto_scrolling={}\n", selecting ? 1 : 0, auto_scrolling ? 1 : 0);
        out.write(s);
    }
};

// One paragraph: a participant that shades itself while the selection covers it.
struct Paragraph {
    selection::TextSelectionHandle handle;
    std::string text;
    std::size_t index = 0;
    std::shared_ptr<Report> report;
    // Kept as a member so that the subscription lasts as long as the paragraph it notifies.
    Subscription events;
    AnyElement render(Window& window, Context<Paragraph>& cx);
};

// Wraps the paragraph's text without changing its layout: the layout id is the child's own, so the
// bounds that are shaded, registered and reported are exactly the child's.
class ParagraphElement final : public Element {
public:
    ParagraphElement(Entity<Paragraph> p, AnyElement child) : paragraph_(std::move(p)), child_(std::move(child)) {}
    LayoutId request_layout(Window& window, App& app) override { return child_.request_layout(window, app); }
    void prepaint(Bounds bounds, Window& window, App& app) override {
        // Inserted at prepaint and kept, because paint() needs it for the registration.
        hitbox_ = selection::ParticipantHitbox::insert(window, bounds);
        child_.prepaint(window, app);
    }
    void paint(Bounds bounds, Window& window, App& app) override {
        const Paragraph& p = paragraph_.read(app);
        // A snapshot exists while the selection covers this piece. The quad goes down before the
        // child, otherwise it would hide the text.
        if (p.handle.snapshot(app)) {
            Quad q;
            q.bounds = bounds;
            q.background = Background(rgb_hex(0x93c5fd).to_hsla());
            window.paint_quad(q);
        }
        child_.paint(window, app);
        selection::TextSelectionRegistration r;
        r.rects = {bounds};
        r.hitbox = hitbox_;
        r.bounds = bounds;
        // The counter is taken and raised at each paint, so pieces painted one after another get
        // rising numbers, such as 5, 6, 7, and the copied text can follow that order.
        r.order = app.default_global<base::GlobalState>().next_selection_order++;
        p.handle.register_in_window(std::move(r), window);
        // Grows the list on demand: if index 4 paints first, the size becomes 5 and slots 0 to 3
        // hold empty bounds until their pieces paint.
        if (p.report->pieces.size() <= p.index) p.report->pieces.resize(p.index + 1);
        p.report->pieces[p.index] = bounds;
    }

private:
    Entity<Paragraph> paragraph_;
    AnyElement child_;
    selection::ParticipantHitbox hitbox_;
};

// Twelve pieces of 48 px come to 576 px in a list 300 px high, so it has to scroll; with shrinking
// allowed the column could squeeze them to fit instead.
AnyElement Paragraph::render(Window&, Context<Paragraph>& cx) {
    return AnyElement(ParagraphElement(cx.entity(), div().p(px(8)).h(px(48)).flex_shrink(0).child(text)));
}

}  // namespace

int main(int argc, char** argv) {
    auto report = std::make_shared<Report>();
    report->out.path = demo::state_path(argc, argv);
    auto platform = demo::start_kit();
    if (!platform) return 1;
    auto& sdl = *platform;
    App& app = sdl.app();

    std::vector<Entity<Paragraph>> paragraphs;
    for (std::size_t i = 0; i < 12; ++i) {
        auto p = app.new_entity<Paragraph>([&](Context<Paragraph>& cx) {
            // The index counts from zero and the text from one, so piece.0 in the state file is
            // "Paragraph 1 of the notes."
            Paragraph para{selection::TextSelectionHandle(cx.app()), fmt::format("Paragraph {} of the notes.", i + 1),
                           i, report, {}};
            // A selection event changes no field here, so notify() is what gets the shading drawn
            // again.
            para.events = para.handle.subscribe(
                cx, [](Paragraph&, const selection::TextSelectionEvent&, Context<Paragraph>& pcx) { pcx.notify(); });
            return para;
        });
        auto weak = p.downgrade();
        // The paragraph owns the handle that keeps this callback, so a strong reference would make
        // a cycle. If the paragraph is gone, it adds an empty string.
        p.read(app).handle.copy_with(app, [weak](App& a) {
            auto e = weak.upgrade();
            return e ? e->read(a).text : std::string();
        });
        paragraphs.push_back(p);
    }

    NativeWindowOptions options;
    options.window.size = {480, 400};
    options.window.title = "Quorvel selection demo";
    options.origin = Point{0, 0};
    auto window = sdl.open_window(options, [&paragraphs, report](Window& w, App& a) -> AnyElement {
        selection::TextSelection::activate_scope(0, w);
        // There may be no selection state for the window yet; the flags then keep their earlier
        // values, at first false.
        if (auto st = selection::WindowSelectionState::existing(w)) {
            report->selecting = st->read(a).selecting;
            report->auto_scrolling = st->read(a).auto_scroll.is_active();
        }
        auto list = div().id("list").flex_col().overflow_y_scroll().h(px(300)).flex_shrink(0);
        for (auto& p : paragraphs) list = std::move(list).child(view(p));
        // Runs while the tree is being built, before this frame is painted, so on the first pass
        // there are no pieces to write.
        report->write();
        return div()
            .id("root")
            .size_full()
            .flex_col()
            .bg(white())
            .text_color(black())
            .text_size(15)
            .child(selection::TextSelectionLayer())
            .child(div().h(px(20)).flex_shrink(0))
            .child(std::move(list));
    });
    if (!window) {
        std::fprintf(stderr, "%s\n", window.error().message().c_str());
        return 1;
    }
    Window& w = **window;
    auto copy = app.intercept_keystrokes([report](const Keystroke& k, Window& win) {
        // Other keys return false and go on to their usual handling.
        if (!(k.modifiers.control && k.key == "c")) return false;
        std::string text = selection::TextSelection::selected_text(win);
        // With nothing selected the clipboard keeps its content, while copied in the report is
        // still cleared.
        if (!text.empty()) win.app().services().clipboard->write_text(text);
        report->copied = text;
        report->write();
        win.refresh();
        return true;
    });
    w.refresh();
    sdl.run();
    return 0;
}
