// One row of the folder pane: its shape, colours, click, drag and drop, menu
// and the slide inside an opening or closing folder.
#include "sidebar/sidebar_rows.hpp"

#include <algorithm>
#include <chrono>
#include <numbers>

#include "component/icon.hpp"
#include "component/menu/context_menu.hpp"
#include "component/theme/theme.hpp"
#include "component/tooltip.hpp"
#include "file_tree/file_tree.hpp"
#include "paths/paths.hpp"
#include "platform/app.hpp"
#include "platform/window.hpp"
#include "sidebar/ellipsis_text.hpp"
#include "sidebar/folder_rows.hpp"
#include "motion/one_shot_animation.hpp"
#include "sidebar/sidebar.hpp"
#include "sidebar/sidebar_icon.hpp"

namespace quorvel {

using platform::AnyElement;
using platform::px;

namespace {

// The label does not shrink or wrap, so in a narrow pane the name beside it gives up width and the
// date stays whole.
platform::Div small_label(const std::string& text, platform::Hsla color, float rem) {
    return platform::div().flex_shrink(0).whitespace_nowrap().text_size(0.75f * rem).text_color(color).child(AnyElement(text));
}

}  // namespace

// `render_row` gives the content this height and `slide_now` caps a sliding row at it, so a new
// height has to be made here and not in either of them.
float row_height(const FileEntry& entry) { return is_org_row(entry) ? 74.0f : 38.0f; }

platform::Hsla row_bar_color(bool selected, bool window_active, const theme::ThemeColor& colors) {
    if (!selected) return platform::Hsla{0, 0, 0, 0};
    return window_active ? accent_color() : colors.list_active_background;
}

AnyElement drag_preview(const char* id, std::string_view icon, const std::string& name, platform::Window& window,
                        platform::App& app) {
    const theme::ThemeColor& c = component::Theme::global(app).colors;
    float rem = window.rem_size();
    auto chip = platform::div()
                    .id(id)
                    .flex_row()
                    .items(platform::Align::center)
                    .gap(px(0.5f * rem))
                    .rounded(4)
                    .bg(c.list_active_background)
                    .shadow({platform::BoxShadow{platform::Hsla{0, 0, 0, 0.15f}, {0, 2}, 6, 0}})
                    .child(sidebar_icon(icon, c.muted_foreground, rem))
                    .child(AnyElement(platform::div().text_size(0.875f * rem).child(AnyElement(name))));
    // The padding follows the window's rem size: at 16 px it is 4 px above and below and 12 px at
    // the sides.
    chip.style().padding_top = chip.style().padding_bottom = px(0.25f * rem);
    chip.style().padding_left = chip.style().padding_right = px(0.75f * rem);
    // The drag view is laid out as a root, which takes the window's width: the
    // row around the chip lets it keep the width of its name.
    return AnyElement(platform::div().flex_row().child(AnyElement(std::move(chip))));
}

// Builds the content by kind (folder, Org file, other file), wraps it in a row with the click,
// drag and tooltip behaviour, then in the context menu, and last, while its folder opens or
// closes, in a clipping box. `position` must be the index of `entry` in `visible_entries`:
// `slide_now` looks the row up by it, and the "rp-entry" id made from it is what `sidebar_report`
// asks the window for.
AnyElement Sidebar::render_row(const FileEntry& entry, std::size_t position, platform::Window& window, Cx& cx) {
    platform::App& app = cx.app();
    const theme::ThemeColor& c = component::Theme::global(app).colors;
    float rem = window.rem_size();
    // The handlers below run after this call has returned, so they capture this weak handle and
    // copies of the entry, not `this` or references.
    auto weak = cx.weak_entity();
    platform::Hsla accent = window_active ? accent_color() : c.muted_foreground;
    // The row's icon and its accessibility state follow this flag alone. The chevron also looks at
    // `collapsing`, so it turns to closed as soon as the folder starts to close, even while
    // `expanded` still holds it.
    bool open = expanded.count(entry.id) > 0;

    // The zero minimum width lets the name shrink below the width of its text. Without it a long
    // name would push the chevron or the date out of the row.
    auto name = platform::div()
                    .flex_grow(1)
                    .min_w(px(0))
                    .overflow_hidden()
                    .whitespace_nowrap()
                    .text_size(0.875f * rem)
                    .child(ellipsis_text(shown_name(entry)));
    name.style().text.font_weight = platform::FontWeight{500};

    platform::Div content = platform::div();
    if (entry.is_dir) {
        bool chevron_open = open && !collapsing.count(entry.id);
        // The state is part of the id, so opening and closing are two separate one-shot animations
        // and not one that has already run.
        auto chevron = animate_once(platform::ElementId(chevron_open ? "dir-chev-open" : "dir-chev-closed", entry.id),
                                    std::chrono::milliseconds(200), platform::div().flex_shrink(0),
                                    [chevron_open, rem, color = c.muted_foreground](platform::Div& d, float t) {
                                        // `p` is how far the chevron is turned towards closed.
                                        // While opening, `t` = 0.25 gives `p` = 0.75 and an angle
                                        // of -67.5 degrees, ending at 0; while closing, the same
                                        // `t` gives -22.5 degrees, ending at -90.
                                        float p = chevron_open ? 1 - t : t;
                                        d = std::move(d).child(sidebar_icon("icons/chevron-down.svg", color, rem, -90 * p));
                                    });
        content = platform::div()
                      .flex_row()
                      .items(platform::Align::center)
                      .gap(px(0.5f * rem))
                      .h(px(row_height(entry)))
                      .child(sidebar_icon(row_icon(entry, open), accent, rem))
                      .child(AnyElement(std::move(name)))
                      .child(std::move(chevron));
    } else if (is_org_row(entry)) {
        auto line = platform::div().flex_row().items(platform::Align::center).gap(px(0.25f * rem)).child(AnyElement(std::move(name)));
        if (entry.date_label) line = std::move(line).child(AnyElement(small_label(*entry.date_label, c.muted_foreground, rem)));
        // Text that needs more than the 40 px is clipped, so a long summary cannot run into the
        // next row.
        auto summary = platform::div().h(px(40)).overflow_hidden().text_size(0.75f * rem).text_color(c.muted_foreground);
        if (entry.summary) summary = std::move(summary).child(AnyElement(*entry.summary));
        auto icon = platform::div().flex_shrink(0).child(sidebar_icon(row_icon(entry, false), c.muted_foreground, rem));
        // The row aligns its children to the top, so the icon is moved down a little to sit beside
        // the name line.
        icon.style().padding_top = px(2);
        content = platform::div()
                      .flex_row()
                      .items(platform::Align::start)
                      .gap(px(0.5f * rem))
                      .h(px(row_height(entry)))
                      .child(AnyElement(std::move(icon)))
                      .child(AnyElement(platform::div()
                                            .flex_col()
                                            .flex_grow(1)
                                            .min_w(px(0))
                                            .child(AnyElement(std::move(line)))
                                            .child(AnyElement(std::move(summary)))));
        content.style().padding_top = content.style().padding_bottom = px(8);
    } else {
        content = platform::div()
                      .flex_row()
                      .items(platform::Align::center)
                      .gap(px(0.5f * rem))
                      .h(px(row_height(entry)))
                      .child(sidebar_icon(row_icon(entry, false), c.muted_foreground, rem))
                      .child(AnyElement(std::move(name)));
        if (entry.date_label) content = std::move(content).child(AnyElement(small_label(*entry.date_label, c.muted_foreground, rem)));
    }
    if (entry.is_dir) content.style().padding_top = content.style().padding_bottom = px(3);

    bool selected = selected_id && *selected_id == entry.id;
    platform::Hsla bar = row_bar_color(selected, window_active, c);
    auto row = platform::div()
                   .id(platform::ElementId("rp-entry", position))
                   .cursor(platform::CursorStyle::pointing_hand)
                   .border_color(bar)
                   .hover([bg = c.list_hover_background](platform::StyleRefinement& s) { s.background = platform::Background(bg); })
                   .child(AnyElement(std::move(content)));
    platform::AccessibilityInfo a11y;
    a11y.role = "list-item";
    a11y.label = shown_name(entry);
    if (selected) a11y.states.push_back("selected");
    if (entry.is_dir) a11y.states.push_back(open ? "expanded" : "collapsed");
    row = std::move(row).accessibility(std::move(a11y));
    // Each row has the border, transparent when not selected, so selecting a row does not move its
    // content sideways by 4 px.
    row.style().border_left = 4;
    // One 12 px step for each level: depth 0 starts at 12 px, depth 2 at 36 px.
    row.style().padding_left = px(12 + 12 * static_cast<float>(entry.depth));
    row.style().padding_right = px(12);
    // The click handler holds the entry itself and not its position, so it still means the same
    // file if the visible rows have changed since this row was built.
    row = std::move(row)
              .on_click([weak, entry](const platform::ClickEvent&, platform::Window& w, platform::App& a) {
                  (void)weak.update(a, [&](Sidebar& s, Cx& c2) { s.select_row(entry, w, c2); });
              })
              .on_drag<DragFileEntry>(DragFileEntry{entry.path, entry.name, entry.is_dir},
                                      [](const DragFileEntry& d, platform::Window& w, platform::App& a) {
                                          return drag_preview("drag-file-entry", d.is_dir ? "icons/folder.svg" : "icons/file.svg",
                                                              d.name, w, a);
                                      });
    // Only folder rows take a drop. The highlight while hovering and the drop itself are both tied
    // to `DragFileEntry`, so drags of other types get neither.
    if (entry.is_dir) {
        row = std::move(row)
                  .drag_over<DragFileEntry>([bg = c.drag_border.opacity(0.15f)](platform::StyleRefinement& s) {
                      s.background = platform::Background(bg);
                  })
                  .on_drop<DragFileEntry>([weak, folder = entry.path](const DragFileEntry& d, platform::Window& w, platform::App& a) {
                      (void)weak.update(a, [&](Sidebar& s, Cx& c2) { s.move_entry_to_folder(d.path, folder, w, c2); });
                  });
    }
    // The whole title (a long one is cut in the row), and the file it is in.
    const std::string& shown = shown_name(entry);
    // A title "Plan" in plan.org gives "Plan (plan.org)". Where the shown name is the entry's name
    // already, it is not repeated.
    row = component::managed_tooltip_with_placement(
        std::move(row), std::nullopt,
        component::Tooltip::text_builder(shown == entry.name ? shown : shown + " (" + entry.name + ")"));

    // The flags tell which callbacks are set. The click handler below calls through them without a
    // null check, so `row_menu_items` has to leave out the command of a callback that is null.
    auto items = row_menu_items(on_new_file_in_dir != nullptr, on_new_folder_in_dir != nullptr, on_rename_entry != nullptr,
                                on_delete_entry != nullptr);
    // The order matters: the switch below picks the callbacks by index, 0 for a new file, 1 for a
    // new folder, 2 for rename and 3 for delete.
    auto callbacks = std::array{on_new_file_in_dir, on_new_folder_in_dir, on_rename_entry, on_delete_entry};
    // New files and folders go to the target chosen for this row, while rename and delete act on
    // the entry's own path.
    Path target = row_menu_target(entry);
    AnyElement framed = component::ContextMenu(std::move(row), platform::ElementId("rp-entry", position))
                            .menu([items, callbacks, target, entry, weak](component::PopupMenu menu, platform::Window&,
                                                                         component::PopupMenu::Context&) {
                                for (const RowMenuItem& item : items) {
                                    if (item.command == RowCommand::Separator) {
                                        menu = std::move(menu).separator();
                                        continue;
                                    }
                                    auto row_item = component::PopupMenuItem::Item(std::string(item.label))
                                                        .with_icon(component::Icon().source(
                                                            component::IconSource::Path(std::string(item.icon))));
                                    // Copied out of the loop variable, since the click comes after
                                    // the loop has ended.
                                    RowCommand command = item.command;
                                    row_item = std::move(row_item).on_click(
                                        [command, callbacks, target, entry, weak](const platform::ClickEvent&,
                                                                                  platform::Window& w, platform::App& a) {
                                            switch (command) {
                                            case RowCommand::NewFile: (*callbacks[0])(target, w, a); break;
                                            case RowCommand::NewFolder: (*callbacks[1])(target, w, a); break;
                                            case RowCommand::Rename: (*callbacks[2])(entry.path, w, a); break;
                                            case RowCommand::Delete: (*callbacks[3])(entry.path, w, a); break;
                                            // This command needs no callback from outside: it goes
                                            // to the sidebar itself, through the weak handle.
                                            case RowCommand::AddToFavorites:
                                                (void)weak.update(a, [&](Sidebar& s, Cx& c2) {
                                                    if (entry.is_dir) s.add_to_favorites(entry.path, c2);
                                                    else s.add_file_to_favorites(entry.path, c2);
                                                });
                                                break;
                                            // Not reached, as the loop has already added
                                            // separators and moved on.
                                            case RowCommand::Separator: break;
                                            }
                                        });
                                    menu = std::move(menu).item(std::move(row_item));
                                }
                                return menu;
                            })
                            .into_element();

    // At rest there is no slide, and the row is returned without the extra box.
    auto slide = slide_now(position, app);
    if (!slide) return framed;
    // Made from the entry's id and not its position, because positions shift as rows come and go.
    // The direction is part of it, so sliding in and sliding out are distinct elements.
    platform::ElementId id(slide->sliding_in ? "rp-slide-in" : "rp-slide-out", entry.id);
    // This limits the height and does not set it: once the product passes the row's own height,
    // the row is simply whole. `slide_now` reports the same figure with its `std::min`, so the two
    // formulas must change together, or the reported height would no longer fit the drawn row.
    // With a slide height of 60, say, a 38 px row at visibility 0.5 is 30 px high, and at 0.8 it
    // is 38 and not 48.
    auto box = platform::div().id(id).overflow_hidden().max_h(px(slide_height(entry) * slide->visibility)).opacity(slide->visibility);
    return AnyElement(std::move(box).child(std::move(framed)));
}

// Tells how much of a row shows at this moment while a folder above it opens or closes, or nothing
// when the row is at rest. `row_slide` finds the moving folder and the row's place among the
// sliding rows, the clock gives the folder's progress, and the stagger turns that into this row's
// own visibility. A row at depth 0 or at position 0 has no folder above it in the list and so
// never slides.
std::optional<Sidebar::SlideNow> Sidebar::slide_now(std::size_t position, const platform::App& app) const {
    // Nothing opens or closes in the usual frame: no row's folder needs looking up.
    if ((expanding.empty() && collapsing.empty()) || !animations(app) || position >= visible_entries.size() ||
        position == 0 || visible_entries[position].depth == 0)
        return std::nullopt;
    auto slide = row_slide(visible_entries, position, expanding, collapsing);
    if (!slide) return std::nullopt;
    const FileEntry& entry = visible_entries[position];
    // Progress starts out as finished, so with reduced motion, or for a folder without a recorded
    // start, the row takes its end state at once.
    float p = 1;
    auto started = slide_started.find(slide->folder_id);
    if (started != slide_started.end() && !app.reduced_motion()) {
        // The same 200 ms as the chevron's turn in `render_row`; change both to keep them in step.
        constexpr std::chrono::duration<float, std::milli> slide_duration{200};
        // 50 ms after the start gives 0.25. At 300 ms the quotient is 1.5 and is held at 1, which
        // covers frames drawn after the slide has ended but before the folder leaves `expanding`
        // or `collapsing`.
        p = std::clamp(std::chrono::duration<float, std::milli>(app.clock().now() - started->second) / slide_duration, 0.0f, 1.0f);
    }
    // The easing is skipped at the end so that the last value is exactly 1, whatever rounding the
    // curve has.
    const float v = stagger_visibility(slide->index, slide->count, slide->sliding_in, p >= 1 ? 1.0f : sidebar_ease(p));
    // The third value says whether the slide is still running; it turns false when the folder's
    // progress reaches 1.
    return SlideNow{v, std::min(row_height(entry), slide_height(entry) * v), p < 1, slide->sliding_in};
}

}  // namespace quorvel
