/*
 * Wraps the base text view and adds component styling to it. The work happens in request_layout,
 * which hands the resolved style and, where needed, a matching highlighter to base_ before laying
 * it out; prepaint and paint then just forward to that same base_.
 */
#include "component/text/text_view.hpp"

#include "component/text/code_block_highlighter.hpp"
#include "component/text/rich_text_highlighter.hpp"
#include "component/theme/theme.hpp"
#include "platform/window.hpp"

namespace component {

namespace {

// The highlighter a styled view made for its highlight theme.
struct KeptHighlighter {
    // The theme that highlighter was built for; a different one triggers a rebuild.
    SharedHighlightTheme theme;
    base::CodeBlockHighlighter highlighter;
};

}  // namespace

TextView::TextView(platform::Entity<base::TextViewState> state) : base_(base::TextView(std::move(state))) {}

TextView TextView::markdown(platform::ElementId id, std::string source) {
    return TextView(base::TextView::markdown(std::move(id), std::move(source)));
}

platform::LayoutId TextView::request_layout(platform::Window& window, platform::App& app) {
    if (style_) {
        const SharedHighlightTheme& highlight = style_->highlight_theme;
        // With no highlight theme, or the default light one, base_ keeps the highlighter it
        // already has.
        if (highlight && highlight != HighlightTheme::default_light()) {
            // The state lives in the window under a key derived from this view's id, so the
            // highlighter is reused from one layout to the next.
            auto& kept = window.element_state<KeptHighlighter>(
                platform::ElementId("text-view-highlighter/" + id().key()), [] { return KeptHighlighter{}; });
            if (kept.theme != highlight) {
                kept.theme = highlight;
                kept.highlighter =
                    text::rich_text_code_block_highlighter(text::component_code_block_highlighter(highlight));
            }
            std::move(base_).code_block_highlighter(kept.highlighter);
        }
        // The leading :: is needed because plain text would find component::text first. Resolving
        // at each layout picks up changes to the global theme.
        std::move(base_).style(::text::resolve_component_style(*style_, Theme::global(app)));
    }
    return base_.request_layout(window, app);
}

void TextView::prepaint(platform::Bounds bounds, platform::Window& window, platform::App& app) {
    base_.prepaint(bounds, window, app);
}

void TextView::paint(platform::Bounds bounds, platform::Window& window, platform::App& app) {
    base_.paint(bounds, window, app);
}

}  // namespace component
