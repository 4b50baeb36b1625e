/*
 * Keeps the newest geometry in one pending slot, which a single timer or a `flush` empties through
 * `write_pending`. Changes at 0, 200 and 400 ms thus give one write at about 500 ms, with the
 * bounds of the last.
 */
#include "window_host/bounds_writer.hpp"

#include "org_core/state.hpp"
#include "platform/app.hpp"

namespace quorvel {

std::shared_ptr<BoundsWriter> BoundsWriter::create(platform::App& app, Save save) {
    if (!save)
        save = [](const SavedBounds& b) {
            settings::AppState::save_window_bounds(b.display_id, b.bounds.size.width, b.bounds.size.height,
                                                   b.bounds.origin.x, b.bounds.origin.y);
        };
    return std::shared_ptr<BoundsWriter>(new BoundsWriter(app, std::move(save)));
}

void BoundsWriter::changed(const SavedBounds& bounds, bool fullscreen) {
    if (fullscreen) return;
    // Written as a negated comparison so that NaN is refused too.
    if (!(bounds.bounds.size.width > 0) || !(bounds.bounds.size.height > 0)) return;
    pending_ = bounds;
    // A write is already due: it takes these bounds with it.
    if (!timer_.is_empty() && !timer_.is_ready()) return;
    // Weak, so a waiting timer does not keep the writer alive.
    std::weak_ptr<BoundsWriter> weak = weak_from_this();
    timer_ = app_.spawn_after(interval, [weak](platform::App&) {
        if (auto self = weak.lock()) self->write_pending();
    });
}

void BoundsWriter::flush() {
    timer_ = {};
    write_pending();
}

void BoundsWriter::write_pending() {
    if (!pending_) return;
    SavedBounds b = std::move(*pending_);
    // Cleared before the comparison, so `pending()` turns false even when equal bounds need no
    // write.
    pending_.reset();
    if (written_ && *written_ == b) return;
    save_(b);
    written_ = b;
}

}  // namespace quorvel
