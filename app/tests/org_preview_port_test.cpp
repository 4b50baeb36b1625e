// The main view's preview port over the live preview: the note converted and
// drawn, and link clicks going to the callback set last.
#include "main_view/org_preview_port.hpp"

#include <gtest/gtest.h>

#include "base/init.hpp"
#include "platform/scene.hpp"
#include "platform/test_app.hpp"

namespace org_preview_port_test {

namespace {

TEST(OrgPreviewPort, ShowsTheNoteAndForwardsLinks) {
    platform::TestApp t;
    base::init(t.app);
    auto port = quorvel::make_org_preview_port(t.app);
    // The lambda holds `port` by reference and runs when the window draws, so `port` is declared
    // before `window` and is destroyed after it.
    auto window = t.open_window([&](platform::Window& w, platform::App& app) { return port->render(w, app); });
    port->update_content("* Port heading\n\nBody text with [[https://example.org][a site]].", quorvel::Path("/notes/a.org"), 14, platform::hsla(0.6f, 1, 0.5f, 1),
                         t.app);
    t.run_until_parked();
    window->refresh();
    t.run_until_parked();
    bool heading = false;
    // The run's text is compared as a whole, so the star of the Org heading must be gone from what
    // is drawn.
    for (const auto* run : window->scene().all<platform::GlyphRun>()) heading = heading || run->text == "Port heading";
    EXPECT_TRUE(heading);

    std::vector<std::string> first, second;
    port->set_on_link_click([&](std::string_view url, platform::Window&, platform::App&) {
        first.emplace_back(url);
        return true;
    });
    port->set_on_link_click([&](std::string_view url, platform::Window&, platform::App&) {
        second.emplace_back(url);
        return true;
    });
    window->refresh();
    t.run_until_parked();
    std::optional<platform::Point> link;
    // The point to click is 4 units right of where the first glyph starts and 4 above the run's
    // origin, which puts it on the link's letters. The glyph check keeps `front()` off an empty
    // list.
    for (const auto* run : window->scene().all<platform::GlyphRun>())
        if (run->text == "a site" && !run->glyphs.empty())
            link = platform::Point{run->origin.x + run->glyphs.front().x + 4, run->origin.y - 4};
    // Stops the test here if no link was drawn, since `*link` is read next.
    ASSERT_TRUE(link);
    window->simulate_mouse_move(*link);
    window->simulate_click(*link);
    t.run_until_parked();
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second, std::vector<std::string>{"https://example.org"});
    EXPECT_TRUE(t.url_opener().opened.empty());  // taken by the callback
}

}  // namespace

}  // namespace org_preview_port_test
