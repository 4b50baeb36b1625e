/*
 * Carries a text view through one frame and keeps the long-lived part in a TextViewState entity.
 * request_layout finds or creates that entity, pushes this frame's settings into it and builds the
 * element tree; prepaint places the tree and adds a hitbox. paint takes a TextViewFrame from the
 * state, makes it current while the tree paints, then registers the painted selection rectangles
 * with the window. The three must run in this order, since each uses what the one before left in
 * frame_ or state_.
 */
#include "base/text/text_view.hpp"

#include "base/global_state.hpp"
#include "base/input/actions.hpp"
#include "base/scrollbar_element.hpp"
#include "base/text/selection/text_selection.hpp"
#include "base/theme.hpp"
#include "platform/div.hpp"
#include "platform/services.hpp"
#include "platform/unicode.hpp"

namespace base {

using platform::App;
using platform::Bounds;
using platform::Window;

void TextViewDefaults::install(App& app) && { app.set_global<TextViewDefaults>(std::move(*this)); }

// The view's own style wins, then the app-wide default, then one derived from the current theme.
// The theme is read at each call, so a view without a set style follows a switch to dark mode at
// its next layout.
TextViewStyle resolve_text_view_style(const std::optional<TextViewStyle>& own, const App& app) {
    if (own) return *own;
    if (app.has_global<TextViewDefaults>()) {
        const auto& defaults = app.global<TextViewDefaults>();
        if (defaults.style) return *defaults.style;
    }
    Theme theme = Theme::global(app);
    return TextViewStyle::from_colors(theme.tokens.colors, theme.mode == ThemeMode::Dark);
}

TextView::TextView(platform::Entity<TextViewState> state)
    : id_(std::to_string(state.id().value)), state_(std::move(state)) {}

// Stores the source without parsing it; the state that parses it is made in request_layout.
TextView TextView::markdown(platform::ElementId id, std::string source) {
    TextView view(std::move(id));
    view.text_ = std::move(source);
    return view;
}

platform::LayoutId TextView::request_layout(Window& window, App& app) {
    if (!state_) {
        std::string source = text_.value_or("");
        // Keyed by the view's id, so the state, with its parse and scroll position, can be found
        // again when the TextView object is rebuilt. Two views with the same key in one place
        // would share it.
        state_ = window.element_state<platform::Entity<TextViewState>>(
            platform::ElementId("text-view-state/" + id_.key()),
            [&] { return TextViewState::create(false, source, app); });
    }
    TextViewStyle style = resolve_text_view_style(style_, app);
    CodeBlockHighlighter highlighter = code_block_highlighter_;
    if (!highlighter && app.has_global<TextViewDefaults>()) highlighter = app.global<TextViewDefaults>().code_block_highlighter;

    platform::Entity<TextViewState> state = *state_;
    state.update(app, [&](TextViewState& s, TextViewState::Cx& cx) {
        s.set_handlers(highlighter, link_click_handler_);
        // Set before the text, so that a new source is parsed with the new extensions.
        s.set_markdown_extensions(markdown_extensions_, cx);
        s.set_selectable(selectable_);
        s.set_scrollable(scrollable_);
        s.set_style(style);
        // A view built from an existing entity has no text_ and leaves the entity's text alone.
        if (text_ && *text_ != s.text()) s.set_text_in_frame(*text_, cx);  // spares copying the whole source each frame
    });
    const TextViewState& s = state.read(app);
    const std::string entity = std::to_string(state.id().value);

    platform::Div root = platform::div()
                             .id(platform::ElementId(entity + "-text-view-scroll"))
                             .style([](platform::StyleRefinement& r) { r.position = platform::Position::relative; })
                             .key_context("TextView")
                             .track_focus(s.focus_handle())
                             .on_action<input::Copy>([](const input::Copy&, Window& w, App& a) {
                                 std::string selected = selection::TextSelection::selected_text(w);
                                 std::string_view trimmed = platform::unicode::trim(selected);
                                 // A selection of nothing but white space counts as none: the
                                 // action goes on to outer handlers and the clipboard keeps its
                                 // content.
                                 if (trimmed.empty()) {
                                     a.propagate();
                                     return;
                                 }
                                 if (auto& clipboard = a.services().clipboard) clipboard->write_text(std::string(trimmed));
                             })
                             .on_action<input::SelectAll>([state](const input::SelectAll&, Window&, App& a) {
                                 // select_all_blocks returns false for a view that isn't
                                 // selectable, and the key press is then left to an outer handler.
                                 auto done = state.update(a, [](TextViewState& st, TextViewState::Cx& cx) {
                                     return st.select_all_blocks(cx);
                                 });
                                 if (!done) a.propagate();
                             })
                             .child(platform::view(state));
    if (scrollable_) {
        // Copies of a ListState share one inner state, so the scrollbar moves the very list that
        // the view draws.
        root = std::move(root).size_full().child(
            platform::div().absolute().inset(platform::px(0), platform::px(0), platform::px(0), platform::px(0)).child(
                scrollbar::Scrollbar(std::make_shared<ListState>(s.list_state()))
                    .id(platform::ElementId(entity + "-text-view-scrollbar"))));
    }
    // Applied last, so the caller's refinements come on top of the position and size set above.
    root = std::move(root).style([&](platform::StyleRefinement& r) { r.refine(refinement_); });
    frame_.root = platform::AnyElement(std::move(root));
    return frame_.root.request_layout(window, app);
}

void TextView::prepaint(Bounds bounds, Window& window, App& app) {
    frame_.root.prepaint(window, app);
    frame_.hitbox = selection::ParticipantHitbox::insert(window, bounds);
}

void TextView::paint(Bounds, Window& window, App& app) {
    if (!state_) return;
    platform::Entity<TextViewState> state = *state_;
    auto frame = state.update(app, [&](TextViewState& s, TextViewState::Cx& cx) {
        // Drops the rectangles of the previous frame before new ones are gathered.
        if (s.selectable()) s.selection_adapter().rects.clear();
        return s.paint_frame(window, cx);
    });
    // The frame is current just while the tree paints. Push and pop must stay paired, or text
    // painted later would find this view's frame.
    push_text_view(app, frame);
    frame_.root.paint(window, app);
    pop_text_view(app);
    if (!selectable_) return;
    std::uint64_t order = 0;
    {
        // Grows by one for each selectable view painted, so the order follows the painting order.
        auto& global = app.default_global<GlobalState>();
        order = global.next_selection_order++;
    }
    state.update(app, [&](TextViewState& s, TextViewState::Cx&) {
        auto& adapter = s.selection_adapter();
        // Has to come after the tree has painted and before register_view, which reads the
        // rectangles from the adapter.
        adapter.rects = std::move(frame->rects);
        platform::Point offset = s.scrollable() ? s.list_state().offset() : platform::Point{};
        adapter.register_view(frame_.hitbox, s.bounds(), order, s.scrollable(), window, offset);
    });
}

std::string Text::get_text(const App& app) const {
    if (const auto* plain = std::get_if<std::string>(&content_)) return *plain;
    const auto& view = std::get<std::shared_ptr<TextView>>(content_);
    return view ? view->plain_text(app) : std::string();
}

// With a state this is the source of the document last parsed, which can lag behind a long text
// still with the worker.
std::string TextView::plain_text(const App& app) const {
    if (state_) return text_of(state_->read(app).parsed().document.source);
    return text_.value_or("");
}

}  // namespace base
