/*
 * Parses HTML, draws the resulting blocks once in a test window, and sets selections directly on
 * the inline states, without simulating a mouse drag. Scene draws in its constructor, so the
 * states already hold rendered text when select_all reads their lengths. A test that changes the
 * document, context or width calls redraw to bring the window up to date.
 */
#pragma once
// A headless window that draws a parsed rich text document through the block
// renderer (fake text system: 16 px text, 8 px a character, 20 px rows), and
// helpers to select what the renderers put into the inline states.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/text/document.hpp"
#include "base/text/format/html.hpp"
#include "base/text/render.hpp"
#include "platform/div.hpp"
#include "platform/test_app.hpp"

namespace rich_text_scene {

// A failed parse records a test failure that shows the HTML and yields a default document, so the
// calling test keeps running.
inline base::ParsedDocument parse(const std::string& html) {
    auto doc = html::parse(html);
    EXPECT_TRUE(doc.ok()) << html;
    return doc ? std::move(*doc) : base::ParsedDocument{};
}

struct Scene {
    platform::TestApp t;
    base::ParsedDocument document;
    base::NodeContext context;
    std::unique_ptr<platform::Window> window;
    float width = 600;

    explicit Scene(base::ParsedDocument doc, base::NodeContext ctx = {}, float w = 600)
        : document(std::move(doc)), context(std::move(ctx)), width(w) {
        // The callback captures this and reads the members again on each draw, so a Scene has to
        // stay at the same address while its window lives.
        window = t.open_window([this](platform::Window& win, platform::App& app) {
            auto render = base::render_root(document, context);
            platform::Div column = platform::div().w(platform::px(width)).flex_col();
            for (std::size_t i = 0; i < document.blocks->size(); ++i) column = std::move(column).child(render(i, win, app));
            return platform::AnyElement(std::move(column));
        });
        t.run_until_parked();
    }
    void redraw() {
        window->refresh();
        t.run_until_parked();
    }
    const base::BlockNode& block(std::size_t i) const { return (*document.blocks)[i]; }
};

// Every state of the paragraph selected over the whole text the renderer gave it.
inline void select_all(const base::Paragraph& p) {
    auto all = [](const base::SharedInlineState& s) {
        if (s) s->set_selection(base::ByteRange{0, base::text_of(s->text()).size()});
    };
    for (const auto& run : p.children) all(run.state);
    all(p.state);
}

inline void select_all(const base::BlockNode& block) {
    std::visit(
        [](const auto& node) {
            using T = std::decay_t<decltype(node)>;
            // Paragraph has to be tested before the children branch: it has children too, but
            // those are inline runs, not blocks to recurse into.
            if constexpr (std::is_same_v<T, base::Paragraph>) select_all(node);
            else if constexpr (std::is_same_v<T, base::BlockNode::Heading>) select_all(node.paragraph);
            else if constexpr (requires { node.children; }) {
                for (const auto& c : node.children) select_all(c);
            } else if constexpr (std::is_same_v<T, base::CodeBlock>) {
                for (const auto& s : {node.state, node.gutter_state})
                    s->set_selection(base::ByteRange{0, base::text_of(s->text()).size()});
            } else if constexpr (std::is_same_v<T, base::Table>) {
                for (const auto& row : node.rows)
                    for (const auto& cell : row) select_all(cell.paragraph);
            }
        },
        block.node);
}

}  // namespace rich_text_scene
