/*
 * Shows completion items next to the cursor, with documentation for the selected one, and inserts
 * the item taken. The editor pushes items, query and cursor through sync; between frames the user
 * may type on, so a confirming key is checked against the text as it stands then, not against the
 * rows on screen. The start of the replaced word is fixed when the menu opens and cleared when it
 * closes, while the end follows the cursor. Insertions and dismissals reach the editor in spawned
 * tasks through a weak handle.
 */
#include "component/input/popovers/completion_menu.hpp"

#include <algorithm>
#include <cctype>

#include "component/input/overlay.hpp"
#include "component/label.hpp"
#include "component/theme/theme.hpp"
#include "menu_support.hpp"
#include "platform/text.hpp"
#include "platform/unicode.hpp"

namespace component {

using platform::App;
using platform::Window;

// ---------------------------------------------------------------- rows

std::size_t CompletionMenuItem::highlight_length(const lsp::CompletionItem& item, std::string_view query) {
    // The filter text's length wins over the query's. The result is cut to the label's size and
    // then back to a character boundary, so a highlight never splits a UTF-8 character: a count of
    // 5 on the label "pr" gives 2, and a count of 1 on "é", two bytes long, gives 0.
    std::size_t n = item.filter_text ? item.filter_text->size() : query.size();
    n = std::min(n, item.label.size());
    return platform::unicode::floor_char_boundary(item.label, n);
}

platform::AnyElement CompletionMenuItem::render(Window& window, App& app) && {
    const Theme& theme = Theme::global(app);
    const lsp::CompletionItem& it = *item;
    std::optional<platform::StrikethroughStyle> strike;
    if (it.deprecated) strike = platform::StrikethroughStyle{1, std::nullopt};

    std::vector<platform::TextHighlight> highlights;
    const std::size_t n = highlight_length(it, *query);
    if (n > 0) {
        platform::TextHighlight h{0, n, {}};
        h.style.color = theme.colors.base_blue;
        highlights.push_back(std::move(h));
    }
    // This second highlight spans the whole label and overlaps the coloured prefix, so a
    // deprecated item shows both.
    if (strike) {
        platform::TextHighlight h{0, it.label.size(), {}};
        h.style.strikethrough = strike;
        highlights.push_back(std::move(h));
    }
    platform::Div row = menu_support::menu_row(ix, selected, window, app)
                            .child(platform::AnyElement(
                                platform::text(it.label).highlights(std::move(highlights)).reuse(label_layout)));
    if (it.detail) {
        platform::StyleRefinement muted;
        muted.text.color = theme.colors.muted_foreground;
        if (strike) muted.text.strikethrough = strike;
        row = std::move(row).child(Label(*it.detail).style(std::move(muted)).reuse(detail_layout).into_element());
    }
    for (auto& c : children) row = std::move(row).child(std::move(c));
    return platform::AnyElement(std::move(row));
}

// ---------------------------------------------------------------- delegate

std::optional<CompletionMenuItem> ContextMenuDelegate::row(std::size_t ix) const {
    if (ix >= items_.size()) return std::nullopt;
    // The row starts out unselected and without layout caches; render_item fills those in.
    return CompletionMenuItem{items_[ix], ix, query_, false, {}, {}, {}};
}

void ContextMenuDelegate::set_items(std::vector<lsp::CompletionItem> items) {
    SharedItemsDelegate::set_items(std::move(items));
    // Cached layouts are keyed by row number alone, so they must go when the items change, or a
    // new item would be handed the old row's cache.
    layouts_.clear();
}

std::optional<platform::AnyElement> ContextMenuDelegate::render_item(base::IndexPath ix, bool selected, Window&,
                                                                     App&) {
    auto r = row(ix.row);
    if (!r) return std::nullopt;
    r->selected = selected;
    // Scrolling through a long list would keep every row it passed.
    constexpr std::size_t kept_rows = 256;
    // Only a row not yet cached triggers the clearing: with rows 0 to 255 held, drawing row 256
    // empties the map and starts again with that one, while drawing row 10 keeps everything.
    if (layouts_.size() >= kept_rows && !layouts_.count(ix.row)) layouts_.clear();
    // The lookup inserts an empty entry for a new row. Label and detail caches are made together,
    // so testing one is enough.
    RowLayouts& kept = layouts_[ix.row];
    if (!kept.label) {
        kept.label = std::make_shared<platform::TextLayoutCache>();
        kept.detail = std::make_shared<platform::TextLayoutCache>();
    }
    r->label_layout = kept.label;
    r->detail_layout = kept.detail;
    return std::move(*r).into_element();
}

// ---------------------------------------------------------------- menu

platform::Entity<CompletionMenu> CompletionMenu::create(const platform::Entity<EditorState>& editor, Window& window,
                                                        App& app) {
    return app.new_entity<CompletionMenu>([&](Cx& cx) {
        CompletionMenu m;
        m.editor_ = editor.downgrade();
        auto weak = cx.weak_entity();
        m.list_ = app.new_entity<ListState>([&](ListState::Cx& lcx) {
            return ListState::make(std::make_unique<ContextMenuDelegate>(weak), window, lcx);
        });
        m.subscriptions_.push_back(cx.template subscribe<ListEvent>(
            m.list_, [](CompletionMenu& self, const ListEvent& e, Cx& mcx) {
                // Confirming from within the list closes the menu, and any list event triggers a
                // redraw so the documentation follows the selection.
                if (e.kind == ListEvent::Kind::Confirm) self.hide(mcx);
                mcx.notify();
            }));
        return m;
    });
}

const ContextMenuDelegate& CompletionMenu::delegate(const App& app) const {
    // Valid only because create gives the list a ContextMenuDelegate.
    return static_cast<const ContextMenuDelegate&>(list_.read(app).delegate());
}

void CompletionMenu::update_query(std::size_t start, std::string query) {
    // The first start is kept until the menu closes. If it opened at 10 and a later sync brings
    // 12, the start stays 10, so the whole word is replaced; the query is renewed each time.
    if (!start_) start_ = start;
    query_ = std::make_shared<const std::string>(std::move(query));
}

std::size_t CompletionMenu::row_to_measure(const std::vector<lsp::CompletionItem>& items) {
    std::size_t measured = 0, longest = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Byte length of label plus detail serves as a cheap estimate of width, so the list lays
        // out one row instead of all. Ties go to the later row: lengths 5, 8, 8 give row 2. An
        // empty list gives 0.
        std::size_t len = items[i].label.size() + (items[i].detail ? items[i].detail->size() : 0);
        if (len >= longest) {
            longest = len;
            measured = i;
        }
    }
    return measured;
}

void CompletionMenu::show(std::vector<lsp::CompletionItem> items, Window& window, Cx& cx) {
    // Has to be computed before the items are moved into the delegate below.
    const std::size_t measured = row_to_measure(items);
    measured_row_ = measured;
    auto query = query_;
    list_.update(cx.app(), [&](ListState& l, ListState::Cx& lcx) {
        auto& d = static_cast<ContextMenuDelegate&>(l.delegate());
        // Query and items are replaced before the selection returns to row 0, so the selected row
        // belongs to the new list.
        d.set_query(query);
        d.set_items(std::move(items));
        d.select(0);
        l.set_selected_index(base::IndexPath{}, window, lcx);
        l.scroll_to_selected_item(lcx);
        l.set_item_to_measure_index(base::IndexPath{0, measured, 0}, lcx);
    });
}

namespace {

void close_menu(std::optional<std::size_t>& start, bool& open, const platform::WeakEntity<EditorState>& editor,
                App& app) {
    open = false;
    // Clearing the start lets the next opening set its own; a leftover one would stretch the next
    // replacement back to the old word.
    start.reset();
    app.spawn([editor](App& a) {
           (void)editor.update(a, [](EditorState& s, EditorState::Cx& ecx) { input::dismiss_completion_overlay(s, ecx); });
       })
        .detach();
}

}  // namespace

void CompletionMenu::hide(Cx& cx) {
    close_menu(start_, open_, editor_, cx.app());
    cx.notify();
}

void CompletionMenu::select_item(const lsp::CompletionItem& item, Window&, Cx& cx) {
    // Both ends are copied before hide clears start_. If the menu opened at 10 and the cursor is
    // now at 13, the editor gets 10 and 13; with no start the two are equal and the range is
    // empty.
    const std::size_t start = start_.value_or(cursor_), end = cursor_;
    cx.app()
        .spawn([editor = editor_, item, start, end](App& a) {
            (void)editor.update(a, [&](EditorState& s, EditorState::Cx& ecx) {
                input::insert_completion(s, ecx, item, start, end);
            });
        })
        .detach();
    hide(cx);
}

namespace {

const std::string& filter_of(const lsp::CompletionItem& item) { return item.filter_text ? *item.filter_text : item.label; }

// The word the item would replace, as typed by now: from the start of its
// edit, else the last word before the cursor.
std::string_view typed_word(const lsp::CompletionItem& item, std::string_view line_before) {
    if (item.text_edit) {
        // The edit is either a plain TextEdit or one with separate insert and replace ranges; for
        // the latter the start of the replace range counts.
        const lsp::Position start = std::visit(
            [](const auto& edit) {
                if constexpr (std::is_same_v<std::decay_t<decltype(edit)>, lsp::TextEdit>) return edit.range.start;
                else return edit.replace.start;
            },
            *item.text_edit);
        const std::size_t from = platform::unicode::offset_of_char(line_before, start.character);
        // The clamp matters because substr throws when the offset lies past the end. With "foo.ba"
        // before the cursor and an edit starting at character 4, the word is "ba".
        return line_before.substr(std::min(from, line_before.size()));
    }
    // Without an edit only blanks and tabs end a word, so "x = foo.ba" gives "foo.ba", and a line
    // ending in a blank gives an empty word.
    const std::size_t blank = line_before.find_last_of(" \t");
    return blank == std::string_view::npos ? line_before : line_before.substr(blank + 1);
}

// A prefix test that ignores ASCII letter case. An empty typed word fits every item.
bool fits(const lsp::CompletionItem& item, std::string_view line_before) {
    return platform::unicode::ascii_upper(filter_of(item))
        .starts_with(platform::unicode::ascii_upper(typed_word(item, line_before)));
}

// Whether the typed word already reads as the item's label, letter case
// aside: taking the item would change nothing the user meant.
bool already_typed(const lsp::CompletionItem& item, std::string_view line_before) {
    const std::string_view word = typed_word(item, line_before);
    // Equal length plus a matching prefix means equality apart from ASCII case. The comparison
    // uses the filter text when there is one, and an empty word is never a full match.
    return !word.empty() && word.size() == filter_of(item).size() && fits(item, line_before);
}

}  // namespace

bool CompletionMenu::handle_action(const platform::Action& action, const input::MenuKeyContext& editor,
                                   Window& window, Cx& cx) {
    // A closed menu takes no keys. Below, a cursor that has moved before the start is ignored,
    // since it would put the end of the replaced range ahead of its beginning; without a start the
    // test always passes.
    if (!open_) return false;
    // Keys typed since the last frame moved the cursor: an item taken now
    // replaces the word up to where the cursor is, not where it was.
    if (editor.cursor >= start_.value_or(editor.cursor)) cursor_ = editor.cursor;
    if (menu_support::menu_key(action) == menu_support::MenuKey::Confirm) {
        // The rows are of the last frame's word. Keys typed since narrow it:
        // the first row still fitting it is taken; with none, or after a word
        // typed in full, Return is the editor's (a line break).
        const ContextMenuDelegate& d = delegate(cx.app());
        std::shared_ptr<const lsp::CompletionItem> item = d.selected();
        // Suppose "print" is selected and the user has since typed "pro": it no longer fits, and
        // the first row such as "property" is taken instead. A selected row that still fits is
        // kept, even if it isn't the first.
        if (item && !fits(*item, editor.line_before)) {
            item.reset();
            for (const auto& row : d.items())
                if (fits(*row, editor.line_before)) {
                    item = row;
                    break;
                }
        }
        // The menu closes even though the key is passed on, so the line break does not leave it
        // hanging open.
        if (!item || already_typed(*item, editor.line_before)) {
            hide(cx);
            return false;
        }
        // The item's edit ends where the cursor was when it was asked for; the
        // keys typed since are part of the word it replaces.
        lsp::CompletionItem taken = *item;
        // `taken` is a copy, so widening its range leaves the shared item in the list untouched.
        // The inner lambda returns a reference for that reason: a returned copy would lose the
        // change.
        if (taken.text_edit)
            std::visit(
                [&](auto& edit) {
                    lsp::Range& range = [&]() -> lsp::Range& {
                        if constexpr (std::is_same_v<std::decay_t<decltype(edit)>, lsp::TextEdit>) return edit.range;
                        else return edit.replace;
                    }();
                    // The range only ever grows, and only on the cursor's line: an edit ending at
                    // character 5 with the cursor at 7 now ends at 7, while one reaching past the
                    // cursor keeps its end.
                    if (range.end.line == editor.position.line && range.end.character < editor.position.character)
                        range.end = editor.position;
                },
                *taken.text_edit);
        select_item(taken, window, cx);
        return true;
    }
    // Keys other than confirm act on the list as last drawn and need no check against the typed
    // text.
    return menu_support::handle_menu_key(action, list_, window, cx.app(), [&] {
        if (auto item = delegate(cx.app()).selected()) select_item(*item, window, cx);
    }, [&] { hide(cx); });
}

void CompletionMenu::sync(bool open, std::vector<lsp::CompletionItem> items, std::optional<std::size_t> start,
                          std::string query, std::size_t cursor, Window& window, Cx& cx) {
    if (!open) {
        hide(cx);
        return;
    }
    // The query has to be stored before show, which passes it on to the delegate. With no start
    // given, the cursor becomes the start of a still empty word.
    update_query(start.value_or(cursor), std::move(query));
    cursor_ = cursor;
    open_ = true;
    show(std::move(items), window, cx);
    cx.notify();
}

platform::AnyElement CompletionMenu::render(Window& window, Cx& cx) {
    App& app = cx.app();
    // Nothing is drawn while the menu is closed, empty, without its editor, or without a known
    // origin; only the empty case also closes it.
    if (!open_) return platform::AnyElement(platform::div());
    const ContextMenuDelegate& d = delegate(app);
    if (d.items().empty()) {
        // The editor closes too, so its keys stop coming here.
        close_menu(start_, open_, editor_, app);
        return platform::AnyElement(platform::div());
    }
    auto editor = editor_.upgrade();
    if (!editor) return platform::AnyElement(platform::div());
    const EditorState& s = editor->read(app);
    auto origin = menu_support::menu_origin(s);
    if (!origin) return platform::AnyElement(platform::div());

    const float width = s.extras.lsp.completion_menu_width;
    const float window_width = window.viewport_size().width;
    const float cursor_x = origin->x + 4;
    // Tests whether menu and documentation fit side by side. With a width of 320 and an origin at
    // 400, 404 + 640 + 4 = 1048 exceeds a window of 1000, so the documentation goes below.
    const bool below = cursor_x + 2 * width + 4 > window_width;

    std::optional<std::string> doc;
    // The bound check covers a selection index that lies past the current items.
    if (d.selected_ix() < d.items().size()) doc = d.items()[d.selected_ix()]->documentation;
    // Below the list only the first line of the documentation is kept; a text without a line break
    // is kept whole, because find then returns npos.
    if (doc && below) doc = doc->substr(0, doc->find('\n'));

    auto weak = cx.weak_entity();
    platform::Div outer = platform::div().gap(platform::px(4)).items(platform::Align::start);
    outer = below ? std::move(outer).flex_col() : std::move(outer).flex_row();
    // Sits on the outer box, so a click on the documentation counts as inside and does not close
    // the menu.
    outer = std::move(outer).block_mouse().on_mouse_down_out([weak](const platform::MouseDownEvent&, Window&, App& a) {
        (void)weak.update(a, [](CompletionMenu& m, Cx& mcx) { m.hide(mcx); });
    });
    ListOptions options;
    options.max_height = platform::px(240);
    // As wide as the editor asks, narrowed to the room the window leaves.
    const float max_width = std::max(120.0f, std::min(window_width - origin->x, width));
    // With a wanted width of 320 in a window of 1000, an origin at 800 leaves 200; at 950 only 50
    // would be left, and the floor of 120 applies.
    platform::Div panel = editor_popover("completion-menu", app).w(platform::px(max_width));
    outer = std::move(outer).child(platform::AnyElement(
        std::move(panel)
            .min_w(platform::px(120))
            .max_w(platform::px(max_width))
            .child(List(list_).options(std::move(options)).into_element())));
    // Missing and empty documentation both leave the list on its own. The panel takes the editor's
    // configured width, not the narrowed one of the list.
    if (doc && !doc->empty()) {
        outer = std::move(outer).child(platform::AnyElement(
            editor_popover("completion-doc", app)
                .w(platform::px(width))
                .style([](platform::StyleRefinement& st) {
                    st.padding_left = st.padding_right = platform::rems(0.5f);
                })
                .child(render_markdown("doc", *doc, window, app))));
    }
    // List and documentation are placed as one box, so they share the origin and move together.
    return menu_support::place_at(*origin, platform::AnyElement(std::move(outer)));
}

}  // namespace component
