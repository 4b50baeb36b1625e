#include "report/test_report.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include <fmt/format.h>

#include "platform/app.hpp"
#include "platform/canvas.hpp"
#include "platform/fs.hpp"
#include "platform/window.hpp"

namespace quorvel {

std::shared_ptr<TestReport> TestReport::from_environment() {
    const char* path = std::getenv("QUORVEL_TEST_REPORT");
    if (!path || !*path) return nullptr;
    return std::make_shared<TestReport>(path);
}

std::string bounds_text(platform::Bounds b) {
    return fmt::format("{},{},{},{}", int(b.origin.x), int(b.origin.y), int(b.size.width), int(b.size.height));
}

platform::AnyElement TestReport::probe() {
    std::weak_ptr<TestReport> weak = weak_from_this();
    return platform::AnyElement(platform::canvas(nullptr, [weak](platform::Bounds, platform::Window& w, platform::App& a) {
        auto self = weak.lock();
        if (!self || self->scheduled_) return;
        // The bounds of this frame are known once it has been drawn.
        self->scheduled_ = true;
        platform::WindowId target = self->window.value_or(w.id());
        // Writing the file costs more than a frame: a burst of frames (typing)
        // writes it at most every 50 ms, the last one as it is then.
        constexpr platform::Duration min_interval = std::chrono::milliseconds(50);
        const platform::Instant now = a.dispatcher().now();
        const platform::Duration wait =
            self->written_at_ && now < *self->written_at_ + min_interval ? *self->written_at_ + min_interval - now
                                                                         : platform::Duration(0);
        a.spawn_after(wait, [weak, target](platform::App& app) {
             auto s = weak.lock();
             if (!s) return;
             s->scheduled_ = false;
             // The window may have closed meanwhile.
             const auto& open = app.windows();
             auto it = std::find_if(open.begin(), open.end(), [&](platform::Window* o) { return o->id() == target; });
             if (it != open.end()) s->write(**it, app);
         }).detach();
    }));
}

void TestReport::write(platform::Window& window, platform::App& app) {
    std::string text = "window=" + bounds_text(window.window_bounds()) + "\n";
    for (const std::string& id : element_ids)
        if (auto b = window.bounds_of(platform::ElementId(id))) text += id + "=" + bounds_text(*b) + "\n";
    if (extra)
        for (const auto& [k, v] : extra(app)) text += k + "=" + v + "\n";
    for (const auto& [name, section] : sections_)
        for (const auto& [k, v] : section(app)) text += k + "=" + v + "\n";
    if (text == written_) return;
    // Only the test that drives the program reads the report, and only while it
    // runs: the rename hands it each version whole, and nothing need reach the
    // disk (a flush to it after every frame cost more than the frame itself).
    const std::string temp = path_ + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!(out << text) || !out.flush()) return;
    }
    if (!platform::fs::rename(temp, path_).ok()) return;
    written_ = text;
    written_at_ = app.dispatcher().now();
}

}  // namespace quorvel
