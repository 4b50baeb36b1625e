/*
 * Connects the editor to its language providers: semantic tokens, document colours, completion,
 * hover, definitions and code actions. A request typically takes a text snapshot or offset, stores
 * a RequestTask in the editor's extras, and passes a weak handle of it to the delay and await
 * steps. Answers come back through a weak entity, so they are applied only if the editor still
 * exists, and then notify it. Completion and code actions share one task slot, as do hover and
 * definitions, so a new request replaces the other kind's. The element hooks then expose the
 * stored results to painting.
 */
#include "base/input/editor/editor_features.hpp"

#include <chrono>
#include <limits>

#include "base/input/editor/definitions.hpp"
#include "base/input/highlight_composition.hpp"
#include "base/input/state.hpp"

namespace input {

namespace {

using std::chrono::milliseconds;
using Weak = platform::WeakEntity<EditorState>;

constexpr milliseconds language_feature_delay{100};
constexpr milliseconds hover_delay{150};

// The end is excluded: for 4..8, offset 4 is inside and offset 8 is not.
bool in_half_open(ByteRange r, std::size_t offset) { return r.start <= offset && offset < r.end; }

// Outside a word the result is empty, and in_half_open rejects every offset for an empty range. A
// popover or link anchored to such a range therefore does not suppress a new request on the next
// mouse move.
ByteRange word_or_empty(const Rope& text, std::size_t offset) {
    if (auto w = word_range(text, offset)) return *w;
    return ByteRange{offset, offset};
}

ByteRange to_bytes(const Rope& text, const lsp::Range& r) {
    std::size_t a = position_to_offset(text, r.start), b = position_to_offset(text, r.end);
    // Swaps reversed ends, so callers can rely on start <= end.
    return a <= b ? ByteRange{a, b} : ByteRange{b, a};
}

bool menu_open(const EditorExtras& e) { return e.context_menu.completion_open || e.context_menu.code_action_menu.open; }

bool focused(EditorState& s, platform::App& app) {
    platform::Window* w = s.window(app);
    return w && s.focus_handle.is_focused(*w);
}

void schedule_inline_completion(EditorState& s, EditorCx& cx) {
    // The provider is dereferenced below without a check; handle_completion_trigger has already
    // returned if there is none.
    auto provider = s.extras.lsp.completion_provider;
    Rope snapshot = s.core().text;
    std::size_t offset = s.core().cursor();
    // The task has to be stored before its weak handle is taken, because both the debounce and the
    // wait for the answer are tied to that handle.
    s.extras.inline_completion.task = RequestTask::start();
    auto chain = s.extras.inline_completion.task.weak();
    Weak weak = cx.weak_entity();
    RequestTask::after(chain, cx.app(), provider->inline_completion_debounce(),
                       [chain, weak, provider, snapshot, offset](platform::App& app) {
        // Filled inside the update and awaited outside it. It stays empty if the editor is gone,
        // the cursor has moved, a menu is open or there is no window, and then no answer is
        // awaited.
        std::optional<ProviderTask<lsp::InlineCompletionResponse>> asked;
        (void)weak.update(app, [&](EditorState& st, EditorCx&) {
            if (st.core().cursor() != offset || menu_open(st.extras)) return;
            platform::Window* w = st.window(app);
            if (!w) return;
            lsp::InlineCompletionContext context{lsp::InlineCompletionTriggerKind::Automatic, std::nullopt};
            asked.emplace(provider->inline_completion(snapshot, offset, context, *w, app));
        });
        if (!asked) return;
        RequestTask::await(chain, app, std::move(*asked),
                           [weak, offset](const platform::Result<lsp::InlineCompletionResponse>& answer,
                                          platform::App& a) {
            if (!answer) return;
            const auto& items = lsp::inline_completion_items(answer.value());
            if (items.empty()) return;
            (void)weak.update(a, [&](EditorState& st, EditorCx& c) {
                // Checked again because the user may have typed or opened a menu while the
                // provider was working; a suggestion for another offset would be inserted in the
                // wrong place.
                if (st.core().cursor() != offset || menu_open(st.extras)) return;
                st.extras.inline_completion.item = items.front();
                c.notify();
            });
        });
    });
}

}  // namespace

// ---------------------------------------------------------------- semantic tokens and colours

void refresh_language_features(EditorState& s, EditorCx& cx) {
    Lsp& lsp = s.extras.lsp;
    // Colours and tokens are requested independently below, each with its own task and delay, so
    // one can fail or be missing without holding back the other.
    if (!lsp.document_color_provider && !lsp.semantic_token_provider) return;
    // Taken now, not after the delay, so both providers see the text as it was at this call.
    Rope snapshot = s.core().text;
    Weak weak = cx.weak_entity();
    if (auto provider = lsp.document_color_provider) {
        lsp.document_color_task = RequestTask::start();
        auto chain = lsp.document_color_task.weak();
        RequestTask::after(chain, cx.app(), language_feature_delay, [chain, weak, provider, snapshot](platform::App& app) {
            platform::Window* w = nullptr;
            (void)weak.update(app, [&](EditorState& st, EditorCx&) { w = st.window(app); });
            if (!w) return;
            RequestTask::await(chain, app, provider->document_colors(snapshot, *w, app),
                               [weak](const platform::Result<std::vector<lsp::ColorInformation>>& answer,
                                      platform::App& a) {
                if (!answer) return;
                auto colors = prepare_document_colors(answer.value());
                // Over the limit the colours already stored are kept.
                if (!colors) return;
                (void)weak.update(a, [&](EditorState& st, EditorCx& c) {
                    // An unchanged answer is not stored again and sends no notification.
                    if (st.extras.lsp.document_colors == *colors) return;
                    st.extras.lsp.document_colors = std::move(*colors);
                    c.notify();
                });
            });
        });
    }
    if (auto provider = lsp.semantic_token_provider) {
        // Captured together with the request, since the type numbers in the answer are indices
        // into this provider's legend.
        lsp::SemanticTokensLegend legend = provider->legend();
        lsp.semantic_token_task = RequestTask::start();
        auto chain = lsp.semantic_token_task.weak();
        RequestTask::after(chain, cx.app(), language_feature_delay,
                           [chain, weak, provider, snapshot, legend](platform::App& app) {
            platform::Window* w = nullptr;
            (void)weak.update(app, [&](EditorState& st, EditorCx&) { w = st.window(app); });
            if (!w) return;
            // Asks for the whole document, so scrolling needs no new request; the visible part is
            // picked out when styles are computed.
            RequestTask::await(chain, app, provider->semantic_tokens(snapshot, ByteRange{0, snapshot.len()}, *w, app),
                               [weak, legend](const platform::Result<lsp::SemanticTokens>& answer, platform::App& a) {
                if (!answer) return;
                auto tokens = decode_semantic_tokens(answer.value(), legend);
                (void)weak.update(a, [&](EditorState& st, EditorCx& c) {
                    if (st.extras.lsp.semantic_tokens == tokens) return;
                    st.extras.lsp.semantic_tokens = std::move(tokens);
                    c.notify();
                });
            });
        });
    }
}

void reset_language_features(EditorState& s) {
    // Drops results together with their tasks, so answers to earlier requests are not left pending
    // behind the cleared lists. It sends no notification, which is left to the caller; the
    // definition link and the popover are not touched.
    Lsp& lsp = s.extras.lsp;
    lsp.semantic_tokens.clear();
    lsp.document_colors.clear();
    lsp.hover_task = RequestTask();
    lsp.document_color_task = RequestTask();
    lsp.semantic_token_task = RequestTask();
}

// ---------------------------------------------------------------- completion

void handle_completion_trigger(EditorState& s, EditorCx& cx, ByteRange replaced, std::string_view typed) {
    auto provider = s.extras.lsp.completion_provider;
    // While insert_completion runs its edit the flag is set and calls end here, so an accepted
    // item does not start another completion.
    if (s.inserting_completion || !provider) return;
    // The old suggestion goes, and a new one is scheduled, even when the typed text turns out not
    // to trigger the menu.
    s.extras.inline_completion = InlineCompletion{};
    cx.notify();
    schedule_inline_completion(s, cx);
    if (!provider->is_completion_trigger(replaced.end, typed, cx.app())) return;
    const InputCore& core = s.core();
    std::size_t cursor = core.cursor();
    // The menu's own state decides whether to ask: without a query from begin_request no provider
    // call is made. A non-empty query is passed on as the trigger character of the context.
    auto query = s.extras.context_menu.begin_request(core, replaced.end, cursor);
    if (!query) return;
    platform::Window* w = s.window(cx.app());
    if (!w) return;
    lsp::CompletionContext context{lsp::CompletionTriggerKind::TriggerCharacter, *query};
    auto asked = provider->completions(core.text, cursor, context, *w, cx.app());
    s.extras.context_menu_task = RequestTask::start();
    Weak weak = cx.weak_entity();
    RequestTask::await(s.extras.context_menu_task.weak(), cx.app(), std::move(asked),
                       [weak](const platform::Result<lsp::CompletionResponse>& answer, platform::App& app) {
        std::vector<lsp::CompletionItem> items;
        // A failed request ends up as an empty list. It still reaches apply_answer, even without
        // focus, so the menu learns that nothing came back.
        if (answer) items = lsp::completion_items(answer.value());
        (void)weak.update(app, [&](EditorState& st, EditorCx& c) {
            // An editor that lost the focus meanwhile drops the items silently.
            if (!items.empty() && !focused(st, app)) return;
            st.extras.context_menu.apply_answer(std::move(items));
            c.notify();
        });
    });
}

void insert_completion(EditorState& s, EditorCx& cx, const lsp::CompletionItem& item, std::size_t start,
                       std::size_t end) {
    // Worked out against the text before the edit, since start and end are offsets into it.
    CompletionEdit e = completion_edit(s.core().text, item, start, end);
    // Must be set for the whole edit and cleared straight after it; left on, it would turn off
    // completion for later typing.
    s.inserting_completion = true;
    s.edit(cx, [&](InputCore& c) { c.replace_text_in_range_silent(c.range_to_utf16(e.range), e.text); });
    s.inserting_completion = false;
    s.extras.context_menu.item_inserted();
    if (platform::Window* w = s.window(cx.app())) w->focus(s.focus_handle);
    (void)s.blink_cursor.update(cx.app(), [](BlinkCursor& b, BlinkCursor::Cx& bcx) { b.start(bcx); });
}

bool accept_inline_completion(EditorState& s, EditorCx& cx) {
    auto item = std::move(s.extras.inline_completion.item);
    // Moving out of a std::optional leaves it engaged, so without the reset the emptied suggestion
    // would still count as present.
    s.extras.inline_completion.item.reset();
    if (!item) return false;
    s.edit(cx, [&](InputCore& c) {
        std::size_t at = c.cursor();
        // The range at..at is empty, so the suggestion is inserted at the cursor and replaces
        // nothing.
        c.replace_text_in_range_silent(c.range_to_utf16({at, at}), item->insert_text);
    });
    return true;
}

bool handle_action_for_context_menu(EditorState& s, EditorCx& cx, const platform::Action& action, bool closes_menu) {
    ContextMenuContent& menus = s.extras.context_menu;
    // 0 stands for the completion menu and 1 for code actions; completion wins if both are open,
    // and -1 means there is no menu to receive the action.
    int kind = menus.completion_open ? 0 : menus.code_action_menu.open ? 1 : -1;
    if (kind < 0 || !s.context_menu_action_handler) return false;
    platform::Window* w = s.window(cx.app());
    if (!w) return false;
    // A copy, so the callable stays alive even if the call replaces the handler stored in the
    // editor.
    auto handler = s.context_menu_action_handler;
    const Rope& text = s.core().text;
    const std::size_t cursor = std::min(s.core().cursor(), text.len());
    // Gives the handler the cursor, its line and character, and the line's text up to the cursor.
    // With the line starting at 10 and the cursor at 14, that text is bytes 10..14.
    MenuKeyContext editor{cursor, offset_to_position(text, cursor),
                          text.slice_string(text.line_to_offset(text.offset_to_line(cursor)), cursor)};
    bool handled = handler(kind, action, editor, *w, cx.app());
    // An action the handler refuses leaves the menu open, even if it is one that normally closes
    // it.
    if (handled && closes_menu) {
        if (kind == 0) menus.dismiss();
        else menus.code_action_menu.close();
        cx.notify();
    }
    return handled;
}

void dismiss_completion_overlay(EditorState& s, EditorCx& cx) {
    if (s.extras.context_menu.dismiss()) cx.notify();
}

void dismiss_code_action_overlay(EditorState& s, EditorCx& cx) {
    if (s.extras.context_menu.code_action_menu.close()) cx.notify();
}

void hide_context_menu(EditorState& s, EditorCx& cx) {
    s.extras.context_menu.dismiss();
    s.extras.context_menu.code_action_menu.close();
    // Drops the request as well, so that a late answer does not bring back a menu that was just
    // hidden.
    s.extras.context_menu_task = RequestTask();
    cx.notify();
}

void clear_inline_completion(EditorState& s, EditorCx& cx) {
    s.extras.inline_completion = InlineCompletion{};
    cx.notify();
}

// ---------------------------------------------------------------- hover and definitions

void handle_mouse_move(EditorState& s, EditorCx& cx, std::size_t offset, platform::Modifiers modifiers) {
    // The modifiers choose what a move means, and alt comes first: it hides link and popover, even
    // with the platform key held. The platform key looks for a definition, and a plain move looks
    // for hover text.
    if (modifiers.alt) {
        clear_hover_state(s, cx);
        return;
    }
    if (modifiers.platform) {
        handle_hover_definition(s, cx, offset);
        cx.notify();
        return;
    }
    EditorExtras& e = s.extras;
    // Without the platform key the link disappears, but clear remembers it for
    // go_to_definition_action.
    e.hover_definition.clear();
    auto provider = e.lsp.hover_provider;
    if (s.pointer.selecting || !provider) {
        cx.notify();
        return;
    }
    // Still over the symbol the popover describes, so it stays and the provider is not asked
    // again.
    if (e.hover_popover && in_half_open(e.hover_popover->symbol_range, offset)) {
        cx.notify();
        return;
    }
    platform::Window* w = s.window(cx.app());
    if (!w) return;
    const Rope& text = s.core().text;
    ByteRange word = word_or_empty(text, offset);
    // The provider is asked at once; what may be delayed is the wait for its answer. The request
    // sits in a shared pointer so that it can outlive this call until then.
    auto asked = std::make_shared<ProviderTask<std::optional<lsp::Hover>>>(provider->hover(text, offset, *w, cx.app()));
    // With a popover already up, the next answer is awaited without delay, so moving from word to
    // word feels immediate; the first one waits 150 ms.
    bool wait = !e.hover_popover.has_value();
    e.lsp.hover_task = RequestTask::start();
    auto chain = e.lsp.hover_task.weak();
    // The continuation holds the request weakly and the local pointer ends with this call, so the
    // task has to be what keeps it alive.
    RequestTask::keep(chain, asked);
    Weak weak = cx.weak_entity();
    std::weak_ptr<ProviderTask<std::optional<lsp::Hover>>> weak_asked = asked;
    auto await_answer = [chain, weak, weak_asked, word](platform::App& app) {
        auto task = weak_asked.lock();
        if (!task) return;
        RequestTask::await(chain, app, std::move(*task),
                           [weak, word](const platform::Result<std::optional<lsp::Hover>>& answer, platform::App& a) {
            // A failure leaves the popover as it is, whereas a successful answer without hover
            // content closes it.
            if (!answer) return;
            (void)weak.update(a, [&](EditorState& st, EditorCx& c) {
                const auto& hover = answer.value();
                if (!hover) {
                    st.extras.hover_popover.reset();
                } else {
                    // The provider's own range is preferred and converted against the current
                    // text; otherwise the word found at request time is used.
                    ByteRange range = hover->range ? to_bytes(st.core().text, *hover->range) : word;
                    st.extras.hover_popover = HoverPopoverState{*hover, range};
                }
                c.notify();
            });
        });
    };
    if (wait) RequestTask::after(chain, cx.app(), hover_delay, await_answer);
    else await_answer(cx.app());
    cx.notify();
}

void clear_hover_state(EditorState& s, EditorCx& cx) {
    EditorExtras& e = s.extras;
    // Read before the clearing below, which would make it false; without anything shown there is
    // no notification.
    bool shown = e.hover_definition.shown() || e.hover_popover.has_value();
    e.hover_definition.clear();
    e.hover_popover.reset();
    e.lsp.hover_task = RequestTask();
    if (shown) cx.notify();
}

void handle_hover_definition(EditorState& s, EditorCx& cx, std::size_t offset) {
    EditorExtras& e = s.extras;
    auto provider = e.lsp.definition_provider;
    if (!provider) return;
    // The pointer is still on the shown link, so it is kept without a new request.
    if (e.hover_definition.shown() && in_half_open(e.hover_definition.range, offset)) return;
    platform::Window* w = s.window(cx.app());
    if (!w) return;
    const Rope& text = s.core().text;
    ByteRange word = word_or_empty(text, offset);
    auto asked = provider->definitions(text, offset, *w, cx.app());
    // Uses the same slot as the hover popover, so a pending hover request is replaced and the two
    // cannot answer over each other.
    e.lsp.hover_task = RequestTask::start();
    Weak weak = cx.weak_entity();
    RequestTask::await(e.lsp.hover_task.weak(), cx.app(), std::move(asked),
                       [weak, word](const platform::Result<std::vector<lsp::LocationLink>>& answer, platform::App& a) {
        if (!answer) return;
        (void)weak.update(a, [&](EditorState& st, EditorCx& c) {
            const auto& targets = answer.value();
            if (targets.empty()) {
                st.extras.hover_definition.clear();
            } else {
                const auto& first = targets.front();
                // Only the first target sets the underlined range, though the whole list is
                // stored.
                ByteRange range =
                    first.origin_selection_range ? to_bytes(st.core().text, *first.origin_selection_range) : word;
                st.extras.hover_definition.update(range, targets);
            }
            c.notify();
        });
    });
}

bool handle_click_hover_definition(EditorState& s, EditorCx& cx, std::size_t offset, platform::Modifiers modifiers) {
    if (!modifiers.platform || modifiers.alt) return false;
    // Returning true tells the caller that the click was used as a jump. It takes the platform key
    // without alt, and a link shown under the pointer.
    const HoverDefinition& d = s.extras.hover_definition;
    if (!d.shown() || !in_half_open(d.range, offset)) return false;
    // A copy, because go_to_definition takes the link by reference and the list it came from may
    // be replaced during the jump.
    lsp::LocationLink link = d.links->front();
    go_to_definition(s, cx, link);
    return true;
}

void go_to_definition_action(EditorState& s, EditorCx& cx) {
    const HoverDefinition& d = s.extras.hover_definition;
    // Works on the links remembered by HoverDefinition::clear, not on the ones currently shown, so
    // a jump is possible after the link has vanished.
    if (!d.last_links || d.last_links->empty()) return;
    std::size_t cursor = s.core().cursor();
    // Unlike the mouse checks, this accepts the end: for 4..8 a cursor at 8, right behind the
    // word, still counts.
    if (cursor < d.last_range.start || cursor > d.last_range.end) return;
    lsp::LocationLink link = d.last_links->front();
    go_to_definition(s, cx, link);
}

void go_to_definition(EditorState& s, EditorCx& cx, const lsp::LocationLink& link) {
    DefinitionRoute route = route_definition(link.target_uri, s.document_uri);
    platform::Window* w = s.window(cx.app());
    // The opener gets the first say for every route, including targets in this buffer; the
    // built-in handling follows if it declines or there is no window.
    if (auto opener = s.extras.lsp.definition_opener; opener && w) {
        DefinitionTarget target{link.target_uri, link.target_selection_range, route == DefinitionRoute::Web};
        if (opener->open_definition(target, *w, cx.app())) return;
    }
    if (route == DefinitionRoute::Web) {
        if (auto urls = cx.app().services().url_opener) urls->open_url(link.target_uri);
        return;
    }
    // Another file that no opener took: not a place in this buffer.
    if (route != DefinitionRoute::Buffer) return;
    s.edit(cx, [&](InputCore& c) {
        // Both ends are converted against the current text and clipped, since the target may have
        // been computed for an earlier state of it.
        std::size_t start = clip_cursor(c.text, position_to_offset(c.text, link.target_selection_range.start));
        std::size_t end = clip_cursor(c.text, position_to_offset(c.text, link.target_selection_range.end));
        c.undo_manager.break_transaction_coalescing();
        c.end_of_line_affinity = false;
        c.selections.keep_active();
        // Collapses everything to one cursor at the target's start first, because the scroll and
        // the preferred column are meant for that spot; the selection is widened afterwards.
        c.selections.active_mut() = Selection::cursor(c.selections.active().id, start);
        if (!s.view.keep_scroll_position) s.scroll_to(start, ScrollHint::None, false);
        s.pause_blink();
        c.update_preferred_column();
        hide_context_menu(s, cx);
        clear_inline_completion(s, cx);
        // Fetched anew, as the calls since the last use may have touched the selections.
        Selection& a = c.selections.active_mut();
        a.start = std::min(start, end);
        a.end = std::max(start, end);
        // Keeps the direction while start stays the smaller offset: a target from 9 to 4 becomes
        // 4..9 with reversed set.
        a.reversed = end < start;
        if (a.is_empty()) c.update_preferred_column();
    });
    cx.notify();
}

std::optional<std::pair<ByteRange, HighlightStyle>> hover_definition_style(const EditorState& s,
                                                                           const HighlightStyleResolver& resolver) {
    const HoverDefinition& d = s.extras.hover_definition;
    if (!d.shown()) return std::nullopt;
    // A theme without this style gives no entry at all, so the link is then not underlined either.
    auto style = resolver.style("link_text");
    if (!style) return std::nullopt;
    style->underline = true;
    return std::pair{d.range, *style};
}

// ---------------------------------------------------------------- painting

namespace {

// What the text element asks of the code editor at every frame.
class EditorElementHooks final : public TextElementHooks {
public:
    explicit EditorElementHooks(const EditorState* s) : state(s) {}
    // Not owned: the editor state has to outlive these hooks, and sync_editor_hooks compares this
    // pointer to tell whether they belong to it.
    const EditorState* state;

    std::vector<HighlightList> decoration_layers() const override {
        std::vector<HighlightList> out;
        for (const auto& layer : state->extras.decorations.layers) {
            HighlightList list;
            // Layers stay separate and in order, one highlight list for each.
            for (const auto& d : layer) list.push_back({d.range, to_platform_style(d.style)});
            out.push_back(std::move(list));
        }
        return out;
    }
    HighlightList semantic_token_styles(const Rope& text, ByteRange visible,
                                        const HighlightStyleResolver* resolver) const override {
        if (!resolver) return {};
        HighlightList out;
        // The namespace is spelled out because the member of the same name would otherwise hide
        // the free function.
        for (auto& [r, style] : input::semantic_token_styles(state->extras.lsp.semantic_tokens, text, visible, *resolver))
            out.push_back({r, to_platform_style(style)});
        return out;
    }
    std::vector<ColorSwatch> document_color_swatches(const Rope& text, std::size_t first_line) const override {
        std::vector<ColorSwatch> out;
        // The largest value as last line means no lower limit, so swatches are built from
        // first_line to the end of the text.
        for (auto& [r, color] : input::document_color_swatches(state->extras.lsp.document_colors, text, first_line,
                                                               std::numeric_limits<std::size_t>::max()))
            out.push_back({r, color});
        return out;
    }
    std::optional<ByteRange> hover_symbol_range() const override {
        if (!state->extras.hover_popover) return std::nullopt;
        return state->extras.hover_popover->symbol_range;
    }
    std::optional<HighlightEntry> hover_definition_style(const InputEditorStyle& style) const override {
        if (!style.highlight_styles) return std::nullopt;
        auto link = input::hover_definition_style(*state, *style.highlight_styles);
        if (!link) return std::nullopt;
        return HighlightEntry{link->first, to_platform_style(link->second)};
    }
    bool context_menu_open() const override { return menu_open(state->extras); }
    bool auto_scroll_active() const override { return state->auto_scroll.is_active(); }
    // The popover counts here but not in context_menu_open, since it too is placed relative to the
    // text.
    bool follows_layout() const override { return menu_open(state->extras) || state->extras.hover_popover.has_value(); }
};

}  // namespace

void sync_editor_hooks(EditorState& s) {
    // The cast gives null for missing hooks as well as for hooks of another type, and both cases
    // install new ones. Hooks already bound to this editor are reused, so repeated calls cost
    // little.
    auto* current = dynamic_cast<EditorElementHooks*>(s.view.hooks.get());
    if (current && current->state == &s) return;
    s.view.hooks = std::make_shared<EditorElementHooks>(&s);
}

// ---------------------------------------------------------------- code actions

void toggle_code_actions(EditorState& s, EditorCx& cx) {
    using Answer = ProviderTask<std::vector<lsp::CodeAction>>;
    // Shared by the steps of one run: the open requests with their provider ids, and the actions
    // gathered so far.
    struct Pending {
        std::vector<std::pair<std::string, Answer>> asked;
        std::vector<CodeActionItem> items;
    };
    auto providers = s.extras.lsp.code_action_providers;
    ByteRange range = s.core().selections.active().range();
    // The same slot as completion, so a pending completion request is replaced by this one.
    s.extras.context_menu_task = RequestTask::start();
    auto chain = s.extras.context_menu_task.weak();
    auto pending = std::make_shared<Pending>();
    // The steps refer to this weakly, so it lives as long as the task holds it; once it is gone
    // they stop quietly.
    RequestTask::keep(chain, pending);
    // Every provider is asked up front and the answers are collected later. Without a window
    // nothing is asked, and the first step goes straight to the empty result, which clears the
    // menu.
    if (platform::Window* w = s.window(cx.app())) {
        platform::AnyEntity editor = cx.entity();
        for (const auto& p : providers) pending->asked.emplace_back(p->id(), p->code_actions(editor, range, *w, cx.app()));
    }
    Weak weak = cx.weak_entity();
    std::weak_ptr<Pending> weak_pending = pending;
    // Awaits the answers one after the other, in provider order.
    auto step = std::make_shared<std::function<void(std::size_t, platform::App&)>>();
    // The function has to call itself, and capturing its own shared pointer would form a cycle
    // that is never freed. It captures a weak one, and the task keeps the function alive.
    std::weak_ptr<std::function<void(std::size_t, platform::App&)>> weak_step = step;
    RequestTask::keep(chain, step);
    *step = [chain, weak, weak_pending, weak_step](std::size_t i, platform::App& app) {
        auto p = weak_pending.lock();
        auto next = weak_step.lock();
        if (!p || !next) return;
        // With two providers, steps 0 and 1 each await an answer and call the next step; step 2 is
        // past the end and falls through to fill the menu.
        if (i < p->asked.size()) {
            // Copied, so that each action can carry the id by which perform_code_action finds its
            // provider again.
            std::string id = p->asked[i].first;
            RequestTask::await(chain, app, std::move(p->asked[i].second),
                               [weak_pending, weak_step, i, id](const platform::Result<std::vector<lsp::CodeAction>>& answer,
                                                                platform::App& a) {
                auto held = weak_pending.lock();
                auto again = weak_step.lock();
                if (!held || !again) return;
                // A provider that failed is skipped.
                if (answer)
                    for (const auto& action : answer.value()) held->items.push_back({action, id});
                (*again)(i + 1, a);
            });
            return;
        }
        std::vector<CodeActionItem> items = std::move(p->items);
        (void)weak.update(app, [&](EditorState& st, EditorCx& c) {
            auto& menu = st.extras.context_menu.code_action_menu;
            // An empty result clears the menu whether or not the editor has focus; the focus check
            // below applies to showing new items.
            if (items.empty()) {
                menu.clear();
                c.notify();
                return;
            }
            if (!focused(st, app)) return;
            menu.show(std::move(items));
            c.notify();
        });
    };
    // Starts at index 0 through a zero delay instead of a direct call, under the same task handle
    // as the later steps.
    RequestTask::after(chain, cx.app(), platform::Duration::zero(),
                       [weak_step](platform::App& app) {
                           if (auto f = weak_step.lock()) (*f)(0, app);
                       });
}

void perform_code_action(EditorState& s, EditorCx& cx, const CodeActionItem& item) {
    for (const auto& p : s.extras.lsp.code_action_providers) {
        // The first provider with the stored id runs the action. If it has been removed since the
        // menu was filled, nothing happens.
        if (p->id() != item.provider_id) continue;
        platform::Window* w = s.window(cx.app());
        if (!w) return;
        auto task = p->perform_code_action(cx.entity(), item.action, true, *w, cx.app());
        // Detached because the task is a local that nothing else holds, and the action should go
        // on after this call returns.
        task.detach();
        return;
    }
}

}  // namespace input
