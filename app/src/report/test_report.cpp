#include "report/test_report.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include <fmt/format.h>

#include "platform/app.hpp"
#include "platform/canvas.hpp"
#include "platform/fs.hpp"
#include "platform/fs_noreplace.hpp"
#include "platform/window.hpp"

namespace quorvel {

std::shared_ptr<TestReport> TestReport::from_environment() {
    const char* path = std::getenv("QUORVEL_TEST_REPORT");
    if (!path || !*path) return nullptr;
    return std::make_shared<TestReport>(path);
}

std::string bounds_text(platform::Bounds b, const platform::Window& window) {
    const float s = window.scale_factor();
    return fmt::format("{},{},{},{}", int(b.origin.x * s), int(b.origin.y * s), int(b.size.width * s),
                       int(b.size.height * s));
}

namespace {

// Writing the file costs more than a frame. A frame after a quiet spell is
// written at once, and never sooner than `min_interval` after the last write;
// while frames keep coming (typing, scrolling) the report waits until they stop
// for `quiet`, or is written every `burst_interval` as it is then.
constexpr platform::Duration min_interval = std::chrono::milliseconds(50);
constexpr platform::Duration quiet = std::chrono::milliseconds(80);
constexpr platform::Duration burst_interval = std::chrono::milliseconds(250);

}  // namespace

platform::Instant TestReport::due() const {
    const platform::Instant frame = last_frame_at_.value_or(platform::Instant{});
    if (!written_at_) return frame;
    const platform::Instant soonest = *written_at_ + min_interval;
    if (!in_burst_) return std::max(frame, soonest);
    return std::max(soonest, std::min(frame + quiet, *written_at_ + burst_interval));
}

void TestReport::schedule(platform::App& app, platform::WindowId target) {
    std::weak_ptr<TestReport> weak = weak_from_this();
    const platform::Instant now = app.dispatcher().now();
    const platform::Instant at = due();
    app.spawn_after(at > now ? at - now : platform::Duration(0), [weak, target](platform::App& a) {
           auto s = weak.lock();
           if (!s) return;
           // More frames came meanwhile: the burst goes on.
           if (a.dispatcher().now() < s->due()) return s->schedule(a, target);
           s->scheduled_ = false;
           // The window may have closed meanwhile.
           const auto& open = a.windows();
           auto it = std::find_if(open.begin(), open.end(), [&](platform::Window* o) { return o->id() == target; });
           if (it != open.end()) s->write(**it, a);
       }).detach();
}

platform::AnyElement TestReport::probe() {
    std::weak_ptr<TestReport> weak = weak_from_this();
    return platform::AnyElement(platform::canvas(nullptr, [weak](platform::Bounds, platform::Window& w, platform::App& a) {
        auto self = weak.lock();
        if (!self) return;
        // The bounds of this frame are known once it has been drawn.
        const platform::Instant now = a.dispatcher().now();
        const bool after_quiet = !self->last_frame_at_ || now >= *self->last_frame_at_ + quiet;
        self->last_frame_at_ = now;
        if (self->scheduled_) return;
        self->scheduled_ = true;
        self->in_burst_ = !after_quiet;
        self->schedule(a, self->window.value_or(w.id()));
    }));
}

void TestReport::write(platform::Window& window, platform::App& app) {
    std::string text = "window=" + bounds_text(window.window_bounds(), window) + "\n";
    text += fmt::format("scale={}\n", window.scale_factor());
    for (const std::string& id : element_ids)
        if (auto b = window.bounds_of(platform::ElementId(id))) text += id + "=" + bounds_text(*b, window) + "\n";
    if (extra)
        for (const auto& [k, v] : extra(app)) text += k + "=" + v + "\n";
    for (const auto& [name, section] : sections_)
        for (const auto& [k, v] : section(app)) text += k + "=" + v + "\n";
    // Looked at, changed or not: the next look follows the same pacing.
    written_at_ = app.dispatcher().now();
    if (text == written_) return;
    // Only the test that drives the program reads the report, and only while it
    // runs: the swap hands it each version whole, and nothing need reach the
    // disk (a flush to it after every frame cost more than the frame itself).
    // Renaming over the report would make ext4 write the new file out first;
    // swapping the two names does not, and the old version is then let go.
    // Where names cannot be swapped the rename does it.
    const std::string temp = path_ + ".part";
    (void)platform::fs::remove_file(temp);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!(out << text) || !out.flush()) return;
    }
    if (platform::fs::exchange(temp, path_).ok()) (void)platform::fs::remove_file(temp);
    else if (!platform::fs::rename(temp, path_).ok()) return;
    written_ = text;
}

}  // namespace quorvel
