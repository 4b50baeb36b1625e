// A gallery of the base widgets on the real backend: buttons, a check box, a
// switch, a progress bar, a long list with its scrollbar, a popover holding a
// calendar and a tooltip. With --state FILE it writes the values it shows and
// where the check box and the switch are to FILE, for the end-to-end test.

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "base/button_elements.hpp"
#include "base/calendar_element.hpp"
#include "base/init.hpp"
#include "base/motion_element.hpp"
#include "base/popover_element.hpp"
#include "base/scrollbar_element.hpp"
#include "base/theme.hpp"
#include "base/tooltip.hpp"
#include "base/virtual_list_element.hpp"
#include "platform/canvas.hpp"
#include "platform/div.hpp"
#include "platform/sdl_platform.hpp"
#include "platform/text.hpp"
#include "platform/time.hpp"

#include "demo_session.hpp"

using namespace platform;

namespace {

Hsla hex(std::uint32_t rgb) { return rgb_hex(rgb).to_hsla(); }

// English names in the header and the weekday row, numbers elsewhere.
std::string calendar_label(calendar::CalendarItemKind kind, std::int32_t value) {
    // Keeps the first two letters so the name fits a narrow day column: "Mon" would become "Mo".
    if (kind == calendar::CalendarItemKind::Weekday) return std::string(time::weekday_abbrev(value)).substr(0, 2);
    if (kind == calendar::CalendarItemKind::MonthToggle) return std::string(time::month_abbrev(value));
    return calendar::default_label(kind, value);
}

// The model and the view in one entity. render() rebuilds the widgets from these fields, and the
// handlers change the fields through a weak handle and call notify(), so what a widget shows comes
// from here and not from the widget itself. The helpers that build the parts keep nothing between
// frames except what they store in this struct.
struct Gallery {
    bool checked = false;
    bool switched = false;
    int clicks = 0;
    // Filled in while the widgets are prepainted and read by write_state(), so they describe the
    // latest layout.
    Bounds checkbox_bounds, switch_bounds;
    demo::StateWriter state;
    // Lives here rather than in list() so that the scroll position is not tied to elements that
    // are rebuilt on a new render.
    virtual_list::VirtualListScrollHandle list_handle;
    // 200 rows of height 24 make 4800 px of content for a box 160 px high. The height has to agree
    // with the px(24) that list() gives its rows, or rows and scroll offsets drift apart.
    std::shared_ptr<const std::vector<Size>> rows = std::make_shared<const std::vector<Size>>(200, Size{0, 24});
    Entity<calendar::CalendarState> calendar;
    Entity<tooltip::TooltipOverlay> tooltips;

    // Called from the canvas in render(), so it may run often; StateWriter drops the call when
    // there is no path or the text has not changed.
    void write_state() {
        // Writes left, top, width, height. The casts cut off the fraction, so 12.7 is written as
        // 12.
        auto b = [](Bounds r) {
            return fmt::format("{},{},{},{}", static_cast<int>(r.left()), static_cast<int>(r.top()),
                               static_cast<int>(r.size.width), static_cast<int>(r.size.height));
        };
        std::string s = fmt::format("checked={}\nswitched={}\nclicks={}\ncheckbox={}\nswitch={}\n", checked ? 1 : 0,
                                    switched ? 1 : 0, clicks, b(checkbox_bounds), b(switch_bounds));
        state.write(s);
    }

    AnyElement label(std::string t, Hsla color = hex(0x374151)) { return AnyElement(div().text_color(color).child(text(std::move(t)))); }

    AnyElement buttons(WeakEntity<Gallery> weak) {
        // This lambda can borrow weak by reference because it is called only inside buttons(). The
        // click handler lives on in the element, so it captures its own copy.
        auto make = [&](const char* id, std::string caption, bool selected, bool disabled) {
            base::Button b(id);
            // The builder methods consume the object they are called on, so the container is moved
            // out, changed and assigned back. The same pattern recurs in the other widgets below.
            b.container() = std::move(b.container()).rounded(6).style([](StyleRefinement& r) {
                r.padding_left = r.padding_right = px(12);
                r.padding_top = r.padding_bottom = px(6);
            });
            return std::move(b)
                .style([] {
                    StyleRefinement s;
                    s.background = Background(hex(0x2563eb));
                    s.text.color = white();
                    return s;
                }())
                .styles({Background(hex(0x1e3a8a)), white(), hex(0x93c5fd)}, {Background(hex(0xe5e7eb)), hex(0x9ca3af), hex(0xd1d5db)}, {})
                .selected(selected)
                .disabled(disabled)
                .on_click([weak](const ClickEvent&, Window&, App& app) {
                    (void)weak.update(app, [](Gallery& g, Context<Gallery>& cx) {
                        // All three buttons are given this handler, so a click delivered to
                        // "Selected" raises the same count as one on "Save".
                        ++g.clicks;
                        // Asks for a new render; without it the caption and the state file would
                        // keep the old count until something else redrew the view.
                        cx.notify();
                    });
                })
                .child(text(std::move(caption)))
                .into_element();
        };
        // The caption depends on the count: 0 gives "Save", 1 gives "Saved 1".
        return AnyElement(div().flex_row().gap(px(10))
                              .child(make("save", clicks ? fmt::format("Saved {}", clicks) : std::string("Save"), false, false))
                              .child(make("selected", "Selected", true, false))
                              .child(make("disabled", "Disabled", false, true)));
    }

    // The check box is drawn from checked, and a change reaches the screen by way of that field:
    // on_change stores the new value, notify() leads to a render, and the state is worked out
    // again. The control and its indicator must get the same state, or the box would disagree with
    // what a click does.
    AnyElement checkbox(WeakEntity<Gallery> weak, App& app) {
        auto state = checked ? base::CheckboxState::Checked : base::CheckboxState::Unchecked;
        base::CheckboxIndicator indicator;
        indicator.container() = std::move(indicator.container()).size(px(18)).border(2).rounded(4).border_color(hex(0x6b7280)).bg(white());
        // The mark fills the inside of the indicator: 18 px less a 2 px border on both sides
        // leaves 14, which is 8 plus two margins of 3. When unchecked an empty div takes its
        // place.
        auto mark = checked ? AnyElement(div().size(px(8)).m(px(3)).rounded(2).bg(white())) : AnyElement(div());
        base::Checkbox c("show-hidden");
        // The position is known once layout is done, so it is stored at prepaint for write_state()
        // to use.
        c.container() = std::move(c.container()).flex_row().items(Align::center).gap(px(8)).on_prepaint(
            [this](Bounds b, Window&, App&) { checkbox_bounds = b; });
        return std::move(c)
            .state(state)
            .on_change([weak](bool v, Window&, App& a) {
                (void)weak.update(a, [v](Gallery& g, Context<Gallery>& cx) {
                    // Stores the value the widget passes instead of flipping the field, so a
                    // repeated notification does no harm.
                    g.checked = v;
                    cx.notify();
                });
            })
            .child(std::move(indicator).styles(hex(0x2563eb), app, hex(0xd1d5db), true).state(state).child(std::move(mark)).into_element())
            .child(text("Show hidden files"))
            .into_element();
    }

    AnyElement switch_row(WeakEntity<Gallery> weak, Window& window, App& app) {
        // Moves towards 20 when on and 0 when off over 150 ms, giving the value for this frame.
        // The id pair names the animation, so it has to stay the same from one render to the next
        // for the movement to continue.
        float x = motion::transition_with_status({ElementId("dark-mode"), "thumb"},
                                                 motion::Transition::make(std::chrono::milliseconds(150)), window, app,
                                                 switched ? 20.0f : 0.0f)
                      .value;
        auto thumb = base::switch_thumb(switched);
        // The insets run top, right, bottom, left. The left one goes from 2 to 22; at 22 the 16 px
        // thumb ends at 38, leaving the same 2 px gap in the 40 px track as on the other side.
        thumb.container() = std::move(thumb.container()).size(px(16)).rounded(8).bg(white()).absolute().inset(px(2), auto_length(), auto_length(), px(2 + x));
        auto track = base::switch_track(ElementId("dark-mode-track"));
        track.container() = std::move(track.container()).w(px(40)).h(px(20)).rounded(10).bg(hex(0x9ca3af));
        base::Switch s("dark-mode");
        s.container() = std::move(s.container()).flex_row().items(Align::center).gap(px(8)).on_prepaint(
            [this](Bounds b, Window&, App&) { switch_bounds = b; });
        return std::move(s)
            .checked(switched)
            .on_change([weak](bool v, Window&, App& a) {
                (void)weak.update(a, [v](Gallery& g, Context<Gallery>& cx) {
                    g.switched = v;
                    cx.notify();
                });
            })
            .child(std::move(track).styles(Background(hex(0x16a34a)), Background(hex(0xe5e7eb))).checked(switched)
                       .child(std::move(thumb).into_element()).into_element())
            .child(text("Dark mode"))
            .into_element();
    }

    AnyElement progress() {
        base::Progress p;
        p.container() = std::move(p.container()).w(px(240)).h(px(8)).rounded(4).bg(hex(0xe5e7eb));
        p = std::move(p).value(60);
        // Read back from the widget so the fill follows its value, and read before p is moved away
        // below. A value of 60 fills 60 percent of 240 px, or 144 px.
        float v = p.get_value();
        return std::move(p).child(div().h(percent(100)).w(percent(v)).rounded(4).bg(hex(0x2563eb))).into_element();
    }

    // The callback builds just the rows in the range it is handed, not all 200, and the sizes in
    // rows let the list place them without building the rest.
    AnyElement list(Entity<Gallery> self) {
        auto l = virtual_list::virtual_list(self, "rows", virtual_list::Axis::Vertical, rows,
                                            [](Gallery&, virtual_list::IndexRange r, Window&, Context<Gallery>&) {
                                                std::vector<AnyElement> out;
                                                // The range is zero-based and excludes its end,
                                                // while the labels count from one: a range of 0 to 7
                                                // gives "Note 1" to "Note 7". The shading goes by
                                                // the absolute index, so a row keeps its colour
                                                // while the list scrolls.
                                                for (std::size_t i = r.start; i < r.end; ++i)
                                                    out.push_back(div().h(px(24)).p(px(4)).bg(i % 2 ? white() : hex(0xf3f4f6)).child(text(fmt::format("Note {}", i + 1))));
                                                return out;
                                            })
                     .track_scroll(list_handle);
        // Takes a copy of the handle the list tracks; a handle made separately would have no tie
        // to this list.
        auto bar = scrollbar::Scrollbar(std::make_shared<virtual_list::VirtualListScrollHandle>(list_handle))
                       .id("rows-scrollbar")
                       .vertical()
                       .show(base::ScrollbarShow::Always);
        return AnyElement(div().w(px(240)).h(px(160)).border(1).border_color(hex(0xd1d5db)).bg(white())
                              .child(std::move(l)).child(std::move(bar)));
    }

    // Starts open and stays open on clicks elsewhere, so the calendar remains visible while the
    // other widgets are used.
    AnyElement date_popover() {
        // A local copy lets the content callback hold the calendar entity itself instead of
        // reaching through this.
        auto cal = calendar;
        return base::Popover("date")
            .default_open(true)
            .dismiss_on_click_outside(false)
            .trigger([](bool open, Window&, App&) {
                return AnyElement(div().id("date-trigger").p(px(6)).border(1).rounded(4).border_color(hex(0x9ca3af))
                                      .child(text(open ? "Pick a date \u25b4" : "Pick a date \u25be")));
            })
            .content([cal](popover::PopoverState&, Window&, Context<popover::PopoverState>&) {
                return AnyElement(div().p(px(8)).bg(white()).border(1).rounded(6).border_color(hex(0xd1d5db))
                                      .shadow({BoxShadow{hsla(0, 0, 0, 0.15f), {0, 4}, 12, 0}})
                                      .child(calendar::Calendar("calendar", cal)
                                                 .label(calendar_label)
                                                 .item([](calendar::CalendarItem item, const calendar::ItemState& st, Window&, App&) {
                                                     bool toggle = st.kind == calendar::CalendarItemKind::MonthToggle ||
                                                                   st.kind == calendar::CalendarItemKind::YearToggle;
                                                     // Builds on the div that came with the item rather
                                                     // than a new one. The month and year toggles get 48
                                                     // px because their labels are longer than the day
                                                     // numbers, which get 28.
                                                     Div d = std::move(item.div()).w(px(toggle ? 48 : 28)).h(px(24)).flex().items(Align::center)
                                                                 .justify(Justify::center).rounded(4);
                                                     // Selection is tested first, so a day that is both
                                                     // selected and muted is drawn white on blue.
                                                     if (st.selected) d = std::move(d).bg(hex(0x2563eb)).text_color(white());
                                                     else if (st.muted) d = std::move(d).text_color(hex(0x9ca3af));
                                                     return AnyElement(std::move(d));
                                                 })
                                                 .into_element()));
            })
            .into_element();
    }

    AnyElement render(Window& window, Context<Gallery>& cx) {
        // The handlers stored in the elements get a weak handle, so they do not keep the gallery
        // alive; an update after it is gone has nothing to change.
        auto weak = cx.weak_entity();
        App& app = cx.app();
        return div().id("root").size_full().flex_row().gap(px(24)).p(px(20)).bg(hex(0xf9fafb)).text_color(hex(0x111827))
            .font_family(".SystemUIFont").text_size(14)
            .child(div().flex_col().gap(px(16))
                       .child(div().text_size(20).child(text("Base widgets")))
                       .child(buttons(weak))
                       .child(checkbox(weak, app))
                       .child(switch_row(weak, window, app))
                       .child(label("Progress"))
                       .child(progress())
                       .child(label("Notes"))
                       .child(list(cx.entity())))
            .child(div().flex_col().gap(px(8)).child(date_popover()))
            .child(view(tooltips))
            .child(canvas(nullptr, [this](Bounds, Window&, App&) { write_state(); }));
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::string state_path = demo::state_path(argc, argv);
    auto platform = demo::start_kit();
    // start_kit() has already printed the reason.
    if (!platform) return 1;
    auto& sdl = *platform;
    App& app = sdl.app();
    auto cal = app.new_entity<calendar::CalendarState>([](calendar::CalendarState::Cx& cx) {
        auto s = calendar::CalendarState::make(cx);
        return s;
    });
    auto tips = app.new_entity<tooltip::TooltipOverlay>([](Context<tooltip::TooltipOverlay>&) { return tooltip::TooltipOverlay{}; });
    auto gallery = app.new_entity<Gallery>([&](Context<Gallery>&) {
        Gallery g;
        // Without --state this is empty, and StateWriter then writes nothing.
        g.state.path = state_path;
        g.calendar = cal;
        // The same entity gets the request below; the gallery must show this one for the tooltip
        // to appear.
        g.tooltips = tips;
        return g;
    });
    NativeWindowOptions options;
    options.window.size = {760, 520};
    options.window.title = "Quorvel base widgets";
    options.origin = Point{0, 0};
    auto window = sdl.open_window(options, [gallery](Window&, App&) { return view(gallery); });
    if (!window) {
        std::fprintf(stderr, "%s\n", window.error().message().c_str());
        return 1;
    }
    // A tooltip beside the list, shown after its delay.
    tips.update(app, [&](tooltip::TooltipOverlay& o, tooltip::TooltipOverlay::Context& cx) {
        // The anchor is written out by hand: x is the root's 20 px padding and 240 by 160 is the
        // size of the list box. If anything above the list changes height, 268 has to change with
        // it.
        o.request_show({[](Window&, App&) {
                            return AnyElement(div().p(px(6)).bg(hex(0x111827)).text_color(white()).rounded(4).child(text("200 notes in this folder")));
                        },
                        bounds(20, 268, 240, 160), popup::Side::Right},
                       cx);
    });
    sdl.run();
    return 0;
}
