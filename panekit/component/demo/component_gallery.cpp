// A gallery of the kit's components on the real backend, inside a window
// root: the theme's background and font, a scroll area with notes, two
// buttons with tooltips that tab and shift-tab move the focus between, the
// kit's icons, labels with highlighted matches, key hints, a checkbox, a
// switch, tags, a progress circle and a spinner. With --state FILE it writes
// what it shows (the focused button, the clicks, the checkbox's value, where
// things are, the colours to look for) to FILE, for the end-to-end test.
// With --section TITLE (repeatable) it shows only those sections of gallery/
// side by side (their own state lines follow the others); "rich-text" runs a
// window of its own. --window WIDTHxHEIGHT sizes the window (760x520).

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "component/checkbox.hpp"
#include "component/icon.hpp"
#include "component/init.hpp"
#include "component/kbd.hpp"
#include "component/label.hpp"
#include "component/progress.hpp"
#include "component/root.hpp"
#include "component/scroll/scrollable.hpp"
#include "component/tag.hpp"
#include "component/theme/theme.hpp"
#include "component/tooltip.hpp"
#include "base/button_elements.hpp"
#include "gallery/section.hpp"
#include "rich_text_section.hpp"
#include "platform/canvas.hpp"
#include "platform/div.hpp"
#include "platform/frame_settle.hpp"
#include "platform/sdl_platform.hpp"
#include "platform/text.hpp"

// The page of components shown when no --section is asked for.
namespace gallery::overview {

using namespace platform;

// Entity state behind both pages. The boxes are filled in by prepaint callbacks while a frame is
// laid out, and write_state reads them later, so a box whose element is not rendered keeps its
// default value. When sections is not empty, render shows those in place of the component page.
struct Gallery {
    FocusHandle first, second;
    int clicks = 0;
    bool checked = false;
    bool switched = false;
    Bounds first_bounds, second_bounds, area_bounds, row_bounds, icon_bounds, checkbox_bounds, tooltip_bounds;
    // written holds the text last put in the file, so that an unchanged frame does not touch the
    // disk.
    std::string state_path, written;
    std::vector<gallery::Section> sections;  // the ones asked for with --section

    void write_state(Window& window, App& app) {
        // A first pass that is drawn again before it is shown is not reported.
        if (state_path.empty() || redraw_requested(window)) return;
        // The same handles are given to the two buttons through track_focus, so this follows tab
        // and shift-tab. With focus anywhere else the answer is "none".
        const char* focused = first.is_focused(window) ? "first" : second.is_focused(window) ? "second" : "none";
        const auto& theme = component::Theme::global(app);
        // One key=value pair per line. The boxes come from the fields, except the tooltip's, which
        // the window looks up by id at this moment. row_top is cut to a whole number, and the
        // colours are the theme's own values, not pixels read back.
        std::string s = fmt::format(
            "focused={}\nclicks={}\nfirst={}\nsecond={}\narea={}\nrow_top={}\nbackground={}\nchecked={}\n"
            "checkbox={}\nicon={}\ntooltip={}\npopover={}\n",
            focused, clicks, gallery::box_text(first_bounds), gallery::box_text(second_bounds), gallery::box_text(area_bounds), static_cast<int>(row_bounds.top()),
            gallery::hex_text(theme.colors.background), checked ? 1 : 0, gallery::box_text(checkbox_bounds), gallery::box_text(icon_bounds),
            gallery::box_text(window.bounds_of("tooltip-popup")),
            gallery::hex_text(theme.colors.popover_background));
        for (auto& section : sections) s += section.report(window, app);
        // The comparison comes after the sections have reported, so a change in a section's lines
        // alone is enough to cause a write. written starts empty and the text never is, so the
        // first call that gets here writes.
        if (s == written) return;
        // The text goes to a neighbouring file that is then renamed into place, so a reader
        // polling state_path does not find half of it. The stream has to be closed before the
        // rename, or buffered text might still be missing from the file.
        std::ofstream out(state_path + ".tmp");
        out << s;
        out.close();
        std::rename((state_path + ".tmp").c_str(), state_path.c_str());
        written = s;
    }

    // Painting sees the boxes of the frame before; the file is written once
    // this frame is done, so what it says is what is on the screen.
    static AnyElement state_writer(WeakEntity<Gallery> weak) {
        // There is nothing to prepare, hence the null first callback; only painting matters. The
        // paint callback does not write by itself but queues write_state with defer. The window is
        // captured as a plain pointer and must still exist when the queued call runs, while the
        // weak handle keeps the element from owning the Gallery that renders it.
        return canvas(nullptr, [weak](Bounds, Window& w, App& a) {
            Window* window = &w;
            a.defer([weak, window](App& app) {
                (void)weak.update(app, [&](Gallery& g, Context<Gallery>&) { g.write_state(*window, app); });
            });
        });
    }

    // Builds one of the two focusable buttons. where is written on every prepaint and so must
    // outlive the element; the callers pass fields of the Gallery. The caption also starts the
    // tooltip: "First" gives "First the notes".
    AnyElement button(const char* id, const char* caption, FocusHandle handle, Bounds* where, WeakEntity<Gallery> weak,
                      const component::Theme& theme) {
        base::Button b(id);
        // The styling calls take the container as an rvalue and hand back the result, so it is
        // moved out of the button and must be assigned back. The tooltip wrapping below does the
        // same, and works on the container that already has the prepaint callback.
        b.container() = std::move(b.container()).rounded(theme.radius).p(px(8)).on_prepaint(
            [where](Bounds bounds, Window&, App&) { *where = bounds; });
        StyleRefinement look;
        look.background = theme.tokens.primary_background.background;
        look.text.color = theme.colors.primary_foreground;
        std::string tip = std::string(caption) + " the notes";
        b.container() = component::managed_tooltip_with_placement(std::move(b.container()), popup::Side::Bottom,
                                                                  component::Tooltip::text_builder(tip));
        return std::move(b)
            .style(look)
            .track_focus(std::move(handle))
            .on_click([weak](const ClickEvent&, Window&, App& app) {
                (void)weak.update(app, [](Gallery& g, Context<Gallery>& cx) {
                    // The count is changed inside the entity's update and followed by notify. The
                    // state file is written only from a painted frame, so without a new frame the
                    // click would not show up there.
                    ++g.clicks;
                    cx.notify();
                });
            })
            .child(platform::text(caption))
            .into_element();
    }

    // Forty rows of 24 px ask for 960 px, while render puts the list in a box 200 px high, so
    // there is content to scroll.
    AnyElement notes() {
        Div list = div().flex_col();
        for (int i = 0; i < 40; ++i) {
            Div row = div().h(px(24)).p(px(4)).child(platform::text(fmt::format("Note {}", i + 1)));
            // Only the first row is measured. Its box is what row_top in the state file is taken
            // from.
            if (i == 0) row = std::move(row).on_prepaint([this](Bounds b, Window&, App&) { row_bounds = b; });
            list = std::move(list).child(std::move(row));
        }
        return component::Scrollable::make(std::move(list), component::ScrollAxis::Vertical).id("notes").into_element();
    }

    AnyElement icons() {
        Div row = div().flex_row().gap(px(8)).text_size(20);
        const component::IconName shown[] = {component::IconName::Folder, component::IconName::Search,
                                              component::IconName::Settings, component::IconName::StarFill,
                                              component::IconName::Github, component::IconName::SortAscending,
                                              component::IconName::WindowClose, component::IconName::Check};
        // Only the first cell, the folder, records its box, so icon_bounds describes one icon and
        // not the row.
        bool first_icon = true;
        for (component::IconName n : shown) {
            Div cell = div().child(component::Icon::build(n).into_element());
            if (first_icon) cell = std::move(cell).on_prepaint([this](Bounds b, Window&, App&) { icon_bounds = b; });
            first_icon = false;
            row = std::move(row).child(std::move(cell));
        }
        return AnyElement(std::move(row));
    }

    AnyElement widgets(WeakEntity<Gallery> weak) {
        // Makes a change handler for any bool field of Gallery, named by a pointer to member, so
        // the checkbox and the switch share one body. The returned handler copies weak and field
        // because it outlives this call. The widgets are given their value anew on each render, so
        // the handler must store v and notify for the change to be drawn.
        auto set = [weak](bool Gallery::*field) {
            return [weak, field](bool v, Window&, App& app) {
                (void)weak.update(app, [&](Gallery& g, Context<Gallery>& cx) {
                    g.*field = v;
                    cx.notify();
                });
            };
        };
        // value() relies on this fixed shortcut text being one that parse accepts.
        auto hint = component::Kbd(Keystroke::parse("cmd-shift-p").value());
        // The checkbox sits in a plain div so that there is a container whose prepaint can record
        // checkbox_bounds.
        return AnyElement(
            div().flex_col().gap(px(10))
                .child(div().flex_row().gap(px(12)).items(Align::center)
                           .child(component::Label("Open file").highlights(component::HighlightsMatch::Prefix("op")).into_element())
                           .child(component::Label("Reopen closed").secondary("(3)").into_element())
                           .child(std::move(hint).into_element()))
                .child(div().on_prepaint([this](Bounds b, Window&, App&) { checkbox_bounds = b; })
                           .child(component::Checkbox("show-hidden").label("Show hidden files").checked(checked)
                                      .on_change(set(&Gallery::checked)).into_element()))
                .child(component::Switch("dark-mode").label("Dark mode").checked(switched)
                           .on_change(set(&Gallery::switched)).into_element())
                .child(div().flex_row().gap(px(8)).items(Align::center)
                           .child(component::Tag::secondary().child(platform::text("draft")).into_element())
                           .child(component::Tag(component::TagVariant::of(component::TagVariant::Kind::Primary))
                                      .child(platform::text("work")).into_element())
                           .child(component::Tag(component::TagVariant::Color(theme::ColorName::green))
                                      .child(platform::text("done")).into_element())
                           .child(component::ProgressCircle("sync").value(65).size(component::ComponentSize::Large()).into_element())
                           .child(component::ProgressCircle("loading").loading(true).into_element())
                           .child(component::Spinner().id("busy").into_element())));
    }

    // Both branches add state_writer as the last child, so either page keeps the state file up to
    // date.
    AnyElement render(Window& window, Context<Gallery>& cx) {
        const component::Theme& theme = component::Theme::global(cx.app());
        auto weak = cx.weak_entity();
        // With sections chosen, the component page is not built at all: its buttons, notes and
        // widgets are absent and their boxes stay at their defaults. Each section's render is
        // called again on every pass, so whatever it must remember has to live outside the
        // elements it returns.
        if (!sections.empty()) {
            Div page = div().size_full().flex_row().flex_wrap().items(Align::start).gap(px(24)).p(px(24));
            for (auto& section : sections)
                page = std::move(page).child(div().flex_col().gap(px(12))
                                                 .child(div().text_size(20).child(platform::text(section.title)))
                                                 .child(section.render(window, cx.app())));
            return std::move(page).child(state_writer(weak));
        }
        return div()
            .size_full()
            .flex_col()
            .gap(px(12))
            .p(px(24))
            .child(div().text_size(20).child(platform::text("Components")))
            .child(div().flex_row().gap(px(10))
                       .child(button("first", "First", first, &first_bounds, weak, theme))
                       .child(button("second", "Second", second, &second_bounds, weak, theme)))
            .child(icons())
            .child(div().flex_row().gap(px(24))
                       .child(div().w(px(280)).h(px(200)).border(1).border_color(theme.colors.border)
                                  .on_prepaint([this](Bounds b, Window&, App&) { area_bounds = b; })
                                  .child(notes()))
                       .child(widgets(weak)))
            .child(state_writer(weak));
    }
};

}  // namespace gallery::overview

// Exit codes: 2 for an argument that cannot be used, 1 when the platform or the window cannot be
// opened, 0 after a normal run.
int main(int argc, char** argv) {
    using namespace platform;
    using gallery::overview::Gallery;
    std::string state_path;
    std::vector<std::string> names;
    Size window_size{760, 520};
    // Stopping at i + 1 < argc keeps argv[i + 1] a real argument; a flag that comes last without a
    // value is passed over, as are unknown arguments.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--state") state_path = argv[i + 1];
        if (std::string(argv[i]) == "--section") names.push_back(argv[i + 1]);
        // sscanf fills the default size in place and must convert both numbers: "800x600" gives 2
        // and is accepted, "800" gives 1 and ends the program.
        if (std::string(argv[i]) == "--window" && std::sscanf(argv[i + 1], "%fx%f", &window_size.width, &window_size.height) != 2) {
            std::fprintf(stderr, "--window takes WIDTHxHEIGHT, not \"%s\"\n", argv[i + 1]);
            return 2;
        }
    }
    // rich-text replaces the gallery window, so sections named beside it are not shown, though
    // their names are still checked below.
    const bool rich_text = std::find(names.begin(), names.end(), "rich-text") != names.end();
    std::vector<gallery::Section> all = gallery::sections(), chosen;
    // Titles must match exactly, case included: "Buttons" is found, "buttons" ends with code 2.
    // chosen follows the order of the command line, and a title given twice is added twice.
    for (const std::string& name : names) {
        auto found = std::find_if(all.begin(), all.end(), [&](const gallery::Section& s) { return s.title == name; });
        if (found != all.end()) {
            chosen.push_back(*found);
        } else if (name != "rich-text") {
            std::fprintf(stderr, "No gallery section named \"%s\"\n", name.c_str());
            return 2;
        }
    }
    auto platform = SdlPlatform::create();
    if (!platform) {
        std::fprintf(stderr, "%s\n", platform.error().message().c_str());
        return 1;
    }
    // The first star unwraps the result, which was checked above, and the second follows the
    // pointer inside it. platform must stay in scope until run returns, since sdl and app are
    // references into what it holds.
    auto& sdl = **platform;
    App& app = sdl.app();
    // Comes before both kinds of window, so it is done by the time render first asks for the
    // global theme.
    component::init(app);
    if (rich_text) return gallery::run_rich_text_section(sdl, state_path);
    // The state is built in a callback because focus handles need the app. The handles are made
    // once here and not in render, so focus survives a redraw; tab_stop is what lets the tab key
    // reach them.
    auto gallery = app.new_entity<Gallery>([&](Context<Gallery>& cx) {
        Gallery g;
        g.state_path = state_path;
        g.sections = std::move(chosen);
        g.first = FocusHandle(cx.app());
        g.first.tab_stop(true);
        g.second = FocusHandle(cx.app());
        g.second.tab_stop(true);
        return g;
    });
    NativeWindowOptions options;
    options.window.size = window_size;
    options.window.title = "Quorvel components";
    options.origin = Point{0, 0};
    auto window = sdl.open_window(options, component::Root::window_root(gallery));
    if (!window) {
        std::fprintf(stderr, "%s\n", window.error().message().c_str());
        return 1;
    }
    sdl.run();
    return 0;
}
