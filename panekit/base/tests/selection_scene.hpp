#pragma once
// A small window for the window-wide selection tests: a test root that paints
// the selection layer first and activates its scope on every render, and a
// minimal participant ("piece") that paints one box, reports the top part of
// it as text and records what the selection tells it.
//
// Layout (window 300 × 400): a 20 px gap at the top, then the pieces in order,
// each 200 px wide; optionally the pieces from `scroll_from` on sit in a
// scroll container of `scroll_height` px.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/global_state.hpp"
#include "base/text/selection/text_selection.hpp"
#include "base/text/selection/text_selection_layer.hpp"
#include "base/text/selection/window_selection_state.hpp"
#include "platform/div.hpp"
#include "platform/test_app.hpp"

namespace selection_scene {

using platform::App;
using platform::Bounds;
using platform::Point;
using platform::Window;
using selection::TextSelectionEvent;

struct Piece {
    selection::TextSelectionHandle handle;
    std::string text;
    float height = 50;
    float text_height = 30;  // the text covers the top of the box
    std::uint64_t scope = 0;
    bool self_scrolling = false;
    int clears = 0;
    int snapshot_events = 0;
    Bounds painted;  // the box of the last frame
    std::vector<std::optional<float>> scroll_steps;
    platform::Subscription events;

    platform::AnyElement render(Window& window, platform::Context<Piece>& cx);
};

// The painted box of a piece: hitbox in prepaint, registration in paint.
class PieceElement final : public platform::Element {
public:
    explicit PieceElement(platform::Entity<Piece> piece) : piece_(std::move(piece)) {}
    platform::LayoutId request_layout(Window& window, App& app) override {
        platform::Style s;
        s.width = platform::px(200);
        s.height = platform::px(piece_.read(app).height);
        s.flex_shrink = 0;
        return window.request_layout(s, {});
    }
    void prepaint(Bounds bounds, Window& window, App& app) override {
        hitbox_ = selection::ParticipantHitbox::insert(window, bounds);
        piece_.update(app, [&](Piece& p, auto&) { p.painted = bounds; });
    }
    void paint(Bounds bounds, Window& window, App& app) override {
        const Piece& p = piece_.read(app);
        selection::TextSelectionRegistration r;
        r.rects = {Bounds{bounds.origin, {bounds.size.width, p.text_height}}};
        r.hitbox = hitbox_;
        r.bounds = bounds;
        r.scope = p.scope;
        r.order = app.default_global<base::GlobalState>().next_selection_order++;
        r.self_scrolling = p.self_scrolling;
        p.handle.register_in_window(std::move(r), window);
    }

private:
    platform::Entity<Piece> piece_;
    selection::ParticipantHitbox hitbox_;
};

inline platform::AnyElement Piece::render(Window&, platform::Context<Piece>& cx) {
    return platform::AnyElement(PieceElement(cx.entity()));
}

// The key of a piece-relative point: its 10 px line.
inline platform::Entity<Piece> make_piece(App& app, std::string text, float height = 50) {
    auto piece = app.new_entity<Piece>([&](platform::Context<Piece>& cx) {
        Piece p{selection::TextSelectionHandle(cx.app()), std::move(text), height};
        p.events = p.handle.subscribe(cx, [](Piece& self, const TextSelectionEvent& e, platform::Context<Piece>& pcx) {
            if (e.kind == TextSelectionEvent::Kind::Snapshot) ++self.snapshot_events;
            if (e.kind == TextSelectionEvent::Kind::ScrollStep) self.scroll_steps.push_back(e.scroll_step);
            pcx.notify();
        });
        return p;
    });
    auto weak = piece.downgrade();
    const auto& handle = piece.read(app).handle;
    handle.clear_with(app, [weak](App& a) { (void)weak.update(a, [](Piece& p, auto&) { ++p.clears; }); });
    handle.copy_with(app, [weak](App& a) {
        auto p = weak.upgrade();
        return p ? p->read(a).text : std::string();
    });
    handle.resolve_content_key_with(app, [](Point at, App&) -> std::optional<selection::TextSelectionContentKey> {
        if (at.y < 0) return std::nullopt;
        return static_cast<selection::TextSelectionContentKey>(at.y / 10);
    });
    return piece;
}

struct Root {
    std::vector<platform::Entity<Piece>> pieces;
    std::vector<bool> shown;  // pieces not shown are not painted
    std::uint64_t scope = 0;
    bool layer = true;
    std::optional<std::size_t> scroll_from;
    float scroll_height = 200;
    // A strip below the pieces whose press suppresses the window selection, as a text input's does.
    bool suppressing_strip = false;

    platform::AnyElement render(Window& window, platform::Context<Root>&) {
        selection::TextSelection::activate_scope(scope, window);
        auto column = platform::Div().flex_col().size_full();
        if (layer) column = std::move(column).child(selection::TextSelectionLayer());
        column = std::move(column).child(platform::Div().h(platform::px(20)).flex_shrink(0));
        auto scroller = platform::Div().id("scroller").flex_col().overflow_y_scroll().h(platform::px(scroll_height)).flex_shrink(0);
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (i < shown.size() && !shown[i]) continue;
            if (scroll_from && i >= *scroll_from) scroller = std::move(scroller).child(platform::view(pieces[i]));
            else column = std::move(column).child(platform::view(pieces[i]));
        }
        if (scroll_from) column = std::move(column).child(std::move(scroller));
        if (suppressing_strip)
            column = std::move(column).child(platform::Div().id("strip").h(platform::px(30)).flex_shrink(0).on_mouse_down(
                platform::MouseButton::left, [](const platform::MouseDownEvent&, Window&, App& a) {
                    base::GlobalState::suppress_text_selection(a);
                }));
        return platform::AnyElement(std::move(column));
    }
};

// A test app with a window showing `texts` as pieces (50 px each unless given).
struct Scene {
    platform::TestApp t;
    platform::Entity<Root> root;
    std::unique_ptr<Window> window;

    explicit Scene(const std::vector<std::string>& texts, float height = 50, std::optional<std::size_t> scroll_from = {},
                   bool suppressing_strip = false) {
        base::GlobalState::init(t.app);
        Root r;
        for (const auto& text : texts) r.pieces.push_back(make_piece(t.app, text, height));
        r.shown.assign(texts.size(), true);
        r.scroll_from = scroll_from;
        r.suppressing_strip = suppressing_strip;
        root = t.app.new_entity<Root>([&](platform::Context<Root>&) { return std::move(r); });
        platform::WindowOptions options;
        options.size = {300, 400};
        window = t.open_window(root, options);
        t.run_until_parked();
    }

    const Piece& piece(std::size_t i) const { return root.read(t.app).pieces[i].read(t.app); }
    std::size_t count() const { return root.read(t.app).pieces.size(); }
    // A point `dy` px into piece i's box (its text covers the first 30 px), 10 px from its left.
    Point in(std::size_t i, float dy = 5) const {
        Bounds b = piece(i).painted;
        return {b.left() + 10, b.top() + dy};
    }
    std::optional<selection::TextSelectionSnapshot> snapshot(std::size_t i) const {
        return piece(i).handle.snapshot(t.app);
    }
    platform::Entity<selection::WindowSelectionState> state() const {
        auto s = selection::WindowSelectionState::existing(*window);
        if (!s) ADD_FAILURE() << "the window has no selection state";
        return *s;
    }
    const selection::WindowSelectionState& read_state() const { return state().read(t.app); }
    template <class F>
    void update_root(F f) {
        root.update(t.app, [&](Root& r, platform::Context<Root>& cx) {
            f(r);
            cx.notify();
        });
        t.run_until_parked();
    }
    void drag(Point from, Point to, platform::Modifiers m = {}) {
        window->simulate_mouse_move(from);
        window->simulate_mouse_down(from, platform::MouseButton::left, m);
        window->simulate_mouse_move(to, platform::MouseButton::left, m);
        window->simulate_mouse_up(to, platform::MouseButton::left, m);
        t.run_until_parked();
    }
    std::string copy() { return selection::TextSelection::selected_text(*window); }
};

}  // namespace selection_scene
