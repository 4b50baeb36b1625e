/*
 * Holds the parsed document of a text view along with its scroll position and selection, and
 * builds the elements that show it. A new text gets a generation number; short texts are parsed at
 * once, longer ones by a worker whose result comes back through a channel to apply_update. Both
 * ways end in show, which swaps the content and lists its blocks for rendering. Selection lives
 * partly in flags here, partly as marks on the blocks and partly in the adapter's participant, and
 * clear_local_selection has to bring these into line when the content changes.
 */
#include "base/text/text_view_state.hpp"

#include "base/input/actions.hpp"
#include "base/key_table.hpp"
#include "base/text/copy.hpp"
#include "base/text/render.hpp"
#include "base/text/selection/text_selection.hpp"
#include "platform/div.hpp"

#include <algorithm>

namespace base {

using platform::AnyElement;
using platform::Bounds;
using platform::Point;

// The items are plain pointers to nodes, so the document's blocks and segments are held beside
// them. Whoever keeps the ListedBlocks, as the renderer does, keeps what its items point to.
std::shared_ptr<const ListedBlocks> ListedBlocks::of(const ParsedDocument& document) {
    auto listed = std::make_shared<ListedBlocks>();
    listed->document_blocks = document.blocks;
    listed->document_segments = document.segments;
    list_document_blocks(document, listed->items);
    return listed;
}

TextViewState TextViewState::make(bool is_html, std::string text, Cx& cx) {
    platform::App& app = cx.app();
    TextViewState s;
    s.is_html_ = is_html;
    s.focus_handle_ = platform::FocusHandle(app);
    s.selection_adapter_ = std::make_unique<TextViewSelectionAdapter>(cx.weak_entity(), app);
    auto weak = cx.weak_entity();
    auto [results, loop] = platform::open_channel<ParsedUpdate>(
        app, app.shared_dispatcher(), [weak](ParsedUpdate update, platform::App& a) {
            // A released view skips the result; the loop itself ends with the channel.
            (void)weak.update(a, [&](TextViewState& state, Cx& c) { state.apply_update(std::move(update), c); });
        });
    // The worker must exist before the first start_update, or a long initial text would be sent
    // nowhere and the view would stay empty.
    s.worker_ = std::make_unique<UpdateFuture>(is_html, std::move(results), app.shared_dispatcher());
    s.update_task_ = std::move(loop);
    s.text_ = text;
    // Nothing can show an entity still being made: no frame to ask for.
    (void)s.start_update(std::move(text), cx);
    return s;
}

platform::Entity<TextViewState> TextViewState::create(bool is_html, std::string text, platform::App& app) {
    return app.new_entity<TextViewState>([&](Cx& cx) { return make(is_html, std::move(text), cx); });
}

platform::Entity<TextViewState> TextViewState::html(std::string text, platform::App& app) {
    return create(true, std::move(text), app);
}

TextViewState::~TextViewState() = default;

// For calls from outside a frame: it asks for a redraw when the text was parsed at once. With a
// longer text the redraw comes from apply_update.
void TextViewState::set_text(std::string text, Cx& cx) {
    if (text == text_) return;
    text_ = text;
    error_.reset();
    increment_update(std::move(text), cx);
}

// For calls during layout: the frame being built will show the new content anyway, so none is
// requested.
void TextViewState::set_text_in_frame(std::string text, Cx& cx) {
    if (text == text_) return;
    text_ = text;
    error_.reset();
    (void)start_update(std::move(text), cx);
}

void TextViewState::show(ParsedContent content, platform::App& app) {
    // Freeing a long document's nodes takes longer than a frame: the old
    // content is let go on the pool (it is immutable; what the last frame's
    // elements still share of it is counted and freed by whoever drops it last).
    auto old = std::make_shared<std::pair<ParsedContent, std::shared_ptr<const ListedBlocks>>>(std::move(parsed_),
                                                                                             std::move(blocks_));
    app.dispatcher().post_background([old = std::move(old)]() mutable { old.reset(); });
    parsed_ = std::move(content);
    blocks_ = ListedBlocks::of(parsed_.document);
    // Segments shared with the document shown before keep what was selected in
    // them, to be cleared as on drawn blocks; fresh blocks hold no selection.
    blocks_undrawn_ = parsed_.document.segments.empty() || !may_hold_selection(app);
    // A changed block count drops the known heights. With the same count they stay as estimates
    // until measured again, so the scroll position doesn't jump while a text is being edited.
    if (list_state_.item_count() != blocks().size()) list_state_.reset(blocks().size());
    else list_state_.remeasure();
}

// Errs towards true: a wrong true costs a walk over the blocks, while a wrong false would leave
// old marks in segments that are reused.
bool TextViewState::may_hold_selection(const platform::App& app) const {
    if (selecting_ || select_all_ || multi_click_kind_ != MultiClickKind::None || multi_click_text_) return true;
    if (!selection_adapter_) return false;
    const auto& participant = selection_adapter_->handle().participant().read(app);
    return participant.has_local_selection() || participant.snapshot().has_value();
}

void TextViewState::increment_update(std::string text, Cx& cx) {
    if (start_update(std::move(text), cx)) cx.notify();
}

// Returns whether the text was parsed here, so the caller knows if there is something new to draw.
// A failed parse counts too, because the error has to be shown.
bool TextViewState::start_update(std::string text, Cx& cx) {
    ++generation_;
    ++content_version_;
    // Measured before the text is moved into the options.
    const bool now = text.size() <= kInlineParseLimit;
    UpdateOptions options{std::move(text), markdown_extensions_, generation_, now};
    if (now) {
        auto parsed = parse_content(is_html_, options);
        if (!parsed) {
            error_ = parsed.error().message();
        } else {
            show(std::move(*parsed), cx.app());
            error_.reset();
            // A drag in progress survives the new content; otherwise the old selection would cover
            // different text.
            if (!selecting_) clear_local_selection(cx, true);
        }
        applied_generation_ = generation_;
    }
    // Sent even when parsed above, so the worker's HTML segment parser has seen this text when a
    // longer one follows and can reuse the unchanged segments. apply_update drops the result.
    if (worker_) (void)worker_->send(std::move(options));
    return now;
}

void TextViewState::apply_update(ParsedUpdate update, Cx& cx) {
    // Just the latest request counts: if generation 8 was started while 7 was being parsed, the
    // result for 7 is dropped here and the content shown stays until 8 arrives.
    if (update.generation != generation_ || update.parsed_inline) return;
    applied_generation_ = update.generation;
    if (auto* message = std::get_if<std::string>(&update.result)) {
        // The former document stays in parsed_, but render shows the message in its place while
        // error_ is set.
        error_ = std::move(*message);
    } else {
        show(std::move(std::get<ParsedContent>(update.result)), cx.app());
        error_.reset();
    }
    if (!selecting_) clear_local_selection(cx, true);
    cx.notify();
}

void TextViewState::set_markdown_extensions(std::shared_ptr<const MarkdownExtensions> extensions, Cx& cx) {
    // Null stands for an empty set, so markdown_extensions_ can be dereferenced below.
    if (!extensions) extensions = std::make_shared<const MarkdownExtensions>();
    // The same set is the same object; two default sets count as the same.
    auto is_default = [](const MarkdownExtensions& e) {
        return e.parsers.empty() && e.renderers.empty() && !e.mdx && !e.frontmatter;
    };
    if (extensions == markdown_extensions_ || (is_default(*extensions) && is_default(*markdown_extensions_))) return;
    // Compared before the move replaces the old set. When just the renderers differ no parse is
    // needed, as render reads the current set each time.
    bool same_parse = extensions->has_same_parser_configuration(*markdown_extensions_);
    markdown_extensions_ = std::move(extensions);
    if (!same_parse && !is_html_) increment_update(text_, cx);
}

void TextViewState::clear_local_selection(Cx& cx, bool after_parse) {
    multi_click_kind_ = MultiClickKind::None;
    multi_click_text_.reset();
    selecting_ = false;
    select_all_ = false;
    auto_scroll_.stop();
    // Blocks not drawn since show hold no marks unless blocks_undrawn_ is false, so the walk over
    // a long document is spared.
    if (!blocks_undrawn_)
        for (const BlockNode* block : blocks()) clear_selection(*block);
    // Skipped when the participant itself asked for the clearing.
    if (after_parse && selection_adapter_) selection_adapter_->handle().set_has_local_selection(cx.app(), false);
}

void TextViewState::set_multi_click_selection(MultiClickKind kind, std::string text, Point position, Cx& cx) {
    Point scroll = scrollable_ ? list_state_.offset() : Point{};
    // Stored relative to the content, so the point moves along when the view scrolls. With the
    // origin at 100, a scroll offset of -40 and a click at 160, the anchor is 100; once the offset
    // is -60, paint_frame puts it at 140.
    multi_click_anchor_ = {position.x - bounds_.origin.x - scroll.x, position.y - bounds_.origin.y - scroll.y};
    multi_click_kind_ = kind;
    multi_click_text_ = std::move(text);
    selecting_ = false;
    select_all_ = false;
    auto_scroll_.stop();
    selection_adapter_->handle().set_has_local_selection(cx.app(), true);
}

bool TextViewState::select_all_blocks(Cx& cx) {
    if (!selectable_) return false;
    multi_click_kind_ = MultiClickKind::None;
    multi_click_text_.reset();
    // No block is marked. Painting learns of it through the frame's select_all, and copying
    // through selected_text_in.
    select_all_ = true;
    selecting_ = false;
    auto_scroll_.stop();
    selection_adapter_->handle().set_has_local_selection(cx.app(), true);
    cx.notify();
    return true;
}

void TextViewState::set_auto_scroll(bool active, float step, Cx& cx) {
    auto_scroll_.set(active, step, cx, [](TextViewState& s, float by, Cx& c) {
        s.list_state_.scroll_by(by);
        c.notify();
        return true;
    });
}

// Here y is a distance from the top of the content, not a window position. The search starts at
// the topmost visible block, so a y above the view gives that block and one below the content
// gives the last. It yields nothing on reaching a block that isn't measured.
std::optional<std::size_t> TextViewState::block_ix_at(float y) const {
    if (!scrollable_) return std::nullopt;
    const std::size_t count = list_state_.item_count();
    if (count == 0) return std::nullopt;
    // The window position of the content's top. With the origin at 100 and 40 scrolled away it is
    // 60, so a block whose bottom is at 130 in the window ends at 70 in the content.
    const float base = bounds_.origin.y + list_state_.offset().y;
    for (std::size_t i = list_state_.logical_scroll_top().item_ix; i < count; ++i) {
        auto item = list_state_.bounds_for_item(i);
        if (!item) return std::nullopt;
        if (item->origin.y + item->size.height - base > y) return i;
    }
    return count - 1;
}

std::string TextViewState::selected_text_in(std::optional<std::pair<std::size_t, std::size_t>> range) const {
    const auto& blocks = this->blocks();
    std::string out;
    // Select all comes first, then the text of a multi-click, and the marks on the blocks last.
    if (select_all_) {
        for (const auto& b : blocks) out += text_by_kind(*b, TextKind::Plain);
        return out;
    }
    if (multi_click_text_) return *multi_click_text_;
    std::optional<std::size_t> first_marked, last_marked;
    std::vector<char> marked(blocks.size(), 0);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (!has_selection(*blocks[i])) continue;
        marked[i] = 1;
        if (!first_marked) first_marked = i;
        last_marked = i;
    }
    // Without a single marked block the result is empty, even if a range was given. This also
    // covers an empty document, for which the last index below would wrap.
    if (!first_marked) return out;
    std::size_t from = *first_marked, to = *last_marked;
    if (range) {
        // The range may date from a longer document: 2 to 9 over 6 blocks becomes 2 to 5.
        const std::size_t last = blocks.size() - 1;
        from = std::min(std::min(range->first, range->second), last);
        to = std::min(std::max(range->first, range->second), last);
    }
    for (std::size_t i = from; i <= to; ++i) {
        // Blocks strictly inside the range are taken whole, as they may be out of view and carry
        // no marks. For 1 to 4, blocks 2 and 3 are copied in full and 1 and 4 give their selected
        // part. Without a range each block gives just its selected part.
        const bool end_block = !range || i == std::min(range->first, blocks.size() - 1) ||
                               i == std::min(range->second, blocks.size() - 1);
        if (!end_block) {
            out += text_by_kind(*blocks[i], TextKind::Plain);
            continue;
        }
        std::string selected = text_by_kind(*blocks[i], TextKind::SelectedText);
        if (!selected.empty()) out += selected;
        else if (!marked[i]) out += range ? text_by_kind(*blocks[i], TextKind::Plain) : std::string();
    }
    return out;
}

void TextViewState::set_style(const TextViewStyle& style) {
    if (style == style_) return;
    style_ = style;
    // Makes on_prepaint treat a new style like new content, since the text may be laid out
    // differently.
    ++content_version_;
}

std::shared_ptr<TextViewFrame> TextViewState::paint_frame(platform::Window&, Cx& cx) {
    auto frame = std::make_shared<TextViewFrame>();
    frame->selectable = selectable_;
    frame->select_all = select_all_;
    frame->multi_click_kind = multi_click_kind_;
    Point scroll = scrollable_ ? list_state_.offset() : Point{};
    frame->multi_click_point = {multi_click_anchor_.x + bounds_.origin.x + scroll.x,
                                multi_click_anchor_.y + bounds_.origin.y + scroll.y};
    frame->has_multi_click_text = multi_click_text_.has_value();
    // Without a snapshot the frame's window points keep their default.
    if (auto snapshot = selection_adapter_->handle().snapshot(cx.app())) frame->window_points = snapshot->window_points;
    frame->selection_color = style_.selection;
    auto weak = cx.weak_entity();
    // The callbacks hold the view weakly, so a frame that outlives it does nothing when they are
    // called.
    frame->set_multi_click_selection = [weak](MultiClickKind kind, std::string text, Point at, platform::App& app) {
        (void)weak.update(app, [&](TextViewState& s, Cx& c) { s.set_multi_click_selection(kind, std::move(text), at, c); });
    };
    frame->notify = [weak](platform::App& app) { (void)weak.update(app, [](TextViewState&, Cx& c) { c.notify(); }); };
    return frame;
}

// Returns true when the window's selection no longer fits what is shown and should be cleared. A
// changed size matters if an end of the selection lies in this view; changed content matters
// whenever there is a snapshot. Nothing is cleared during a drag.
bool TextViewState::on_prepaint(Bounds bounds, Cx& cx) {
    // Compared before bounds_ is overwritten below.
    const bool same_size = bounds_.size == bounds.size;
    auto snapshot = selection_adapter_->handle().snapshot(cx.app());
    const platform::EntityId me = selection_adapter_->handle().id();
    const bool touched = snapshot && (snapshot->anchor.participant == me || snapshot->head.participant == me);
    bool changed = false;
    auto& seen = selection_adapter_->seen_version;
    if (seen && *seen != content_version_) {
        changed = !selecting_;
        // During a drag the old version is kept, so the change is noticed in the first prepaint
        // after the drag ends.
        if (!selecting_) seen = content_version_;
    } else {
        seen = content_version_;
    }
    bounds_ = bounds;
    if (selecting_) return false;
    return (!same_size && touched) || (changed && snapshot.has_value());
}

AnyElement TextViewState::render(platform::Window& window, Cx& cx) {
    // From here on blocks may be painted and marked, so clear_local_selection has to visit them
    // again.
    blocks_undrawn_ = false;
    // A copy of the parse's context, completed with the current handlers and style, so changing
    // those needs no new parse.
    NodeContext context = parsed_.context;
    context.code_block_highlighter = code_block_highlighter_;
    context.on_link_click = link_click_handler_;
    context.extensions = markdown_extensions_;
    context.style = style_;

    platform::Div root = platform::div().size_full().flex_col();
    if (error_) {
        root = std::move(root).child(platform::div()
                                         .flex_col()
                                         .gap(platform::rems(0.25f))
                                         .child(AnyElement("Failed to parse content"))
                                         .child(AnyElement(*error_)));
    } else {
        // Captures the listed blocks by shared pointer: the list calls the renderer later, during
        // prepaint, and show may have replaced blocks_ by then.
        auto renderer = [listed = blocks_, context](std::size_t i, platform::Window& w, platform::App& app) {
            if (i >= listed->items.size()) return platform::empty_element();
            BlockRenderOptions options;
            options.ix = i;
            options.is_last = i + 1 == listed->items.size();
            return render_block(*listed->items[i], options, context, w, app);
        };
        if (scrollable_) {
            // The list asks for items by its own count, so it has to match the blocks before it is
            // laid out.
            if (list_state_.item_count() != blocks().size()) list_state_.reset(blocks().size());
            root = std::move(root).child(platform::div().id("document").size_full().child(
                MeasuredList("list", list_state_, renderer)));
        } else {
            platform::Div column = platform::div();
            // Without scrolling, each render builds every block, whether in view or not.
            for (std::size_t i = 0; i < blocks().size(); ++i)
                column = std::move(column).child(renderer(i, window, cx.app()));
            root = std::move(root).child(std::move(column));
        }
    }
    auto weak = cx.weak_entity();
    return std::move(root).on_prepaint([weak](Bounds bounds, platform::Window& window, platform::App& app) {
        auto clear = weak.update(app, [&](TextViewState& s, Cx& c) { return s.on_prepaint(bounds, c); });
        // Runs after the update has returned, because the clear callback installed by the adapter
        // updates this same view.
        if (clear.ok() && *clear) selection::TextSelection::clear(window);
    });
}

}  // namespace base

namespace text::state {

// The bindings apply in the "TextView" key context, which TextView sets on its root next to the
// handlers for both actions.
void init(platform::App& app) {
    base::bind_key_table(app, {{"cmd-c", input::Copy{}, "TextView"}, {"cmd-a", input::SelectAll{}, "TextView"}});
}

}  // namespace text::state
