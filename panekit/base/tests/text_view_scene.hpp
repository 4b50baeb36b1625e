/*
 * Sets up a complete application with one window, so that tests can drive rich text views through
 * real frames and input. A Scene creates one state per HTML text, and its window builder wraps
 * those states in new elements on each render, passing each through `decorate`. Tests change a
 * state or `decorate`, call redraw() to get a settled frame, then read the state or the painted
 * glyph runs. Updating a state does not itself draw, so checks on painted output need that redraw
 * first.
 */
#pragma once
// A headless window (fake text system: 16 px text, 8 px a character, 20 px
// rows) holding rich text views over HTML, stacked in a column under the
// window's selection layer, each `view_height` px tall when scrollable.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/init.hpp"
#include "base/text/copy.hpp"
#include "base/text/selection/text_selection.hpp"
#include "base/text/selection/text_selection_layer.hpp"
#include "base/text/text_view.hpp"
#include "platform/div.hpp"
#include "platform/scene.hpp"
#include "platform/test_app.hpp"

namespace text_view_scene {

using platform::App;
using platform::Bounds;
using platform::Point;
using platform::Window;
using State = platform::Entity<base::TextViewState>;

// "<p>p0</p><p>p1</p>…", one paragraph per block.
inline std::string paragraphs(std::size_t n, const std::string& word = "p") {
    // The number makes each paragraph's text unique, so a block can be found by its text; n = 0
    // gives an empty document.
    std::string html;
    for (std::size_t i = 0; i < n; ++i) html += "<p>" + word + std::to_string(i) + "</p>";
    return html;
}

struct Scene {
    // Declared first and so destroyed last: the states and the window are gone before the
    // application they belong to.
    platform::TestApp t;
    std::vector<State> views;
    bool scrollable = true;
    float view_height = 200;
    std::unique_ptr<Window> window;
    // Returns the view unchanged until a test replaces it. It is initialised before the
    // constructor body runs, so the first render can already call it.
    std::function<base::TextView(base::TextView)> decorate = [](base::TextView v) { return v; };

    explicit Scene(const std::vector<std::string>& htmls, bool scroll = true, platform::Size size = {400, 450},
                   float height = 200)
        : scrollable(scroll), view_height(height) {
        base::init(t.app);
        for (const auto& html : htmls) views.push_back(base::TextViewState::html(html, t.app));
        platform::WindowOptions options;
        options.size = size;
        window = t.open_window(
            [this](Window& w, App&) {
                selection::TextSelection::activate_scope(0, w);
                platform::Div column = platform::div().flex_col().size_full().child(selection::TextSelectionLayer());
                for (const auto& v : views) {
                    // Without flex_shrink(0) a full column could squeeze its views, and positions
                    // computed from view_height would no longer fit.
                    platform::Div slot = platform::div().w(platform::percent(100)).flex_shrink(0);
                    if (scrollable) slot = std::move(slot).h(platform::px(view_height));
                    column = std::move(column).child(
                        std::move(slot).child(decorate(base::TextView(v).scrollable(scrollable))));
                }
                return platform::AnyElement(std::move(column));
            },
            options);
        // The constructor returns after the first frames have settled, so tests can click and
        // measure straight away.
        t.run_until_parked();
    }

    const base::TextViewState& view(std::size_t i = 0) const { return views[i].read(t.app); }
    template <class F>
    void update(std::size_t i, F f) {
        views[i].update(t.app, [&](base::TextViewState& s, base::TextViewState::Cx& cx) { f(s, cx); });
    }
    void redraw() {
        window->refresh();
        t.run_until_parked();
    }
    void set_text(std::size_t i, std::string text) {
        update(i, [&](base::TextViewState& s, base::TextViewState::Cx& cx) { s.set_text(std::move(text), cx); });
    }
    std::vector<std::string> painted_texts() const {
        std::vector<std::string> out;
        // Texts come in paint order, one entry per glyph run, and can include blocks painted
        // outside the visible area.
        for (const auto* run : window->scene().all<platform::GlyphRun>()) out.push_back(run->text);
        return out;
    }
    bool painted(const std::string& text) const {
        for (const auto& s : painted_texts())
            if (s == text) return true;
        return false;
    }
    void drag(Point from, Point to) {
        window->simulate_mouse_move(from);
        window->simulate_mouse_down(from);
        // The left button is passed to mark it as held, which makes this move a drag and not a
        // hover.
        window->simulate_mouse_move(to, platform::MouseButton::left);
        window->simulate_mouse_up(to);
        t.run_until_parked();
    }
};

// Selects [start, end) of a paragraph block's text, as an inline element would.
inline void select_in(const base::BlockNode& block, std::size_t start, std::size_t end) {
    // Blocks that are not paragraphs are left as they are.
    if (const auto* p = block.get<base::Paragraph>()) p->state->set_selection(base::ByteRange{start, end});
}

}  // namespace text_view_scene
