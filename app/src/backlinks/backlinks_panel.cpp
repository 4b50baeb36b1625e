/*
 * Keeps two lists for the active file, the entries that link to it and those it links to, and
 * draws them as foldable sections below a fixed header. A new graph or another active file goes
 * through recompute_backlinks, and the redraw asked for afterwards shows the stored lists, so
 * drawing does not query the graph. Clicks and key actions come back through weak handles and
 * change the folding flags or the selected row. To open a file, the callback is first copied out
 * of the panel and called after the update has ended.
 */
#include "backlinks/backlinks_panel.hpp"

#include "base/actions.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

#include "component/scroll/scrollable.hpp"
#include "component/theme/theme.hpp"
#include "platform/div.hpp"
#include "platform/fs.hpp"
#include "platform/unicode.hpp"
#include "platform/window.hpp"
#include "sidebar/ellipsis_text.hpp"
#include "sidebar/sidebar_icon.hpp"

namespace quorvel {

using platform::AnyElement;
using platform::px;

namespace {

// The part of `path` below `dir`, compared component by component so that
// "/notes2/a.org" does not count as lying in "/notes".
std::optional<Path> path_inside(const Path& path, const Path& dir) {
    // For "/notes/work/a.org" and "/notes/" the components "/" and "notes" match, the empty last
    // one is skipped, and "work/a.org" is left over.
    auto p = path.begin();
    for (auto d = dir.begin(); d != dir.end(); ++d) {
        if (d->empty()) continue;  // the trailing slash of "notes/"
        // Either the path ended before the folder did, or a component differs; in both cases the
        // path is not below the folder.
        if (p == path.end() || *p != *d) return std::nullopt;
        ++p;
    }
    Path rest;
    for (; p != path.end(); ++p) rest /= *p;
    // The path is the folder itself, so there is nothing below it to name.
    if (rest.empty()) return std::nullopt;
    return rest;
}

}  // namespace

std::string backlink_entry_title(const graph::BacklinkEntry& entry) {
    if (!entry.title.empty()) return entry.title;
    std::string stem = Path(entry.path).stem().string();
    if (!stem.empty() && platform::unicode::is_valid_utf8(stem)) return stem;
    return "Untitled";
}

// With the folder "/notes", "/notes/work/a.org" gives "work/a.org", while "/tmp/b.org" gives just
// "b.org". The comparison looks only at the spelling of the paths, so both must be in the same
// form. Outside the folder, a name that is not valid UTF-8 gives an empty subtitle.
std::string backlink_entry_subtitle(const graph::BacklinkEntry& entry, const std::optional<Path>& notes_dir) {
    Path path(entry.path);
    if (notes_dir)
        if (auto inside = path_inside(path, *notes_dir)) return platform::fs::lossy(*inside);
    std::string name = path.filename().string();
    return platform::unicode::is_valid_utf8(name) ? name : std::string();
}

// Without the focus handle set here, take_keys would refuse the keyboard and render would track no
// focus.
BacklinksPanel BacklinksPanel::make(platform::Window& window, Cx&) {
    BacklinksPanel p;
    p.focus_handle_ = window.focus_handle();
    return p;
}

// Recomputes on each call, without comparing against the graph held before. The folder goes
// through the same canonical_or_self as the active file, which keeps the two paths comparable.
void BacklinksPanel::set_graph(const NotesGraph& graph, Cx& cx) {
    graph_ = graph.data;
    notes_dir_ = platform::fs::canonical_or_self(graph.folder);
    recompute_backlinks();
    cx.notify();
}

// The comparison comes after the path is brought to its canonical form, so a second spelling of
// the same file does not cause new lists and a redraw. Skipping is fine because set_graph
// recomputes by itself when the links change.
void BacklinksPanel::set_active_file(const Path& path, Cx& cx) {
    Path file = platform::fs::canonical_or_self(path);
    if (active_file_ && *active_file_ == file) return;
    active_file_ = std::move(file);
    recompute_backlinks();
    cx.notify();
}

// The one place that fills the two lists. The graph and the active file may arrive in either
// order; until both are there the lists are empty. The counter also goes up for those empty runs.
// The selected row is not touched, so code that uses its index has to check the range.
void BacklinksPanel::recompute_backlinks() {
    ++recomputations_;
    if (!graph_ || !active_file_) {
        backlinks_.clear();
        outgoing_.clear();
        return;
    }
    backlinks_ = graph_->backlinks_for_file(*active_file_);
    outgoing_ = graph_->outgoing_links_for_file(*active_file_);
}

// Draws one entry as two lines, title above subtitle, in a clickable row. The caller decides
// whether it is selected, as the entry itself does not know its position.
AnyElement BacklinksPanel::render_entry(const graph::BacklinkEntry& entry, bool selected, platform::Window& window, Cx& cx) {
    const theme::ThemeColor& c = component::Theme::global(cx.app()).colors;
    float rem = window.rem_size();
    // The zero minimum width lets the title become narrower than its text, so a long one is cut
    // within the row instead of widening it.
    auto title = platform::div()
                     .flex_grow(1)
                     .min_w(px(0))
                     .overflow_hidden()
                     .whitespace_nowrap()
                     .text_size(0.875f * rem)
                     .text_color(c.foreground)
                     .style([](platform::StyleRefinement& s) { s.text.font_weight = platform::FontWeight{platform::FontWeight::medium}; })
                     .child(ellipsis_text(backlink_entry_title(entry)));
    auto first = platform::div()
                     .flex_row()
                     .items(platform::Align::center)
                     .gap(px(0.375f * rem))
                     .child(sidebar_icon("icons/file.svg", c.accent_foreground, 0.875f * rem))
                     .child(AnyElement(std::move(title)));
    auto second = platform::div()
                      .overflow_hidden()
                      .whitespace_nowrap()
                      .text_size(0.75f * rem)
                      .text_color(c.muted_foreground)
                      .child(ellipsis_text(backlink_entry_subtitle(entry, notes_dir_)));
    // Lines the subtitle up with the title: at a rem of 16 pixels the icon takes 14 and the gap 6,
    // together 20.
    second.style().padding_left = px(20);
    // The entry is a reference into a list that the next recomputation replaces, while the click
    // handler lives on; it therefore captures its own copy of the path.
    std::string path = entry.path;
    auto weak = cx.weak_entity();
    auto row = platform::div()
                   .id(platform::ElementId("bl-" + path))
                   .w(platform::percent(100))
                   .flex_col()
                   .gap(px(0.125f * rem))
                   .rounded(4)
                   .cursor(platform::CursorStyle::pointing_hand)
                   .hover([bg = c.list_hover_background](platform::StyleRefinement& s) { s.background = platform::Background(bg); })
                   .on_click([weak, path](const platform::ClickEvent&, platform::Window& w, platform::App& a) {
                       // Stays empty if the panel no longer exists, in which case the click does
                       // nothing.
                       FileCallback open;
                       (void)weak.update(a, [&](BacklinksPanel& p, Cx&) { open = p.on_file_open_; });
                       // Outside the panel's update: opening switches the editor's document.
                       if (open) open(Path(path), w, a);
                   })
                   .child(AnyElement(std::move(first)))
                   .child(AnyElement(std::move(second)));
    row.style().padding_top = row.style().padding_bottom = px(0.5f * rem);
    row.style().padding_left = row.style().padding_right = px(0.75f * rem);
    if (selected) row = std::move(row).bg(c.list_active_background);
    return AnyElement(std::move(row));
}

// The backlinks_section flag decides which folding flag the header flips and which half of the
// rows the entries belong to, so it has to fit the list passed in. The header shows the number of
// entries even while the section is folded.
AnyElement BacklinksPanel::render_section(const char* id, const char* label, const std::vector<graph::BacklinkEntry>& entries,
                                          bool expanded, bool backlinks_section, platform::Window& window, Cx& cx) {
    const theme::ThemeColor& c = component::Theme::global(cx.app()).colors;
    float rem = window.rem_size();
    auto weak = cx.weak_entity();
    auto header = platform::div()
                      .id(id)
                      .flex_row()
                      .items(platform::Align::center)
                      .gap(px(0.25f * rem))
                      .cursor(platform::CursorStyle::pointing_hand)
                      .hover([bg = c.list_hover_background](platform::StyleRefinement& s) { s.background = platform::Background(bg); })
                      .on_mouse_down(platform::MouseButton::left,
                                     [weak, backlinks_section](const platform::MouseDownEvent&, platform::Window&, platform::App& a) {
                                         (void)weak.update(a, [&](BacklinksPanel& p, Cx& c2) {
                                             // Only the folding changes; the selected row is kept,
                                             // so folding and unfolding without moving the
                                             // selection brings the highlight back.
                                             bool& flag = backlinks_section ? p.backlinks_expanded : p.outgoing_expanded;
                                             flag = !flag;
                                             c2.notify();
                                         });
                                     })
                      .child(sidebar_icon(expanded ? "icons/chevron-down.svg" : "icons/chevron-right.svg", c.muted_foreground,
                                          0.75f * rem))
                      .child(AnyElement(platform::div()
                                            .text_size(0.75f * rem)
                                            .text_color(c.muted_foreground)
                                            .whitespace_nowrap()
                                            .style([](platform::StyleRefinement& s) {
                                                s.text.font_weight = platform::FontWeight{platform::FontWeight::semibold};
                                            })
                                            .child(AnyElement(std::string(label) + " (" + std::to_string(entries.size()) + ")"))));
    header.style().padding_top = header.style().padding_bottom = px(2);
    header.style().padding_right = px(0.5f * rem);
    header.style().padding_left = px(12);
    auto section = platform::div().flex_col().child(AnyElement(std::move(header)));
    // The pair built here must number the rows as shown_rows does, or the highlight would sit on
    // another entry than the one Enter opens. While there is no selection the comparison is false
    // for each row.
    if (expanded)
        for (std::size_t i = 0; i < entries.size(); ++i)
            section = std::move(section).child(
                render_entry(entries[i], key_row_ == KeyRow{backlinks_section, i}, window, cx));
    return AnyElement(std::move(section));
}

AnyElement BacklinksPanel::render(platform::Window& window, Cx& cx) {
    const theme::ThemeColor& c = component::Theme::global(cx.app()).colors;
    float rem = window.rem_size();
    auto title = platform::div()
                     .flex_row()
                     .items(platform::Align::center)
                     .gap(px(0.375f * rem))
                     .child(sidebar_icon("icons/external-link.svg", c.muted_foreground, 0.875f * rem))
                     .child(AnyElement(platform::div()
                                           .text_size(0.875f * rem)
                                           .text_color(c.foreground)
                                           .whitespace_nowrap()
                                           .style([](platform::StyleRefinement& s) {
                                               s.text.font_weight = platform::FontWeight{platform::FontWeight::semibold};
                                           })
                                           .child(AnyElement(std::string("Linked Files")))));
    // Counts folded entries too, and a file present in both lists counts twice: three backlinks
    // and two outgoing links show "(5)".
    std::size_t total = backlinks_.size() + outgoing_.size();
    auto header = platform::div()
                      .id("backlinks-panel-header")
                      .flex_row()
                      .items(platform::Align::center)
                      .justify(platform::Justify::space_between)
                      .border_color(c.border)
                      .child(AnyElement(std::move(title)))
                      .child(AnyElement(platform::div()
                                            .id("backlinks-total")
                                            .text_size(0.75f * rem)
                                            .text_color(c.muted_foreground)
                                            .child(AnyElement("(" + std::to_string(total) + ")"))));
    header.style().border_bottom = 1;
    header.style().padding_top = header.style().padding_bottom = px(0.5f * rem);
    header.style().padding_left = header.style().padding_right = px(0.75f * rem);

    auto body = platform::div().flex_col().w(platform::percent(100)).flex_grow(1);
    body.style().padding_top = body.style().padding_bottom = px(0.25f * rem);
    // Also the case before a graph and an active file have both been set, since
    // recompute_backlinks leaves both lists empty then.
    if (total == 0) {
        body = std::move(body).child(AnyElement(
            platform::div()
                .id("backlinks-empty")
                .flex_col()
                .flex_grow(1)
                .size_full()
                .items(platform::Align::center)
                .justify(platform::Justify::center)
                .gap(px(0.5f * rem))
                .child(sidebar_icon("icons/inbox.svg", c.muted_foreground.opacity(0.5f), 2 * rem))
                .child(AnyElement(platform::div()
                                      .text_size(0.75f * rem)
                                      .text_color(c.muted_foreground)
                                      .child(AnyElement(std::string("No linked files found")))))));
    } else {
        // A section without entries is left out, header included, so no "(0)" appears while the
        // other list has entries. Backlinks come first, in step with shown_rows, so that Up and
        // Down follow the order on the screen.
        if (!backlinks_.empty())
            body = std::move(body).child(render_section("backlinks-header", "Backlinks", backlinks_, backlinks_expanded, true, window, cx));
        if (!outgoing_.empty())
            body = std::move(body).child(
                render_section("outgoing-header", "Outgoing Links", outgoing_, outgoing_expanded, false, window, cx));
    }
    // The handlers below live in the element tree and hold the panel weakly, so they do not keep
    // it alive; on a panel that is gone their updates do nothing.
    auto weak = cx.weak_entity();
    auto root = platform::div()
                    .id("backlinks-panel")
                    .key_context("Backlinks")
                    .on_action<ui::SelectUp>([weak](const ui::SelectUp&, platform::Window&, platform::App& a) {
                        (void)weak.update(a, [](BacklinksPanel& p, Cx& c2) { p.select_next(-1, c2); });
                    })
                    .on_action<ui::SelectDown>([weak](const ui::SelectDown&, platform::Window&, platform::App& a) {
                        (void)weak.update(a, [](BacklinksPanel& p, Cx& c2) { p.select_next(+1, c2); });
                    })
                    .on_action<ui::Confirm>([weak](const ui::Confirm&, platform::Window& w, platform::App& a) {
                        // Callback and path are fetched in one update, so they belong to the same
                        // state of the panel. Without a selected row, or with one past the end of
                        // its list, the path stays empty and Enter opens nothing.
                        FileCallback open;
                        std::optional<std::string> path;
                        (void)weak.update(a, [&](BacklinksPanel& p, Cx&) {
                            open = p.on_file_open_;
                            path = p.selected_path();
                        });
                        // Outside the panel's update: opening switches the editor's document.
                        if (open && path) open(Path(*path), w, a);
                    })
                    .size_full()
                    .flex_col()
                    .bg(c.background)
                    .border_color(c.border)
                    .child(AnyElement(std::move(header)))
                    .child(component::Scrollable::make(std::move(body), component::ScrollAxis::Vertical).into_element());
    root.style().border_left = 1;
    // Ties the handle to this element; has_keys asks the same handle whether the focus lies inside
    // the panel, and take_keys moves the focus to it.
    if (focus_handle_) root = std::move(root).track_focus(*focus_handle_);
    return AnyElement(std::move(root));
}

}  // namespace quorvel
