// A small program of the UI layer on the real backend: a window with text, an
// icon, a button and a text box; "/" is bound to an action that counts. With
// --state FILE it writes what it shows (the typed text, the clicks, the last
// keystroke, the count of "/" and where the button and text box are) to FILE
// whenever that changes, for the end-to-end test.

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "platform/action_registration.hpp"
#include "platform/canvas.hpp"
#include "platform/div.hpp"
#include "platform/keymap.hpp"
#include "platform/sdl_platform.hpp"
#include "platform/svg.hpp"
#include "platform/text.hpp"
#include "platform/unicode.hpp"

using namespace platform;

namespace {

// A one-line text box holding UTF-8; the input method counts UTF-16 units.
struct TextBox final : InputHandler {
    // There is no caret position: the selection is reported as empty at the end, and typing
    // appends unless a range or a composition says otherwise.
    std::string text;
    // The input method's unfinished composition within text. The next edit that names no range
    // replaces it whole.
    std::optional<std::pair<std::size_t, std::size_t>> marked;  // bytes
    // Called after each edit; it is empty until main sets it, hence the checks.
    std::function<void()> changed;

    // Walks the text from the start, counting two units for a code point above 0xFFFF. With "a", a
    // four-byte character and "b", 3 units give byte 5. An offset inside a surrogate pair moves
    // past the character (2 units also give 5), and one beyond the end stops at the end.
    std::size_t byte_of(std::size_t units) const {
        std::size_t b = 0, u = 0;
        while (b < text.size() && u < units) {
            auto d = unicode::decode_at(text, b);
            u += d.code_point > 0xFFFF ? 2 : 1;
            b += d.length;
        }
        return b;
    }
    // The way back from byte_of; bytes must fall on a character boundary and not lie past the end.
    std::size_t units_of(std::size_t bytes) const { return unicode::utf16_length(std::string_view(text).substr(0, bytes)); }
    std::optional<std::string> text_for_range(Utf16Range r, std::optional<Utf16Range>* adjusted) override {
        std::size_t s = byte_of(r.start), e = byte_of(r.end);
        // Reports the range really served, since byte_of may have moved the ends: 0 to 99 on "abc"
        // becomes 0 to 3.
        if (adjusted) *adjusted = Utf16Range{units_of(s), units_of(e)};
        return text.substr(s, e - s);
    }
    std::optional<Utf16Selection> selected_text_range(bool) override {
        auto n = units_of(text.size());
        return Utf16Selection{{n, n}};
    }
    std::optional<Utf16Range> marked_text_range() override {
        if (!marked) return std::nullopt;
        return Utf16Range{units_of(marked->first), units_of(marked->second)};
    }
    // Ends the composition but keeps its text.
    void unmark_text() override { marked.reset(); }
    // Picks the bytes an edit replaces: the given range first, else the composition, else the
    // empty spot at the end, which makes the edit an append.
    std::pair<std::size_t, std::size_t> target(std::optional<Utf16Range> r) const {
        if (r) return {byte_of(r->start), byte_of(r->end)};
        if (marked) return *marked;
        return {text.size(), text.size()};
    }
    // Committed text: it takes the place of any composition that target picked, and nothing stays
    // marked.
    void replace_text_in_range(std::optional<Utf16Range> r, std::string_view t) override {
        auto [s, e] = target(r);
        text.replace(s, e - s, t);
        marked.reset();
        if (changed) changed();
    }
    void replace_and_mark_text_in_range(std::optional<Utf16Range> r, std::string_view t, std::optional<Utf16Range>) override {
        auto [s, e] = target(r);
        text.replace(s, e - s, t);
        // The mark covers just the new text, so the next step replaces it. After "ab", composing
        // "n" marks bytes 2 to 3, and then "ni" replaces that and marks 2 to 4. Empty text cancels
        // the composition.
        marked = std::make_pair(s, s + t.size());
        if (t.empty()) marked.reset();
        if (changed) changed();
    }
    // Answers with the whole box for any range; the bounds are refreshed in render's prepaint
    // callback.
    std::optional<Bounds> bounds_for_range(Utf16Range) override { return box; }
    std::optional<std::size_t> character_index_for_point(Point) override { return std::nullopt; }
    Bounds box;
};

struct Slash : UnitAction<Slash> {
    static constexpr auto action_name = "demo::Slash";
};
PLATFORM_REGISTER_ACTION(Slash);

const char* const icon_svg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><circle cx="12" cy="12" r="10" fill="black"/></svg>)";

// The window's state and view in one entity. Input callbacks change the fields and notify; render
// then draws them and writes the state file.
struct Demo {
    std::shared_ptr<TextBox> box = std::make_shared<TextBox>();
    // Optional because a handle needs the App; main fills it before the first render, which reads
    // it without a check.
    std::optional<FocusHandle> focus;
    int clicks = 0;
    int slashes = 0;
    std::string last_key;
    Bounds button_bounds, box_bounds;
    // written is the content last put in the file.
    std::string state_path, written;

    void write_state() {
        if (state_path.empty()) return;
        auto b = [](Bounds r) {
            // Bounds are cut to whole numbers, so shifts of a fraction may not count as a change.
            return fmt::format("{},{},{},{}", static_cast<int>(r.left()), static_cast<int>(r.top()),
                               static_cast<int>(r.size.width), static_cast<int>(r.size.height));
        };
        std::string s = fmt::format("text={}\nclicks={}\nkey={}\nslashes={}\nbutton={}\ntextbox={}\n", box->text, clicks,
                                    last_key, slashes, b(button_bounds), b(box_bounds));
        // This runs with every drawn frame, so unchanged state must not touch the file.
        if (s == written) return;
        // Written beside the target and then renamed over it, so that a test polling the file does
        // not read a half-written state.
        std::ofstream out(state_path + ".tmp");
        out << s;
        // Closing flushes the buffer; renaming before that could publish an incomplete file.
        out.close();
        std::rename((state_path + ".tmp").c_str(), state_path.c_str());
        written = s;
    }

    AnyElement render(Window& window, Context<Demo>& cx) {
        // The click handler gets a weak handle so that the view's own elements do not keep the
        // entity alive.
        auto weak = cx.weak_entity();
        auto focus_handle = *focus;
        auto box_handler = box;
        Hsla button_bg = clicks == 0 ? rgb_hex(0x2563eb).to_hsla() : rgb_hex(0x16a34a).to_hsla();
        bool focused = window.is_focused(focus_handle.id());
        // Prepaint callbacks store the bounds of the button and the text box, and the last child,
        // an empty canvas, calls write_state, so the file can hold positions from the frame being
        // drawn. The text box shows a space when empty so that it still has a line of text.
        return div().id("root").size_full().flex_col().gap(px(14)).p(px(20)).bg(white()).text_color(black())
            .font_family(".SystemUIFont").text_size(16)
            .child(div().text_size(20).child(text("Quorvel platform demo")))
            .child(div().flex_row().gap(px(10)).items(Align::center)
                       .child(svg().data(icon_svg).size(px(28)).tint(rgb_hex(0xdc2626).to_hsla()))
                       .child(text("An icon drawn from SVG")))
            .child(div().id("button").w(px(180)).h(px(40)).bg(button_bg).rounded(6).text_color(white())
                       .flex().items(Align::center).justify(Justify::center).cursor(CursorStyle::pointing_hand)
                       .on_prepaint([this](Bounds b, Window&, App&) { button_bounds = b; })
                       .on_click([weak](const ClickEvent&, Window&, App& app) {
                           (void)weak.update(app, [](Demo& d, Context<Demo>& c) {
                               ++d.clicks;
                               // Asks for a new render; without it the label, the colour and the
                               // state file would keep the old count.
                               c.notify();
                           });
                       })
                       .child(text(clicks == 0 ? std::string("Click me") : fmt::format("Clicked {}", clicks))))
            .child(div().id("textbox").w(px(320)).h(px(40)).p(px(8)).border(focused ? 2 : 1)
                       .border_color(focused ? rgb_hex(0x2563eb).to_hsla() : rgb_hex(0x9ca3af).to_hsla())
                       .rounded(4).font_family("SF Mono").track_focus(focus_handle).cursor(CursorStyle::ibeam)
                       .on_prepaint([this](Bounds b, Window&, App&) { box_bounds = b; box->box = b; })
                       .on_click([focus_handle](const ClickEvent&, Window& w, App&) { w.focus(focus_handle); })
                       .child(text(box->text.empty() ? std::string(" ") : box->text))
                       .child(canvas(nullptr, [focus_handle, box_handler](Bounds, Window& w, App&) {
                           // Ties the text box to its focus handle as part of drawing, so it is
                           // set up again with each frame.
                           w.handle_input(focus_handle, box_handler);
                       })))
            .child(canvas(nullptr, [this](Bounds, Window&, App&) { write_state(); }));
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::string state_path;
    // Stops one short so that argv[i + 1] exists; a final --state without a file is ignored, and
    // the last of several wins.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--state") state_path = argv[i + 1];
    auto platform = SdlPlatform::create();
    if (!platform) {
        std::fprintf(stderr, "%s\n", platform.error().message().c_str());
        return 1;
    }
    // The first star opens the result, the second the pointer in it.
    auto& sdl = **platform;
    App& app = sdl.app();
    auto demo = app.new_entity<Demo>([&](Context<Demo>& cx) {
        Demo d;
        d.state_path = state_path;
        d.focus.emplace(app);
        auto id = cx.entity_id();
        // The text box knows nothing of the entity, so an edit notifies through this callback. It
        // captures the id, not a handle: Demo owns the box, and a strong handle inside it would
        // form a cycle.
        d.box->changed = [&app, id] { app.notify(id); };
        return d;
    });
    app.keymap().add(*KeyBinding::make("/", Slash{}));
    auto on_slash = app.on_action<Slash>([demo](const Slash&, App& a) {
        (void)demo.update(a, [](Demo& d, Context<Demo>& cx) {
            ++d.slashes;
            cx.notify();
        });
    });
    // Records each keystroke for the state file and returns false, so that it only watches and the
    // "/" binding can still act.
    auto keys = app.intercept_keystrokes([demo, &app](const Keystroke& ks, Window&) {
        (void)demo.update(app, [&](Demo& d, Context<Demo>& cx) {
            d.last_key = ks.to_string();
            cx.notify();
        });
        return false;
    });
    NativeWindowOptions options;
    options.window.size = {480, 320};
    options.window.title = "Quorvel demo";
    options.window.min_size = Size{320, 240};
    options.origin = Point{0, 0};
    // The entity itself is the window's view. The text box gets the focus right after, before the
    // loop starts, so typing needs no click first.
    auto window = sdl.open_window(options, [demo](Window&, App&) { return view(demo); });
    if (!window) {
        std::fprintf(stderr, "%s\n", window.error().message().c_str());
        return 1;
    }
    (*window)->focus(*demo.read(app).focus);
    sdl.run();
    return 0;
}
