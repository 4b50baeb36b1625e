// The window-wide text selection with 200 pieces of text in one window: a
// pointer move during a drag (hit test, publishing, content keys) and the
// end-of-frame work when nothing changed.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "base/global_state.hpp"
#include "base/text/selection/text_selection.hpp"
#include "base/text/selection/text_selection_layer.hpp"
#include "base/text/selection/window_selection_state.hpp"
#include "platform/div.hpp"
#include "platform/test_app.hpp"

namespace panekit_base_selection_bench {
namespace {

using platform::App;
using platform::Bounds;
using platform::Window;

constexpr int kPieces = 200;
constexpr float kHeight = 10;

// The entity behind one piece of text. It keeps its selection handle together with the
// subscription to that handle, whose callback counts events in the same entity.
struct Piece {
    selection::TextSelectionHandle handle;
    int events = 0;
    platform::Subscription sub;
    platform::AnyElement render(Window&, platform::Context<Piece>& cx);
};

// Draws nothing: it takes up a fixed box and registers that box with the selection on every paint.
// The hitbox made in prepaint is kept in the element because paint needs it for the registration.
class PieceElement final : public platform::Element {
public:
    explicit PieceElement(platform::Entity<Piece> p) : piece_(std::move(p)) {}
    platform::LayoutId request_layout(Window& w, App&) override {
        platform::Style s;
        s.width = platform::px(200);
        s.height = platform::px(kHeight);
        // Keeps the height at exactly kHeight, which Scene::at relies on to find a piece.
        s.flex_shrink = 0;
        return w.request_layout(s, {});
    }
    void prepaint(Bounds b, Window& w, App&) override { hitbox_ = selection::ParticipantHitbox::insert(w, b); }
    void paint(Bounds b, Window& w, App& app) override {
        selection::TextSelectionRegistration r;
        r.rects = {b};
        r.hitbox = hitbox_;
        r.bounds = b;
        // A counter shared through the global state. Each paint takes the next number, so the
        // order of the pieces follows the order in which they are painted.
        r.order = app.default_global<base::GlobalState>().next_selection_order++;
        piece_.read(app).handle.register_in_window(std::move(r), w);
    }

private:
    platform::Entity<Piece> piece_;
    selection::ParticipantHitbox hitbox_;
};

// Defined here and not in the struct because it needs the complete PieceElement, which itself
// holds an Entity<Piece>.
platform::AnyElement Piece::render(Window&, platform::Context<Piece>& cx) {
    return platform::AnyElement(PieceElement(cx.entity()));
}

// A window with kPieces pieces in one column. The app is declared first, so it is destroyed last,
// after the window and the entities. The window's callback captures this, so a Scene must stay
// where it was built.
struct Scene {
    platform::TestApp t;
    std::vector<platform::Entity<Piece>> pieces;
    std::unique_ptr<Window> window;

    Scene() {
        // Comes before the handles are made and before the first paint reads the global state.
        base::GlobalState::init(t.app);
        for (int i = 0; i < kPieces; ++i) {
            auto p = t.app.new_entity<Piece>([](platform::Context<Piece>& cx) {
                Piece piece{selection::TextSelectionHandle(cx.app())};
                piece.sub = piece.handle.subscribe(cx, [](Piece& self, const selection::TextSelectionEvent&,
                                                          platform::Context<Piece>&) { ++self.events; });
                return piece;
            });
            p.read(t.app).handle.copy_with(t.app, [](App&) { return std::string("text"); });
            // The key splits at y 5: a y of 3 gives 0 and a y of 7 gives 1.
            p.read(t.app).handle.resolve_content_key_with(
                t.app, [](platform::Point at, App&) { return std::optional<std::uint64_t>(at.y > 5 ? 1 : 0); });
            pieces.push_back(p);
        }
        platform::WindowOptions options;
        // 200 pieces of 10 make 2,000, and 40 more leave room, so every piece fits in the window
        // without scrolling.
        options.size = {300, kPieces * kHeight + 40};
        window = t.open_window(
            [this](Window& w, App&) {
                // Runs inside the window's build callback, so the scope is activated again on each
                // build, ahead of the layer and the pieces.
                selection::TextSelection::activate_scope(0, w);
                auto column = platform::Div().flex_col().size_full().child(selection::TextSelectionLayer());
                for (auto& p : pieces) column = std::move(column).child(platform::view(p));
                return platform::AnyElement(std::move(column));
            },
            options);
        t.run_until_parked();
    }
    // A point dy below the top of a piece: at(150, 2) is {10, 1502}. This holds while the pieces
    // start at the top of the window and keep their fixed height.
    platform::Point at(int piece, float dy) const { return {10, piece * kHeight + dy}; }
};

void BM_PointerMoveDuringADragOver200Participants(benchmark::State& state) {
    Scene s;
    s.window->simulate_mouse_move(s.at(0, 2));
    s.window->simulate_mouse_down(s.at(0, 2));
    // Pressed in piece 0 and moved to piece 150 with the button held, so the drag is already under
    // way when timing starts.
    s.window->simulate_mouse_move(s.at(150, 2), platform::MouseButton::left);
    bool flip = false;
    for (auto _ : state) {
        // Two head positions in one piece: every covered participant gets a new snapshot.
        flip = !flip;
        s.window->dispatch_mouse_move({s.at(150, flip ? 3 : 7), platform::MouseButton::left, {}});
    }
    // Pieces 0 to 150, both included. The number is written by hand, so it must follow the pieces
    // used above.
    state.counters["covered"] = 151;
}
BENCHMARK(BM_PointerMoveDuringADragOver200Participants)->Unit(benchmark::kMicrosecond);

void BM_EndOfFrameWith200ParticipantsAndNoChange(benchmark::State& state) {
    Scene s;
    s.window->simulate_mouse_move(s.at(0, 2));
    s.window->simulate_mouse_down(s.at(0, 2));
    s.window->simulate_mouse_move(s.at(150, 2), platform::MouseButton::left);
    // Released where the drag ended, so the loop meets a finished selection and no drag.
    s.window->simulate_mouse_up(s.at(150, 2));
    // existing is dereferenced unchecked, so the window must already have its selection state; the
    // scene and the drag come first for that reason.
    auto st = *selection::WindowSelectionState::existing(*s.window);
    for (auto _ : state) {
        // Stamping walks over every participant, so it is left out of the time.
        state.PauseTiming();
        // As if every participant had painted in this frame.
        st.update(s.t.app, [](selection::WindowSelectionState& w, auto&) {
            for (auto& [id, entry] : w.participants) entry.frame = w.frame;
        });
        state.ResumeTiming();
        st.update(s.t.app, [&](selection::WindowSelectionState& w, auto& cx) {
            // The handlers that come back are counted but not called, so their own work is not
            // part of the time.
            auto handlers = w.finish_frame(cx.app());
            benchmark::DoNotOptimize(handlers.size());
        });
    }
}
BENCHMARK(BM_EndOfFrameWith200ParticipantsAndNoChange)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace panekit_base_selection_bench
