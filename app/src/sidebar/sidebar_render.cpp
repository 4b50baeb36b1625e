// The sidebar's frame: the left pane (notes folder, favourites, tags), the
// divider, and the folder pane (filter bar, sort toolbar, the rows).
#include <chrono>

#include "actions/actions.hpp"
#include "base/button_elements.hpp"
#include "base/actions.hpp"
#include "base/input/actions.hpp"
#include "base/popover.hpp"
#include "base/scrollbar_element.hpp"
#include "base/virtual_list_element.hpp"
#include "component/icon.hpp"
#include "component/input/input.hpp"
#include "component/menu/context_menu.hpp"
#include "dividers/divider_grab.hpp"
#include "component/menu/dropdown_menu.hpp"
#include "component/popover.hpp"
#include "component/tag.hpp"
#include "component/theme/theme.hpp"
#include "component/tooltip.hpp"
#include "paths/paths.hpp"
#include "platform/app.hpp"
#include "platform/window.hpp"
#include "sidebar/collapsible_section.hpp"
#include "sidebar/folder_rows.hpp"
#include "motion/one_shot_animation.hpp"
#include "sidebar/sidebar.hpp"
#include "sidebar/sidebar_icon.hpp"
#include "sidebar/sidebar_list_item.hpp"
#include "sidebar/sidebar_rows.hpp"
#include "sidebar/tag_filter.hpp"
#include "globals/app_globals.hpp"

namespace quorvel {

using platform::AnyElement;
using platform::px;

namespace {

// The final part of a path, for use as a row's name. A path that ends in a separator has an empty
// filename, so the parent's filename is taken: "/notes/work/" gives "work", as does "/notes/work".
// For "/" both are empty, and the whole path is returned so that a row is not left without a name.
std::string last_component(const Path& p) {
    Path name = p.filename().empty() ? p.parent_path().filename() : p.filename();
    return name.empty() ? platform::fs::lossy(p) : platform::fs::lossy(name);
}

// A plain clickable icon or label with the kit's button behaviour.
base::Button text_button(platform::ElementId id, std::optional<std::string> icon, std::optional<std::string> label,
                         platform::Hsla color, float rem) {
    // Icon and label are both optional and go in that order, icon first. The text scales with the
    // root font size, 14 px at a rem of 16, while gaps, padding and corners are fixed pixels. The
    // label does not wrap, so a tight row has to clip it instead.
    auto row = platform::div().flex_row().items(platform::Align::center).gap(px(4)).text_color(color).text_size(0.875f * rem).whitespace_nowrap();
    if (icon) row = std::move(row).child(sidebar_icon(*icon, color, rem));
    if (label) row = std::move(row).child(AnyElement(*label));
    auto b = base::Button(std::move(id)).child(AnyElement(std::move(row)));
    // The padding and corners go on the button's own container, not on the inner row, so they
    // belong to the button and not just to its content.
    b.container().style().padding_left = b.container().style().padding_right = px(4);
    b.container().style().padding_top = b.container().style().padding_bottom = px(2);
    b.container().style().corner_radii = platform::Corners<float>::all(4);
    return b;
}

}  // namespace

// The way from an event handler back to the sidebar. Handlers are kept by elements and run after
// the frame that built them, so they hold a weak handle and do not keep the entity alive. The
// result has to be tested with ok() before its value is used; handlers that need no value discard
// it with a void cast.
template <class F>
static auto with_sidebar(platform::WeakEntity<Sidebar> weak, platform::App& app, F f) {
    // f is captured by reference and has to run before this returns. Handlers count on that: the
    // Escape handler reads a local variable that f sets as soon as the call is over.
    return weak.update(app, [&](Sidebar& s, Sidebar::Cx& c) { return f(s, c); });
}

// Builds the frame from the sidebar's present state; the elements are made anew on each call. The
// order matters: the widths are fitted first, because the root and both panes read them, and the
// panes are then added from left to right.
AnyElement Sidebar::render(platform::Window& window, Cx& cx) {
    platform::App& app = cx.app();
    // Tested on each frame but not set in this function, so the start-up work is repeated until
    // drawn_ becomes true elsewhere.
    if (!drawn_) start_when_drawn(cx);
    // A reference into the global theme, good for the length of this call. Hover handlers run
    // later, so they copy the one colour they need into their capture and do not refer to c.
    const theme::ThemeColor& c = component::Theme::global(app).colors;
    auto weak = cx.weak_entity();
    // The two wanted widths are fitted to the window's present width, and the result is shared
    // through fit_. From here on the layout uses fit_.left, fit_.right and fit_.total(), not
    // left_width and right_width; mixing the two would make the panes disagree with the root's
    // width in a narrow window.
    fit_ = fit_sidebar(window.viewport_size().width, left_width, right_width);
    auto root = platform::div()
                    .id("sidebar")
                    .key_context("Sidebar")
                    .flex_row()
                    .h(platform::percent(100))
                    .w(px(fit_.total()))
                    .flex_shrink(0)
                    .bg(c.sidebar_background)
                    // The rows' keys, while the list itself has them (not its filter field).
                    .on_action<ui::SelectUp>([weak](const ui::SelectUp&, platform::Window& w, platform::App& a) {
                        (void)with_sidebar(weak, a, [&](Sidebar& s, Cx& c2) {
                            // The action also arrives here when the focus is elsewhere in the
                            // sidebar, for example in the filter field. In that case it is passed
                            // on with propagate(), so that this handler does not use up a key
                            // meant for another one. The step is -1 for the row above and +1 for
                            // the row below.
                            if (s.list_has_keys(w)) s.select_next_row(-1, c2);
                            else a.propagate();
                        });
                    })
                    .on_action<ui::SelectDown>([weak](const ui::SelectDown&, platform::Window& w, platform::App& a) {
                        (void)with_sidebar(weak, a, [&](Sidebar& s, Cx& c2) {
                            // The same test as for moving up. A change to when the list takes the
                            // keys belongs in list_has_keys, so that up, down and confirm stay in
                            // step.
                            if (s.list_has_keys(w)) s.select_next_row(+1, c2);
                            else a.propagate();
                        });
                    })
                    .on_action<ui::Confirm>([weak](const ui::Confirm&, platform::Window& w, platform::App& a) {
                        (void)with_sidebar(weak, a, [&](Sidebar& s, Cx& c2) {
                            // Confirm needs the window as well as the context, because activating
                            // a row is given both. Without the list's keys the action goes on, as
                            // with the arrows.
                            if (s.list_has_keys(w)) s.activate_selected_row(w, c2);
                            else a.propagate();
                        });
                    })
                    .on_action<sidebar::SetSortAlphabetical>([weak](const auto&, platform::Window&, platform::App& a) {
                        (void)with_sidebar(weak, a, [](Sidebar& s, Cx& c2) { s.set_sort_mode(SortMode::Alphabetical, c2); });
                    })
                    .on_action<sidebar::SetSortDateModified>([weak](const auto&, platform::Window&, platform::App& a) {
                        (void)with_sidebar(weak, a, [](Sidebar& s, Cx& c2) { s.set_sort_mode(SortMode::DateModified, c2); });
                    })
                    .on_mouse_move([weak](const platform::MouseMoveEvent& e, platform::Window&, platform::App& a) {
                        (void)with_sidebar(weak, a, [&](Sidebar& s, Cx& c2) { s.drag_divider(e.position.x, c2); });
                    })
                    .on_mouse_up(platform::MouseButton::left,
                                 [weak](const platform::MouseUpEvent&, platform::Window&, platform::App& a) {
                                     (void)with_sidebar(weak, a, [](Sidebar& s, Cx& c2) { s.end_divider_drag(c2); });
                                 })
                    .on_mouse_up_out(platform::MouseButton::left,
                                     [weak](const platform::MouseUpEvent&, platform::Window&, platform::App& a) {
                                         (void)with_sidebar(weak, a, [](Sidebar& s, Cx& c2) { s.end_divider_drag(c2); });
                                     });
    // The handle is optional. Without one the sidebar is still drawn, but the root tracks no
    // focus.
    if (focus_handle) root = std::move(root).track_focus(*focus_handle);
    // The visible line is one pixel wide, and the mouse-down that begins a drag is given to the
    // grab zone around it. The moves and the release are handled on the root, since the pointer
    // soon leaves so thin a line; the root's mouse-up-out handler ends a drag released outside the
    // sidebar. The line is accented while dragging_divider is set, because hover alone would be
    // lost once the pointer moves off it.
    auto divider = with_grab_zone(
        platform::div()
            .id("sidebar-pane-divider")
            .w(px(1))
            .h(platform::percent(100))
            .flex_shrink(0)
            .cursor(platform::CursorStyle::resize_left_right)
            .bg(dragging_divider ? c.accent_background : c.border)
            .hover([bg = c.accent_background](platform::StyleRefinement& s) { s.background = platform::Background(bg); }),
        [weak](const platform::MouseDownEvent& e, platform::Window&, platform::App& a) {
            (void)with_sidebar(weak, a, [&](Sidebar& s, Cx& c2) { s.start_divider_drag(e.position.x, c2); });
        });
    // A window too narrow for both panes shows the folder pane alone.
    if (fit_.left_shown) root = std::move(root).child(render_left_pane(window, cx)).child(AnyElement(std::move(divider)));
    // The folder pane is added last and without a condition, so it stands to the right of the
    // divider, or fills the root by itself when the left pane is not shown.
    return AnyElement(std::move(root).child(render_right_pane(window, cx)));
}

// ---- left pane

AnyElement Sidebar::render_left_pane(platform::Window& window, Cx& cx) {
    // Builds the column from top to bottom: the header, the notes folder's row, the favourites and
    // the tags. The parts are made first and joined at the end. It is called only when
    // fit_.left_shown is true, so its rows are not built in a window too narrow for it.
    platform::App& app = cx.app();
    const theme::ThemeColor& c = component::Theme::global(app).colors;
    float rem = window.rem_size();
    auto weak = cx.weak_entity();
    // Read once and handed to both sections, so that favourites and tags follow the same setting
    // within a frame.
    bool anim = animations(app);

    // The button dispatches an action and does not change the sidebar directly, so a click takes
    // the same route as anything else that dispatches ToggleSidebar.
    auto toggle = text_button("sidebar-toggle", std::string("icons/panel-left-close.svg"), std::nullopt,
                              c.muted_foreground, rem)
                      .on_click([](const platform::ClickEvent&, platform::Window& w, platform::App&) {
                          w.dispatch_action(sidebar::ToggleSidebar{});
                      });
    auto header = platform::div()
                      .id("left-pane-header")
                      .flex_row()
                      .items(platform::Align::center)
                      .h(px(40))
                      .flex_shrink(0)
                      .bg(c.sidebar_background)
                      .border_color(c.sidebar_border)
                      .on_click([weak](const platform::ClickEvent& e, platform::Window& w, platform::App& a) {
                          // Acts when the count is exactly two, so a single click does nothing and
                          // the third click of a quick series does not toggle the window a second
                          // time.
                          if (e.up.click_count != 2) return;
                          auto toggle_max = with_sidebar(weak, a, [](Sidebar& s, Cx&) { return s.toggle_maximize; });
                          // The callback is copied out of the sidebar and called after the update
                          // has ended, so it does not run while the sidebar is being updated. Two
                          // things are tested: ok() says that the sidebar still existed, and the
                          // second test says that a callback has been set.
                          if (toggle_max.ok() && *toggle_max) (*toggle_max)(w);
                      })
                      .child(std::move(toggle).into_element());
    header.style().padding_left = px(80);
    header.style().border_bottom = 1;

    // The notes folder is marked when the folder pane shows it and no favourite file is chosen.
    // With a favourite file chosen, the mark belongs to that file's row. An unset right_root also
    // leaves this row unmarked, although the toolbar then falls back to root_dir for new entries.
    bool root_selected = right_root && *right_root == root_dir && !selected_favorite_file;
    auto root_icon = root_selected ? "icons/folder-open.svg" : "icons/folder.svg";
    auto root_entry =
        SidebarListItem("root-folder-entry", last_component(root_dir), root_icon)
            .selected(root_selected)
            .accent(window_active)
            .on_click([weak](const platform::ClickEvent&, platform::Window&, platform::App& a) {
                (void)with_sidebar(weak, a, [](Sidebar& s, Cx& c2) {
                    // The chosen file has to be dropped here, or the test for root_selected would
                    // stay false and the row just clicked would not be marked.
                    s.selected_favorite_file.reset();
                    s.select_favorite(s.root_dir, c2);
                    c2.notify();
                });
            });

    // Favourite folders, then favourite files, animated as one section.
    std::vector<AnyElement> folder_rows, file_rows;
    for (std::size_t i = 0; i < favorite_folders.size(); ++i) {
        // A reference is enough while the row is built, but the handlers below capture the path by
        // value. They act on the folder itself, so a later change in the order or number of
        // favourites cannot turn them to another one.
        const Path& folder = favorite_folders[i];
        bool selected = right_root && *right_root == folder;
        std::string name = last_component(folder);
        // Shared callbacks, taken as they are in this frame and held by the menu. A callback set
        // later reaches the menu when the row is next built.
        auto new_file = on_new_file_in_dir, new_folder = on_new_folder_in_dir, rename = on_rename_entry;
        auto item =
            SidebarListItem(platform::ElementId("fav", i), name, selected ? "icons/folder-open.svg" : "icons/folder.svg")
                .selected(selected)
                .accent(window_active)
                .tooltip(platform::fs::lossy(folder))
                .on_click([weak, folder](const platform::ClickEvent&, platform::Window&, platform::App& a) {
                    (void)with_sidebar(weak, a, [&](Sidebar& s, Cx& c2) {
                        s.selected_favorite_file.reset();
                        s.select_favorite(folder, c2);
                        c2.notify();
                    });
                })
                .context_menu([weak, folder, new_file, new_folder, rename](component::PopupMenu menu, platform::Window&,
                                                                            component::PopupMenu::Context&) {
                    // Adds an entry only when its callback is set, so an action that nobody
                    // handles does not appear in the menu. The helper works on the local menu by
                    // reference and is used at once; the click handler outlives it, and therefore
                    // holds its own copies of the callback and the folder.
                    auto add = [&](const char* label, const char* icon, Sidebar::SharedEntryCallback f) {
                        if (!f) return;
                        menu = std::move(menu).item(component::PopupMenuItem::Item(label)
                                                        .with_icon(component::Icon().source(component::IconSource::Path(icon)))
                                                        .on_click([f, folder](const platform::ClickEvent&, platform::Window& w,
                                                                              platform::App& a) { (*f)(folder, w, a); }));
                    };
                    add("New File", "icons/plus.svg", new_file);
                    add("New Folder", "icons/folder-plus.svg", new_folder);
                    add("Rename", "icons/replace.svg", rename);
                    menu = std::move(menu).separator();
                    return std::move(menu).item(
                        component::PopupMenuItem::Item("Remove from Favorites")
                            .with_icon(component::Icon().source(component::IconSource::Path("icons/star-off.svg")))
                            .on_click([weak, folder](const platform::ClickEvent&, platform::Window&, platform::App& a) {
                                (void)with_sidebar(weak, a, [&](Sidebar& s, Cx& c2) { s.remove_from_favorites(folder, c2); });
                            }));
                })
                .wrap([weak, i, name, c](platform::Div row) {
                    // The dragged value carries the row's index among the favourite folders, and
                    // its name for the preview. A drop passes the dragged index first and the
                    // index of the row under the pointer second: dragging row 0 onto row 2 calls
                    // move_favorite(0, 2). Favourite files have no drag handlers, so these indices
                    // do not count them.
                    return std::move(row)
                        .on_drag<DragFavorite>(DragFavorite{i, name},
                                               [](const DragFavorite& d, platform::Window& w, platform::App& a) {
                                                   return drag_preview("drag-favorite", "icons/folder.svg", d.name, w, a);
                                               })
                        .drag_over<DragFavorite>([bg = c.drag_border.opacity(0.15f)](platform::StyleRefinement& s) {
                            s.background = platform::Background(bg);
                        })
                        .on_drop<DragFavorite>([weak, i](const DragFavorite& d, platform::Window&, platform::App& a) {
                            (void)with_sidebar(weak, a, [&](Sidebar& s, Cx& c2) { s.move_favorite(d.index, i, c2); });
                        });
                });
        // The rows are collected, not added to the section yet, because the animation needs the
        // total number of folders and files.
        folder_rows.push_back(std::move(item).into_element());
    }
    // The selected file resolved once per frame, not once per favourite.
    const std::optional<Path> selected_file =
        selected_favorite_file ? std::optional(platform::fs::canonical_or_self(*selected_favorite_file)) : std::nullopt;
    for (std::size_t i = 0; i < favorite_files.size(); ++i) {
        const Path& file = favorite_files[i];
        // Both sides are resolved, so two spellings of the same file can match. With no file
        // chosen the first test fails and the path is not resolved at all: three favourites cost
        // no resolving in that case, and four calls when a file is chosen, one for it and one for
        // each row.
        bool selected = selected_file && platform::fs::canonical_or_self(file) == *selected_file;
        auto item = SidebarListItem(platform::ElementId("fav-file", i), last_component(file), "icons/file.svg")
                        .selected(selected)
                        .accent(window_active)
                        .tooltip(platform::fs::lossy(file))
                        .on_click([weak, file](const platform::ClickEvent&, platform::Window& w, platform::App& a) {
                            (void)with_sidebar(weak, a, [&](Sidebar& s, Cx& c2) { s.choose_favorite_file(file, w, c2); });
                        })
                        .context_menu([weak, file](component::PopupMenu menu, platform::Window&, component::PopupMenu::Context&) {
                            return std::move(menu).item(
                                component::PopupMenuItem::Item("Remove from Favorites")
                                    .with_icon(component::Icon().source(component::IconSource::Path("icons/star-off.svg")))
                                    .on_click([weak, file](const platform::ClickEvent&, platform::Window&, platform::App& a) {
                                        (void)with_sidebar(weak, a, [&](Sidebar& s, Cx& c2) { s.remove_file_from_favorites(file, c2); });
                                    }));
                        });
        file_rows.push_back(std::move(item).into_element());
    }
    // Both lists are animated against this one total, and the files start at the offset where the
    // folders end. With three folders and two files the total is 5, the folders take places 0 to 2
    // and the files 3 and 4. Passing each list its own count would break the single sequence.
    std::size_t total = favorite_folders.size() + favorite_files.size();
    // In a short window the favourites and the tags share the height, each
    // list scrolling; the headers and the rows keep their own heights.
    auto favorites = platform::div().id("favorites-section").flex_col().min_h(px(0)).overflow_hidden().child(AnyElement(
        platform::div().flex_shrink(0).child(
            CollapsibleSectionHeader("favorites-header", "Favorites", favorites_expanded, favorites_animating)
                .on_click([weak](const platform::MouseDownEvent&, platform::Window&, platform::App& a) {
                    (void)with_sidebar(weak, a, [](Sidebar& s, Cx& c2) { s.toggle_favorites_section(c2); });
                })
                .into_element())));
    // While the section closes, favorites_expanded is already false but the rows are still needed
    // for the movement, so they are kept until favorites_animating is false too. After that only
    // the header is left.
    if (favorites_expanded || favorites_animating) {
        auto rows = animate_section_items(std::move(folder_rows), total, 0, favorites_expanded, favorites_animating, anim,
                                          "fav-slide");
        // The prefix differs from the one for the folders, which keeps the animations of the two
        // lists apart.
        auto more = animate_section_items(std::move(file_rows), total, favorite_folders.size(), favorites_expanded,
                                          favorites_animating, anim, "fav-file-slide");
        for (auto& r : more) rows.push_back(std::move(r));
        // The list grows with its rows up to 240 px and scrolls beyond that. The minimum height of
        // zero allows the column to shrink it further in a short window. The scroll state is a
        // member of the sidebar, so the position is not lost when the elements are rebuilt for the
        // next frame.
        auto area = platform::div()
                        .id("favorites-scroll-area")
                        .flex_col()
                        .min_h(px(0))
                        .max_h(px(240))
                        .overflow_y_scroll()
                        .track_scroll(favorites_scroll)
                        .children(std::move(rows));
        favorites = std::move(favorites).child(AnyElement(std::move(area)));
    }

    std::vector<AnyElement> tag_rows;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        // Copied, because the press handler and the tooltip outlive this loop step. The handler
        // passes on the name and not the index, so it still means the same tag if the list has
        // changed in the meantime.
        std::string tag = tags[i].name;
        // Tag rows act on mouse-down, not on a completed click as the favourites do, so a press
        // counts even if the button is released elsewhere. A row is marked while its tag is in
        // filter_tags, so several can be marked at once. A name that begins with "@" gets a
        // different icon.
        tag_rows.push_back(SidebarListItem("tag-" + std::to_string(i), tag,
                                           tag.starts_with("@") ? "icons/tags.svg" : "icons/tag.svg")
                               .selected(contains_tag(filter_tags, tag))
                               .accent(window_active)
                               .tooltip(tag)
                               .on_mouse_down([weak, tag](const platform::MouseDownEvent&, platform::Window&, platform::App& a) {
                                   (void)with_sidebar(weak, a, [&](Sidebar& s, Cx& c2) { s.press_tag(tag, c2); });
                               })
                               .into_element());
    }
    // The tags take the height the favourites leave, keeping room for their header.
    auto tags_section = platform::div().id("tags-section").flex_col().flex_grow(1).flex_basis(px(0)).min_h(px(32)).child(AnyElement(
        platform::div()
            .id("tags-scroll-area")
            .size_full()
            .overflow_y_scroll()
            .track_scroll(tags_scroll)
            .child(CollapsibleSection("tags-header", "Tags", tags_expanded, tags_animating, anim)
                       .children(std::move(tag_rows))
                       .on_click([weak](const platform::MouseDownEvent&, platform::Window&, platform::App& a) {
                           (void)with_sidebar(weak, a, [](Sidebar& s, Cx& c2) { s.toggle_tags_section(c2); });
                       })
                       .into_element())));

    // The width is the fitted one and the pane does not shrink, so the root's flex layout cannot
    // squeeze it; content that is too wide is cut off.
    auto pane = platform::div()
                    .id("left-pane")
                    .flex_col()
                    .w(px(fit_.left))
                    .h(platform::percent(100))
                    .flex_shrink(0)
                    .overflow_hidden()
                    .child(AnyElement(std::move(header)))
                    .child(AnyElement(platform::div().h(px(6)).flex_shrink(0)))
                    .child(std::move(root_entry).into_element())
                    .child(AnyElement(std::move(favorites)))
                    .child(AnyElement(std::move(tags_section)));
    return AnyElement(std::move(pane));
}

// ---- folder pane

AnyElement Sidebar::render_filter_bar(platform::Window& window, Cx& cx) {
    // Builds the strip with the text field, the chips for the tags being filtered by, and a button
    // that clears everything. The keys it captures are Escape, Down and Backspace, which here act
    // on the filter or the focus as well as on the text.
    platform::App& app = cx.app();
    const theme::ThemeColor& c = component::Theme::global(app).colors;
    float rem = window.rem_size();
    auto weak = cx.weak_entity();
    // The input is dereferenced without a test, so filter_input has to be set before the folder
    // pane is first drawn.
    auto field = component::Input(*filter_input).appearance(false).id("filter-input");
    if (!filter_tags.empty()) {
        auto chips = platform::div().flex_row().items(platform::Align::center).gap(px(4));
        for (std::size_t i = 0; i < filter_tags.size(); ++i) {
            // The chip is removed by name. The index serves only to give the close button its own
            // id; held in the handler, it could point at another tag after one had been removed.
            std::string tag = filter_tags[i];
            auto close = platform::div()
                             .id(platform::ElementId("rm-tag", i))
                             .rounded(4)
                             .cursor(platform::CursorStyle::pointing_hand)
                             .hover([bg = c.muted_background](platform::StyleRefinement& s) { s.background = platform::Background(bg); })
                             .on_click([weak, tag](const platform::ClickEvent&, platform::Window&, platform::App& a) {
                                 (void)with_sidebar(weak, a, [&](Sidebar& s, Cx& c2) { s.remove_filter_tag(tag, c2); });
                             })
                             .child(sidebar_icon("icons/close.svg", c.muted_foreground, 0.75f * rem));
            chips = std::move(chips).child(
                component::Tag::secondary()
                    .rounded(8)
                    .child(AnyElement(platform::div()
                                          .flex_row()
                                          .items(platform::Align::center)
                                          .gap(px(2))
                                          .whitespace_nowrap()
                                          .text_size(0.75f * rem)
                                          .child(AnyElement(tag))
                                          .child(AnyElement(std::move(close)))))
                    .into_element());
        }
        // The chips become the field's prefix, so they stand in front of the typed text inside the
        // same bar. With no tags the field has no prefix at all.
        field = std::move(field).prefix(AnyElement(std::move(chips)));
    }
    auto bar = platform::div()
                   .id("filter-bar")
                   .flex_row()
                   .items(platform::Align::center)
                   .w(platform::percent(100))
                   .min_h(px(40))
                   .bg(c.list_background)
                   .border_color(c.border)
                   .capture_action<input::Escape>([weak](const input::Escape&, platform::Window& w, platform::App& a) {
                       // Stays false if the sidebar is already gone, since the callback then does
                       // not set it. In that case Escape moves the focus, as it does when there
                       // was nothing to clear. So with a filter set, the first Escape clears and a
                       // later one leaves the field.
                       bool cleared = false;
                       (void)with_sidebar(weak, a, [&](Sidebar& s, Cx& c2) { cleared = s.filter_escape(c2); });
                       // Nothing left to clear: back to the editor, as from the rows.
                       if (!cleared)
                           a.defer([id = w.id()](platform::App& d) {
                               // The window is looked up again by its id, because the deferred
                               // call runs later, when the window may have been closed. A
                               // reference captured now could be dangling by then; a failed lookup
                               // just skips the dispatch.
                               if (platform::Window* win = d.window(id)) win->dispatch_action(quorvel::FocusEditor{});
                           });
                   })
                   .capture_action<input::MoveDown>([weak](const input::MoveDown&, platform::Window& w, platform::App& a) {
                       (void)with_sidebar(weak, a, [&](Sidebar& s, Cx& c2) { s.keys_from_filter(w, c2); });
                   })
                   .capture_action<input::Backspace>([weak](const input::Backspace&, platform::Window&, platform::App& a) {
                       // Backspace in an empty field changes no text; it still takes the chip.
                       (void)with_sidebar(weak, a, [&](Sidebar& s, Cx& c2) {
                           // The field is asked for its text directly. Reporting an empty text as
                           // a change is what lets the filter react, since the field itself has
                           // nothing to delete and would report nothing.
                           if (s.filter_field_text(a).empty()) s.filter_text_changed("", c2);
                       });
                       // Passed on in both cases, so that a field with text in it still deletes
                       // its own character. This handler only adds the case of the empty field.
                       a.propagate();
                   })
                   .child(AnyElement(platform::div().flex_grow(1).min_w(px(0)).child(std::move(field).into_element())));
    bar.style().padding_left = bar.style().padding_right = px(4);
    bar.style().padding_top = bar.style().padding_bottom = px(2);
    bar.style().border_bottom = 1;
    // Either part of the filter is enough to show the button, so it is there for tags without text
    // and for text without tags. It clears both kinds together, whereas a chip's own button
    // removes one tag.
    if (!filter_tags.empty() || !filter_text.empty()) {
        auto clear = platform::div()
                         .id("filter-clear-all")
                         .rounded(4)
                         .p(px(2))
                         .cursor(platform::CursorStyle::pointing_hand)
                         .hover([bg = c.muted_background](platform::StyleRefinement& s) { s.background = platform::Background(bg); })
                         .on_click([weak](const platform::ClickEvent&, platform::Window&, platform::App& a) {
                             (void)with_sidebar(weak, a, [](Sidebar& s, Cx& c2) { s.clear_filter(c2); });
                         })
                         .child(sidebar_icon("icons/close.svg", c.muted_foreground, 0.75f * rem));
        // Added after the growing field, which takes the spare width and so pushes the button to
        // the right end of the bar.
        bar = std::move(bar).child(AnyElement(std::move(clear)));
    }
    return AnyElement(std::move(bar));
}

// Builds the row above the list: the sort choice on the left, then a growing spacer, then the
// button for a new file and the menu with both kinds of new entry.
AnyElement Sidebar::render_sort_toolbar(platform::Window& window, Cx& cx) {
    platform::App& app = cx.app();
    const theme::ThemeColor& c = component::Theme::global(app).colors;
    float rem = window.rem_size();
    auto weak = cx.weak_entity();
    // The trigger shows the label of the current mode, so it changes when the sidebar is drawn
    // again after a choice. The content callback can run after this function has returned, so it
    // captures the weak handle, the text size and the hover colour by value.
    auto popover =
        component::Popover("sort-popover")
            .anchor(popup::Anchor::TopLeft)
            .trigger(text_button("sort-btn", std::nullopt, std::string(sort_mode_label(sort_mode)), c.muted_foreground, rem))
            .content([weak, rem, hover = c.list_hover_background](::popover::PopoverState&, platform::Window&,
                                                                   platform::Context<::popover::PopoverState>& pcx) {
                // A second weak handle, to the popover's own state. A click needs both: it first
                // sets the mode on the sidebar, then asks the popover to close.
                auto pop = pcx.weak_entity();
                auto row = [&](const char* id, SortMode mode) {
                    auto r = platform::div()
                                 .id(id)
                                 .rounded(4)
                                 .text_size(0.875f * rem)
                                 .cursor(platform::CursorStyle::pointing_hand)
                                 .hover([hover](platform::StyleRefinement& s) { s.background = platform::Background(hover); })
                                 .on_click([weak, pop, mode](const platform::ClickEvent&, platform::Window&, platform::App& a) {
                                     (void)with_sidebar(weak, a, [&](Sidebar& s, Cx& c2) { s.set_sort_mode(mode, c2); });
                                     (void)pop.update(a, [](::popover::PopoverState&, platform::Context<::popover::PopoverState>& c3) {
                                         // The popover closes through this event. Without it the
                                         // mode would change but the choices would stay open.
                                         c3.emit(base::DismissEvent{});
                                     });
                                 })
                                 .child(AnyElement(std::string(sort_mode_label(mode))));
                    r.style().padding_left = r.style().padding_right = px(8);
                    r.style().padding_top = r.style().padding_bottom = px(4);
                    return AnyElement(std::move(r));
                };
                auto col = platform::div().flex_col().min_w(px(160)).child(row("sort-alpha", SortMode::Alphabetical)).child(row("sort-date", SortMode::DateModified));
                // The negative margins let the rows reach 8 px beyond the content area on each
                // side. With the rows' own horizontal padding of 8 px the labels start back at the
                // content's edge (-8 + 8 = 0), while the hover background runs wider than the
                // text. The margin and the padding have to be changed together.
                col.style().margin_top = col.style().margin_bottom = col.style().margin_left = col.style().margin_right = px(-8);
                return AnyElement(std::move(col));
            });

    // The folder that new entries go into: the one the folder pane shows, or the notes folder if
    // none is set. It is captured by value, so a click uses the folder that was on show when the
    // toolbar was built.
    Path target = right_root.value_or(root_dir);
    auto new_file = on_new_file_in_dir, new_folder = on_new_folder_in_dir;
    auto plus = text_button("new-file-default", std::string("icons/plus.svg"), std::nullopt, c.muted_foreground, rem)
                    .on_click([new_file, target](const platform::ClickEvent&, platform::Window& w, platform::App& a) {
                        // With no callback set the button is still drawn, but a click does
                        // nothing.
                        if (new_file) (*new_file)(target, w, a);
                    });
    auto chevron = component::DropdownMenuPopover(
        "new-entry-chevron", popup::Anchor::TopRight,
        text_button("new-entry-chevron", std::string("icons/chevron-down.svg"), std::nullopt, c.muted_foreground, rem),
        [new_file, new_folder, target](component::PopupMenu menu, platform::Window&, component::PopupMenu::Context&) {
            // Makes one menu entry. Unlike the menu of a favourite folder, this one keeps both
            // entries when a callback is unset, so the test is made at the click and not while the
            // menu is built.
            auto item = [&](const char* label, const char* icon, Sidebar::SharedEntryCallback f) {
                return component::PopupMenuItem::Item(label)
                    .with_icon(component::Icon().source(component::IconSource::Path(icon)))
                    .on_click([f, target](const platform::ClickEvent&, platform::Window& w, platform::App& a) {
                        if (f) (*f)(target, w, a);
                    });
            };
            return std::move(menu)
                .item(item("New File", "icons/plus.svg", new_file))
                .item(item("New Folder", "icons/folder-plus.svg", new_folder));
        });
    auto bar = platform::div()
                   .id("sort-toolbar")
                   .flex_row()
                   .items(platform::Align::center)
                   .flex_shrink(0)
                   .border_color(c.border)
                   // A narrow pane cuts the sort label; the buttons keep their room.
                   .child(AnyElement(platform::div().min_w(px(0)).overflow_hidden().child(std::move(popover).into_element())))
                   .child(AnyElement(platform::div().flex_grow(1)))
                   .child(AnyElement(platform::div().flex_shrink(0).child(std::move(plus).into_element())))
                   .child(AnyElement(platform::div().flex_shrink(0).child(std::move(chevron).into_element())));
    bar.style().padding_top = bar.style().padding_bottom = px(4);
    bar.style().padding_left = bar.style().padding_right = px(8);
    bar.style().border_bottom = 1;
    return AnyElement(std::move(bar));
}

// The note for an empty list, given only when tags are filtered by and no row is left. A list
// emptied by typed text alone, or an empty folder, gets no note.
std::optional<std::string> Sidebar::empty_filter_text() const {
    if (filter_tags.empty() || !visible_entries.empty()) return std::nullopt;
    std::string joined;
    // The separator is put before each tag but the first, judged by whether anything has been
    // joined yet. The tags "work" and "home" give "No notes with tag work, home".
    for (const std::string& tag : filter_tags) joined += (joined.empty() ? "" : ", ") + tag;
    return "No notes with tag " + joined;
}

// Builds the folder pane: a header with the filter bar, the sort toolbar, and the list, which
// takes the remaining height. The list builds only the rows it is asked for, so the heights of all
// rows are worked out beforehand.
AnyElement Sidebar::render_right_pane(platform::Window& window, Cx& cx) {
    platform::App& app = cx.app();
    const theme::ThemeColor& c = component::Theme::global(app).colors;
    auto weak = cx.weak_entity();
    auto header = platform::div()
                      .id("right-pane-header")
                      .flex_col()
                      .justify(platform::Justify::end)
                      .h(px(40))
                      .flex_shrink(0)
                      .bg(c.title_bar_background)
                      .on_click([weak](const platform::ClickEvent& e, platform::Window& w, platform::App& a) {
                          // The same rule as in the left pane's header: exactly two clicks, and
                          // the callback is called after the sidebar's update has ended.
                          if (e.up.click_count != 2) return;
                          auto toggle_max = with_sidebar(weak, a, [](Sidebar& s, Cx&) { return s.toggle_maximize; });
                          if (toggle_max.ok() && *toggle_max) (*toggle_max)(w);
                      })
                      .child(render_filter_bar(window, cx));

    // One size for each visible entry, in the same order, so that an index means the same row here
    // and in the row builder below. The list uses the sizes to place rows it has not built. They
    // are shared because the list keeps them after this function returns.
    auto sizes = std::make_shared<std::vector<platform::Size>>();
    sizes->reserve(visible_entries.size());
    bool sliding = false;
    for (std::size_t i = 0; i < visible_entries.size(); ++i) {
        // A sliding row takes only the part of its slot that shows.
        auto slide = slide_now(i, app);
        // A row that slides uses its momentary height, so the rows below move along with it: a
        // slide height of 10 px makes the slot 10 px, whatever row_height would give. A slide that
        // is no longer running may still supply the height, but does not count towards another
        // frame.
        sizes->push_back({fit_.right, slide ? slide->height : row_height(visible_entries[i])});
        sliding = sliding || (slide && slide->running);
    }
    // One request serves all the sliding rows. The next frame measures them again and asks for
    // another, until none is running and the redrawing stops by itself.
    if (sliding) window.request_animation_frame();
    auto list = virtual_list::virtual_list(
                    cx.entity(), "right-pane-list", virtual_list::Axis::Vertical, sizes,
                    [](Sidebar& s, virtual_list::IndexRange range, platform::Window& w, Cx& c2) {
                        std::vector<AnyElement> rows;
                        // The upper bound is tested against the entries as they are now, because
                        // the list may have become shorter since the range was worked out. For a
                        // range of 10 to 20 with 15 entries, rows 10 to 14 are built. The sidebar
                        // comes in as a parameter, so the callback need not capture it.
                        for (std::size_t i = range.start; i < range.end && i < s.visible_entries.size(); ++i)
                            rows.push_back(s.render_row(s.visible_entries[i], i, w, c2));
                        return rows;
                    })
                    .track_scroll(list_state)
                    .style([](platform::StyleRefinement& s) {
                        s.width = platform::percent(100);
                        s.height = platform::percent(100);
                    });
    // Made from the same list_state that the list tracks, so dragging the scrollbar moves the list
    // and scrolling the list moves the bar. A separate state would let the two drift apart.
    auto handle = std::make_shared<virtual_list::VirtualListScrollHandle>(list_state);
    auto area = platform::div()
                    .id("right-pane-list-area")
                    .flex_grow(1)
                    .min_h(px(0))
                    .w(platform::percent(100))
                    .overflow_hidden()
                    .child(AnyElement(std::move(list)))
                    .child(AnyElement(scrollbar::Scrollbar(handle).id("right-pane-scrollbar").vertical()));
    // Makes the area the reference for the absolutely placed note below. Without it the note's
    // zero offsets could be measured from an element further out, and it would not sit at the top
    // of the list.
    area.style().position = platform::Position::relative;
    // The note lies over the list and does not replace it. The list has no rows in that case, and
    // keeping it in place leaves the structure of the pane the same with and without a note.
    if (auto empty = empty_filter_text()) {
        auto note = platform::div()
                        .id("right-pane-empty")
                        .text_size(0.8125f * window.rem_size())
                        .text_color(c.muted_foreground)
                        .child(AnyElement(std::move(*empty)));
        note.style().padding_left = note.style().padding_right = px(12);
        note.style().padding_top = px(12);
        note.style().position = platform::Position::absolute;
        note.style().top = px(0);
        note.style().left = px(0);
        area = std::move(area).child(AnyElement(std::move(note)));
    }

    // Uses the same fitted width as the row sizes above, so the rows fill the pane exactly. The
    // header and the toolbar keep their heights and the list area gets the rest.
    auto pane = platform::div()
                    .id("right-pane")
                    .flex_col()
                    .w(px(fit_.right))
                    .h(platform::percent(100))
                    .flex_shrink(0)
                    .overflow_hidden()
                    .bg(c.list_background)
                    .child(AnyElement(std::move(header)))
                    .child(render_sort_toolbar(window, cx))
                    .child(AnyElement(std::move(area)));
    return AnyElement(std::move(pane));
}

}  // namespace quorvel
