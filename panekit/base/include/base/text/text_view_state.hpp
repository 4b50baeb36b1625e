#pragma once
// The entity behind a rich text view: its HTML or Markdown source, the parsed
// document it shows, the last parse error, the measured list of its blocks,
// its own selection (a double or triple click, select-all) and the edge
// auto-scroll of a selection drag.
//
// Every text is parsed on a background worker the entity owns; a text of at
// most 4096 bytes is also parsed at once, so it shows in the same frame (the
// worker's result for it is then dropped). Requests carry a generation and
// only the newest one's result is applied, decided on the UI thread. The
// worker parses only the newest of the requests queued, at most 64 taken per
// pass. The worker parses HTML with a segment parser of its own, which parses
// again only the segments of a long text that changed since its last parse
// (base/text/format/html_segments.hpp); the unchanged blocks keep their inline
// states, so their texts are not shaped again. Dropping the entity ends the
// worker and the result loop.
//
// The view lists the document's top-level blocks with plain divisions opened
// up (the HTML parser wraps the whole document in one, the preview its body
// in another): a division draws nothing of its own, so its children listed
// one by one look the same, and a long note is measured and built block by
// block. UI thread only, apart from the worker.

#include "base/input/auto_scroll.hpp"
#include "base/text/document.hpp"
#include "base/text/inline.hpp"
#include "base/text/list_state.hpp"
#include "base/text/text_view_selection_adapter.hpp"
#include "base/text/text_view_style.hpp"
#include "platform/channel.hpp"
#include "platform/context.hpp"
#include "platform/focus.hpp"
#include "platform/result.hpp"
#include "platform/window.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace base {

struct ParsedContent {
    NodeContext context;
    ParsedDocument document;
};

struct UpdateOptions {
    std::string text;
    std::shared_ptr<const MarkdownExtensions> markdown_extensions;
    std::uint64_t generation = 0;
    bool parsed_inline = false;  // the UI thread parsed and showed this text already
};

// The blocks a view lists, pointing into the document they keep alive.
struct ListedBlocks {
    std::shared_ptr<const std::vector<BlockNode>> document_blocks;
    std::vector<std::shared_ptr<const std::vector<BlockNode>>> document_segments;
    std::vector<const BlockNode*> items;
    static std::shared_ptr<const ListedBlocks> of(const ParsedDocument& document);
};

struct ParsedUpdate {
    std::variant<ParsedContent, std::string> result;  // the content, or the parse error
    std::uint64_t generation = 0;
    bool parsed_inline = false;
};

// Parses one request the way the view and its worker do.
platform::Result<ParsedContent> parse_content(bool is_html, const UpdateOptions& options);

// The parse worker: a request queue drained by passes on the background pool.
class UpdateFuture {
public:
    static constexpr std::size_t kMaxMergedRequests = 64;
    struct Queue;

    UpdateFuture(bool is_html, platform::Sender<ParsedUpdate> results, std::shared_ptr<platform::Dispatcher> dispatcher);
    ~UpdateFuture();
    UpdateFuture(const UpdateFuture&) = delete;
    UpdateFuture& operator=(const UpdateFuture&) = delete;

    // False when the worker has ended.
    bool send(UpdateOptions options);
    // Passes run so far (tests).
    std::size_t passes() const;
    // Alive while a pass may still run.
    std::weak_ptr<const void> alive() const;

private:
    std::shared_ptr<Queue> queue_;
};

// The largest text parsed on the UI thread as well.
inline constexpr std::size_t kInlineParseLimit = 4096;

class TextViewState {
public:
    using Cx = platform::Context<TextViewState>;

    // Inside `App::new_entity`: the state over `text`, parsed as above.
    static TextViewState make(bool is_html, std::string text, Cx& cx);
    static platform::Entity<TextViewState> create(bool is_html, std::string text, platform::App& app);
    static platform::Entity<TextViewState> html(std::string text, platform::App& app);

    TextViewState(TextViewState&&) noexcept = default;
    TextViewState& operator=(TextViewState&&) noexcept = default;
    ~TextViewState();

    void set_text(std::string text, Cx& cx);
    // The same from the view's element while it lays out, before the entity's
    // own view is drawn: that frame already shows a text parsed at once, so no
    // further frame is asked for.
    void set_text_in_frame(std::string text, Cx& cx);
    void increment_update(std::string text, Cx& cx);
    void set_markdown_extensions(std::shared_ptr<const MarkdownExtensions> extensions, Cx& cx);
    void set_multi_click_selection(MultiClickKind kind, std::string text, platform::Point position, Cx& cx);
    void set_auto_scroll(bool active, float step, Cx& cx);
    std::optional<std::size_t> block_ix_at(float y) const;
    std::string selected_text_in(std::optional<std::pair<std::size_t, std::size_t>> range) const;
    // Select-all of the view; false when the view is not selectable (the action goes on).
    bool select_all_blocks(Cx& cx);
    // Forgets the view's own selection; `after_parse` also tells the participant.
    void clear_local_selection(Cx& cx, bool after_parse);

    platform::AnyElement render(platform::Window& window, Cx& cx);

    // ---- read by the element, the adapter and tests
    const std::string& text() const { return text_; }
    const ParsedContent& parsed() const { return parsed_; }
    // The blocks the view lists (see above).
    const std::vector<const BlockNode*>& blocks() const { return blocks_->items; }
    const std::optional<std::string>& error() const { return error_; }
    std::uint64_t generation() const { return generation_; }
    // Whether the newest text's parse has still to arrive.
    bool parse_pending() const { return applied_generation_ != generation_; }
    std::uint64_t content_version() const { return content_version_; }
    bool is_html() const { return is_html_; }
    ListState& list_state() { return list_state_; }
    const ListState& list_state() const { return list_state_; }
    const platform::FocusHandle& focus_handle() const { return focus_handle_; }
    TextViewSelectionAdapter& selection_adapter() { return *selection_adapter_; }
    const UpdateFuture& worker() const { return *worker_; }
    platform::Bounds bounds() const { return bounds_; }
    MultiClickKind multi_click_kind() const { return multi_click_kind_; }
    const std::optional<std::string>& multi_click_text() const { return multi_click_text_; }
    bool selecting() const { return selecting_; }
    bool select_all() const { return select_all_; }
    bool selectable() const { return selectable_; }
    bool scrollable() const { return scrollable_; }
    const TextViewStyle& style() const { return style_; }
    const CodeBlockHighlighter& code_block_highlighter() const { return code_block_highlighter_; }
    const std::shared_ptr<const MarkdownExtensions>& markdown_extensions() const { return markdown_extensions_; }

    // ---- written by the element and the adapter
    void set_selecting(bool on) { selecting_ = on; }
    void set_selectable(bool on) { selectable_ = on; }
    void set_scrollable(bool on) { scrollable_ = on; }
    void set_handlers(CodeBlockHighlighter highlighter, LinkClickHandler link_click) {
        code_block_highlighter_ = std::move(highlighter);
        link_click_handler_ = std::move(link_click);
    }
    // Stores the style; a different one raises the content version.
    void set_style(const TextViewStyle& style);
    void stop_auto_scroll() { auto_scroll_.stop(); }
    // The frame inline texts read while the view paints; built by the element.
    std::shared_ptr<TextViewFrame> paint_frame(platform::Window& window, Cx& cx);
    // Applies one worker result (the result loop; tests feed it directly).
    void apply_update(ParsedUpdate update, Cx& cx);
    // The prepaint hook: records the bounds, runs the invalidation rule.
    // Returns whether the window selection must be cleared (after this update).
    bool on_prepaint(platform::Bounds bounds, Cx& cx);

private:
    TextViewState() = default;
    void show(ParsedContent content, platform::App& app);
    // Whether any of the blocks may show a selection (the view's own or the
    // window's).
    bool may_hold_selection(const platform::App& app) const;
    // Starts the parse of `text`; true when it was parsed and shown at once.
    bool start_update(std::string text, Cx& cx);

    TextViewStyle style_;
    std::string text_;
    ParsedContent parsed_;
    std::shared_ptr<const ListedBlocks> blocks_ = std::make_shared<const ListedBlocks>();
    std::optional<std::string> error_;
    std::uint64_t generation_ = 0;
    std::uint64_t applied_generation_ = 0;
    std::uint64_t content_version_ = 0;
    bool is_html_ = true;
    std::shared_ptr<const MarkdownExtensions> markdown_extensions_ = std::make_shared<const MarkdownExtensions>();
    ListState list_state_{0, 1000};
    platform::FocusHandle focus_handle_;
    std::unique_ptr<TextViewSelectionAdapter> selection_adapter_;
    input::AutoScroll auto_scroll_;
    std::unique_ptr<UpdateFuture> worker_;  // the sending side of the requests
    platform::Subscription update_task_;    // the result loop
    platform::Bounds bounds_;
    CodeBlockHighlighter code_block_highlighter_;
    LinkClickHandler link_click_handler_;
    MultiClickKind multi_click_kind_ = MultiClickKind::None;
    platform::Point multi_click_anchor_;
    std::optional<std::string> multi_click_text_;
    bool selectable_ = true;
    bool scrollable_ = false;
    bool selecting_ = false;
    bool select_all_ = false;
    // The blocks came from a parse and no frame has drawn them yet, so none
    // holds a selection to clear (a long note has tens of thousands).
    bool blocks_undrawn_ = true;
};

}  // namespace base

namespace text::state {
// Binds cmd-c to input::Copy and cmd-a to input::SelectAll in the "TextView" context.
void init(platform::App& app);
}  // namespace text::state
