// What the Keymap page draws: the toolbar, the recording banner, the table of
// bindings grouped by category, and the footer with the row count.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "base/virtual_list_element.hpp"
#include "component/button.hpp"
#include "component/icon.hpp"
#include "component/input/input.hpp"
#include "component/scroll/scrollable.hpp"
#include "component/theme/theme.hpp"
#include "platform/app.hpp"
#include "platform/div.hpp"
#include "settings_panel/keymap_page.hpp"

namespace quorvel {

namespace {

using platform::AnyElement;
using platform::px;
using platform::rems;

// The few theme colours this page uses, copied out by value so the drawing code need not reach
// into the theme global each time.
struct Palette {
    platform::Hsla foreground, muted_foreground, border, accent, accent_foreground, muted, danger;
};

// The initialisers follow the order of the fields in `Palette`; all share one type, so a swapped
// pair would compile and simply draw the wrong colours.
Palette palette(const platform::App& app) {
    const theme::ThemeColor& c = component::Theme::global(app).colors;
    return {c.foreground, c.muted_foreground, c.border, c.accent_background, c.accent_foreground,
            c.muted_background, c.danger_background};
}

platform::Div label(std::string text, float size, platform::Hsla color) {
    return std::move(platform::div().text_size(size).text_color(color).child(AnyElement(std::move(text))));
}

void semibold(platform::Div& d) { d.style().text.font_weight = platform::FontWeight{platform::FontWeight::semibold}; }

void struck(platform::Div& d) { d.style().text.strikethrough = platform::StrikethroughStyle{1, std::nullopt}; }

// A fixed-width cell: it refuses to shrink and clips what does not fit, so the header keeps its
// widths in a narrow window.
AnyElement column(platform::Length width, AnyElement content) {
    return AnyElement(platform::div().w(width).flex_shrink(0).overflow_hidden().child(std::move(content)));
}

component::Icon icon(const char* path) { return component::Icon().source(component::IconSource::Path(path)); }

// Fixed line heights, so the body can be a virtual list: a row fits the
// extra-small icon buttons with 4 px above and below and its 1 px border; a
// category title is its text with 0.75 rem above and 0.25 rem below.
float row_height(float rem) {
    // Asks the button component for its own metrics, with the same size and variant as the row's
    // buttons, so the row height follows them.
    auto m = component::button_metrics(component::ComponentSize::XSmall(), false, false,
                                       component::ButtonVariant::Kind::Ghost, rem);
    // Without a fixed button height, 1.25 rem is used: at a root size of 16 that is 20 + 8 + 1 =
    // 29 px.
    return m.height.value_or(1.25f * rem) + 8 + 1;
}
// At a root size of 16 the text line is 0.75 × 16 × 1.25 = 15 px, and the added rem makes 31.
// Rounding up keeps the line on whole pixels.
float title_height(float rem) { return std::ceil(0.75f * rem * 1.25f) + rem; }
// What the settings window shows above and below the body (its top padding,
// the page's title, the toolbar, the column header and the footer), and the
// recording banner with its gap.
constexpr float around_body = 250;
// Adds up what `render_banner` draws: 1 rem of vertical padding, one line of text, 2 px of border,
// and the page's 0.5 rem gap. At a root size of 16 that is 16 + 18 + 2 + 8 = 44 px. One line is
// assumed, and a change to the banner's style must be repeated here.
float banner_height(float rem) { return rem + std::ceil(0.875f * rem * 1.25f) + 2 + 0.5f * rem; }

// The parts of a row that make its element ids: "{keystroke}-{action}", and
// "-{context}" after them for a binding of a context, so one binding in two
// contexts gives two rows of their own.
std::string row_key(const keymap_utils::DisplayBinding& row) {
    // For example, keystroke "C-x", action "Save" and context "Editor" give "C-x-Save-Editor";
    // without a context the key is "C-x-Save".
    std::string key = row.keystroke + "-" + row.action;
    if (row.context) key += "-" + *row.context;
    return key;
}

}  // namespace

platform::AnyElement KeymapPage::render(platform::Window& window, Cx& cx) {
    // Taken once per frame, so the toolbar and the table are drawn from the same set of bindings.
    auto snap = snapshot();
    auto page = platform::div()
                    .id("keymap-page")
                    .track_focus(keymap_focus_)
                    .flex_col()
                    .w(platform::percent(100))
                    .gap(rems(0.5f))
                    .child(render_toolbar(*snap, window, cx));
    // At most one banner is shown, and a recording takes precedence over a notice. The banner
    // turns to the danger colour only when the recorded chord clashes. `render_table` reserves
    // room under the same condition, so the two must agree.
    if (recording_)
        page = std::move(page).child(render_banner("keymap-recording-banner", recording_banner_text(*recording_),
                                                   recording_->conflict.has_value(), window, cx.app()));
    else if (notice_)
        page = std::move(page).child(render_banner("keymap-notice", *notice_, false, window, cx.app()));
    return AnyElement(std::move(page).child(render_table(snap, window, cx)));
}

platform::AnyElement KeymapPage::render_toolbar(const KeymapSnapshot& snap, platform::Window&, Cx& cx) {
    // The click handlers hold the page weakly, so a button does not keep it alive.
    auto weak = cx.weak_entity();
    auto filter = component::Input(keymap_filter_input_).id("keymap-filter").size(component::ComponentSize::Small());
    auto bar = platform::div()
                   .flex_row()
                   .items(platform::Align::center)
                   .gap(rems(0.5f))
                   .child(AnyElement(platform::div().flex_grow(1).min_w(px(0)).child(std::move(filter).into_element())))
                   .child(component::Button("open-keymap")
                              .label("Open Keymap File")
                              .size(component::ComponentSize::Small())
                              .on_click([weak](const platform::ClickEvent&, platform::Window&, platform::App& app) {
                                  // Opening the file is a const operation on the page, so the
                                  // handler only reads it; the reset below changes state and goes
                                  // through `update`.
                                  if (auto page = weak.upgrade()) page->read(app).open_keymap_file(app);
                              })
                              .into_element());
    // The button is offered only when there are user bindings to remove.
    if (snap.has_user_bindings)
        bar = std::move(bar).child(component::Button("reset-all-keymap")
                                       .label("Reset All")
                                       .size(component::ComponentSize::Small())
                                       .on_click([weak](const platform::ClickEvent&, platform::Window&, platform::App& app) {
                                           (void)weak.update(app, [](KeymapPage& p, Cx& c) { p.reset_all_bindings(c); });
                                       })
                                       .into_element());
    bar.style().margin_bottom = rems(0.5f);
    return AnyElement(std::move(bar));
}

platform::AnyElement KeymapPage::render_banner(const char* id, std::string text, bool danger, platform::Window& window,
                                               platform::App& app) {
    Palette p = palette(app);
    // One tint serves both border and background at different opacities, so the two kinds of
    // banner differ in this colour alone.
    platform::Hsla tint = danger ? p.danger : p.accent;
    auto banner = platform::div()
                      .id(id)
                      .rounded(6)
                      .border(1)
                      .border_color(tint.opacity(0.3f))
                      .bg(tint.opacity(0.1f))
                      .text_size(0.875f * window.rem_size())
                      .text_color(p.foreground)
                      .child(AnyElement(std::move(text)));
    auto& s = banner.style();
    s.padding_left = s.padding_right = rems(0.75f);
    s.padding_top = s.padding_bottom = rems(0.5f);
    return AnyElement(std::move(banner));
}

platform::AnyElement KeymapPage::render_table(const std::shared_ptr<const KeymapSnapshot>& held, platform::Window& window,
                                              Cx& cx) {
    // The reference is for reading here; the shared pointer itself is needed further down, where
    // the page keeps it past this call.
    const KeymapSnapshot& snap = *held;
    Palette p = palette(cx.app());
    const float small = 0.75f * window.rem_size();
    auto header_label = [&](const char* text) {
        auto d = label(text, small, p.muted_foreground);
        semibold(d);
        return AnyElement(std::move(d));
    };
    // The widths 160, 200, 70 and 60 are repeated in `render_row`, and the description takes what
    // is left in both. A width changed in one place only would put the headings out of line with
    // the cells. The last column has no heading, as it holds the row's buttons.
    auto header = platform::div()
                      .id("keymap-header")
                      .flex_row()
                      .items(platform::Align::center)
                      .child(column(px(160), header_label("Key")))
                      .child(column(px(200), header_label("Action")))
                      .child(AnyElement(platform::div().flex_grow(1).min_w(px(0)).child(header_label("Description"))))
                      .child(column(px(70), header_label("Source")))
                      .child(column(px(60), AnyElement(platform::div())));
    auto& hs = header.style();
    hs.padding_top = hs.padding_bottom = rems(0.25f);
    hs.border_bottom = 1;
    hs.border_color = p.border;

    platform::Div body = platform::div().id("keymap-body").flex_col();
    // `body_items_` stores plain pointers to bindings, and the list's callback follows them after
    // this function has returned. Keeping the snapshot in `drawn_` holds those bindings alive
    // until the next frame replaces both.
    drawn_ = held;
    body_items_.clear();
    // With nothing to list, a message takes the place of the virtual list; `body_items_` stays
    // empty, as it was just cleared.
    if (snap.rows.empty()) {
        auto none = label("No keybindings found", 0.875f * window.rem_size(), p.muted_foreground);
        none.style().margin_top = none.style().margin_bottom = rems(1);
        body = std::move(body).child(AnyElement(std::move(none)));
    } else {
        const float rem_px = window.rem_size(), row_h = row_height(rem_px), title_h = title_height(rem_px);
        // Handed to the list as a shared pointer. Its entries must match `body_items_` one for
        // one, since the list asks for lines by index.
        auto sizes = std::make_shared<std::vector<platform::Size>>();
        float content = 0;
        // Categories come in the order of `keymap_categories`; within one, the rows keep the order
        // of the snapshot.
        for (std::string_view category : keymap_categories) {
            bool titled = false;
            for (const keymap_utils::DisplayBinding* row : snap.rows) {
                if (row->category != category) continue;
                // The title is added on meeting the first row of a category, so a category that
                // the filter has emptied shows no title.
                if (!titled) {
                    body_items_.push_back({category, nullptr});
                    sizes->push_back({0, title_h});
                    content += title_h;
                    titled = true;
                }
                // Each line is pushed to both lists and its height added to `content`, so the
                // total equals the sum of the sizes.
                body_items_.push_back({category, row});
                sizes->push_back({0, row_h});
                content += row_h;
            }
        }
        // A banner pushes the table down, so its height is taken off the space left for the body.
        const float around = around_body + (recording_ || notice_ ? banner_height(rem_px) : 0);
        // The body is as tall as its content, but capped by the space left in the window, and that
        // cap is never below six rows. At a root size of 16 without a banner, a viewport of 800
        // gives a cap of 800 − 250 = 550 px. One of 300 leaves only 50, so the cap is 6 × 29 =
        // 174. Content of one title and two rows, 31 + 58 = 89 px, is shown whole in either case.
        const float height = std::min(content, std::max(6 * row_h, window.viewport_size().height - around));
        // The callback receives the page as an argument and reads `body_items_` from it, rather
        // than capturing anything of this frame.
        auto list = virtual_list::virtual_list(cx.entity(), "keymap-rows", virtual_list::Axis::Vertical, sizes,
                                               [](KeymapPage& page, virtual_list::IndexRange range,
                                                  platform::Window& w, Cx& c2) {
                                                   std::vector<AnyElement> out;
                                                   for (std::size_t i = range.start;
                                                        i < range.end && i < page.body_items_.size(); ++i) {
                                                       // The loop condition also checks the item count, so
                                                       // a range reaching past the current items stops at
                                                       // the last one.
                                                       const BodyItem& item = page.body_items_[i];
                                                       // A null `row` marks a category title. `drawn_` is
                                                       // passed along so the row's click handlers can hold
                                                       // the snapshot too.
                                                       out.push_back(item.row ? page.render_row(*item.row, page.drawn_, w, c2)
                                                                              : page.render_title(item.category, w, c2.app()));
                                                   }
                                                   return out;
                                               })
                        .track_scroll(body_scroll_)
                        .style([height](platform::StyleRefinement& s) { s.height = px(height); });
        // The body gets the same height as the list inside it, and the same scroll handle serves
        // the list and the scrollbar, so they move together.
        body = std::move(body).h(px(height)).overflow_hidden().child(AnyElement(std::move(list)));
        body.style().position = platform::Position::relative;
        body = component::ScrollableElement::scrollbar(std::move(body), body_scroll_, component::ScrollAxis::Vertical);
    }
    // Counts bindings, not lines: category titles are left out because the number comes from
    // `snap.rows`.
    auto footer = label(keybinding_count_text(snap.rows.size()), small, p.muted_foreground).id("keymap-footer");
    footer.style().margin_top = rems(0.75f);
    return AnyElement(platform::div()
                          .flex_col()
                          .child(AnyElement(std::move(header)))
                          .child(AnyElement(std::move(body)))
                          .child(AnyElement(std::move(footer))));
}

platform::AnyElement KeymapPage::render_title(std::string_view category, platform::Window& window,
                                              platform::App& app) const {
    const float rem = window.rem_size();
    // The height must be the one given to the virtual list for titles, so both come from
    // `title_height`. A different value would shift the lines below.
    auto title = label(std::string(category), 0.75f * rem, palette(app).accent_foreground).h(px(title_height(rem)));
    semibold(title);
    title.style().padding_top = rems(0.75f);
    return AnyElement(std::move(title));
}

platform::AnyElement KeymapPage::render_row(const keymap_utils::DisplayBinding& row,
                                            const std::shared_ptr<const KeymapSnapshot>& snap, platform::Window& window,
                                            Cx& cx) {
    Palette p = palette(cx.app());
    const float small = 0.75f * window.rem_size();
    // The row is matched by action, original keystroke and context, not by address. The snapshot
    // may be rebuilt during a recording, for instance when the filter changes, and the new row
    // must still be recognised.
    const bool recording_row = recording_ && recording_->action == row.action &&
                               recording_->old_keystroke == row.keystroke && recording_->context == row.context;
    const std::string key = row_key(row);

    auto pill = platform::div()
                    .rounded(4)
                    .text_size(small)
                    .font_family(component::Theme::global(cx.app()).mono_font_family)
                    .whitespace_nowrap();
    auto& ps = pill.style();
    ps.padding_left = ps.padding_right = px(6);
    ps.padding_top = ps.padding_bottom = px(2);
    if (recording_row) {
        // An ellipsis stands in until the first key arrives; after that the pill shows the chord
        // as captured so far.
        std::string captured = recording_->keystrokes.empty()
                                   ? std::string("…")
                                   : keymap_utils::format_key_display(recorded_chord(*recording_));
        pill = std::move(pill)
                   .bg(p.accent.opacity(0.2f))
                   .border(1)
                   .border_color(p.accent.opacity(0.4f))
                   .text_color(p.accent_foreground)
                   .child(AnyElement(std::move(captured)));
    } else {
        pill = std::move(pill)
                   .bg(p.muted.opacity(0.5f))
                   .text_color(row.disabled ? p.muted_foreground : p.foreground)
                   .child(AnyElement(keymap_utils::format_key_display(row.keystroke)));
        // A disabled binding stays in the table, muted and struck through, so that it can still be
        // reset from here.
        if (row.disabled) struck(pill);
    }
    // The pill sits in a flex row inside the fixed cell, so the cell has the column's width while
    // the pill takes the width of its text.
    auto key_cell = platform::div().w(px(160)).flex_shrink(0).flex_row().child(AnyElement(std::move(pill)));

    auto action = label(row.action, small, row.disabled ? p.muted_foreground : p.foreground).w(px(200)).flex_shrink(0);
    if (row.disabled) struck(action);
    // Another binding of the same keys in the same context: only one of them
    // runs, so the row says which other it shares them with, before its
    // description (which the narrow column then cuts).
    auto description = platform::div()
                           .flex_row()
                           .items(platform::Align::center)
                           .gap(rems(0.5f))
                           .flex_grow(1)
                           .min_w(px(0))
                           .overflow_hidden();
    // A disabled binding does not run, so it is not reported as sharing its keys.
    if (!row.disabled) {
        std::string others;
        // Searches the snapshot's full list, not the filtered rows, so a clash is reported even
        // when the other binding is filtered out of view. With two others the text reads, for
        // example, "Same key as Save, OpenFile".
        for (const keymap_utils::DisplayBinding& other :
             keymap_utils::find_conflicts_in(row.keystroke, row.context, row.action, snap->all))
            others += (others.empty() ? "" : ", ") + other.action;
        if (!others.empty())
            description = std::move(description)
                              .child(AnyElement(label("Same key as " + others, small, p.danger)
                                                    .id("clash-" + key)
                                                    .flex_shrink(0)
                                                    .whitespace_nowrap()));
    }
    // The zero minimum width lets the description shrink below its text, so in a narrow window it
    // gives way before the clash label, which is told not to shrink.
    description = std::move(description)
                      .child(AnyElement(label(row.description, small, p.muted_foreground).whitespace_nowrap().min_w(px(0))));

    platform::Div source = platform::div().w(px(70)).flex_shrink(0).flex_row();
    // The badge marks rows that come from the user's file, and "Disabled" is one form of it. A row
    // that is not the user's reads "Default" in plain text.
    if (row.is_user) {
        auto badge = label(row.disabled ? "Disabled" : "User", small, p.accent_foreground).rounded(3).bg(p.accent.opacity(0.15f));
        auto& bs = badge.style();
        bs.padding_left = bs.padding_right = px(6);
        bs.padding_top = bs.padding_bottom = px(1);
        source = std::move(source).child(AnyElement(std::move(badge)));
    } else {
        source = std::move(source).text_size(small).text_color(p.muted_foreground).child(AnyElement("Default"));
    }

    // Weak for the page, shared for the snapshot: the handlers may outlast this frame, and the
    // table may by then have moved to a newer snapshot.
    auto weak = cx.weak_entity();
    // The handlers hold the snapshot, which keeps `row` alive.
    const keymap_utils::DisplayBinding* held = &row;
    // Keeps its 60 px even when it holds no button, so the columns stay aligned from row to row.
    auto buttons = platform::div().w(px(60)).flex_shrink(0).flex_row().gap(rems(0.25f));
    // A disabled row offers no edit button, and the row being recorded offers neither button. A
    // plain default row gets edit alone, an active user row gets both, and a disabled user row
    // gets reset alone.
    if (!recording_row && !row.disabled)
        buttons = std::move(buttons).child(
            component::Button("edit-" + key)
                .icon(icon("icons/replace.svg"))
                .variant(component::ButtonVariant::Ghost())
                .size(component::ComponentSize::XSmall())
                .on_click([weak, snap, held](const platform::ClickEvent&, platform::Window& w, platform::App& app) {
                    (void)weak.update(app, [&](KeymapPage& page, Cx& c) { page.start_recording(*held, w, c); });
                })
                .into_element());
    if (row.is_user && !recording_row)
        buttons = std::move(buttons).child(
            component::Button("reset-" + key)
                .icon(icon("icons/undo-2.svg"))
                .variant(component::ButtonVariant::Ghost())
                .size(component::ComponentSize::XSmall())
                .on_click([weak, snap, held](const platform::ClickEvent&, platform::Window&, platform::App& app) {
                    (void)weak.update(app, [&](KeymapPage& page, Cx& c) { page.reset_binding(*held, c); });
                })
                .into_element());

    // The height must equal the `row_h` given to the virtual list, which places lines by those
    // sizes and not by measuring this element. The 1 px bottom border set below is already counted
    // in `row_height`.
    auto line = platform::div()
                    .id("keyrow-" + key)
                    .h(px(row_height(window.rem_size())))
                    .flex_row()
                    .items(platform::Align::center)
                    .child(AnyElement(std::move(key_cell)))
                    .child(AnyElement(std::move(action)))
                    .child(AnyElement(std::move(description)))
                    .child(AnyElement(std::move(source)))
                    .child(AnyElement(std::move(buttons)));
    auto& ls = line.style();
    ls.border_bottom = 1;
    ls.border_color = p.border.opacity(0.3f);
    // A faint tint across the whole line, weaker than the pill's own, shows which binding the next
    // keys will change.
    if (recording_row) line = std::move(line).bg(p.accent.opacity(0.05f));
    return AnyElement(std::move(line));
}

}  // namespace quorvel
