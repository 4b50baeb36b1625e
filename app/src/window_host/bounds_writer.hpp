#pragma once
// Remembers the main window's geometry in state.json without writing the
// whole file for every move event of a drag: a change is written at most once
// per 500 ms, the last change of a move or resize always within 500 ms of it,
// and at once on `flush` (window close, quit). Changes while the window is in
// full screen are ignored, so the last windowed geometry is what the next
// start uses; sizes that are not positive are ignored too. UI thread only.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/geometry.hpp"
#include "platform/task.hpp"

namespace platform {
class App;
}

namespace quorvel {

struct SavedBounds {
    std::optional<std::string> display_id;
    platform::Bounds bounds;
    bool operator==(const SavedBounds& o) const {
        return display_id == o.display_id && bounds.origin.x == o.bounds.origin.x &&
               bounds.origin.y == o.bounds.origin.y && bounds.size == o.bounds.size;
    }
};

class BoundsWriter : public std::enable_shared_from_this<BoundsWriter> {
public:
    static constexpr std::chrono::milliseconds interval{500};
    using Save = std::function<void(const SavedBounds&)>;

    // `save` defaults to writing state.json.
    static std::shared_ptr<BoundsWriter> create(platform::App& app, Save save = {});

    void changed(const SavedBounds& bounds, bool fullscreen);
    void flush();
    bool pending() const { return pending_.has_value(); }

private:
    void write_pending();
    BoundsWriter(platform::App& app, Save save) : app_(app), save_(std::move(save)) {}
    platform::App& app_;
    Save save_;
    std::optional<SavedBounds> pending_;
    std::optional<SavedBounds> written_;
    platform::Task<void> timer_;
};

}  // namespace quorvel
