/*
 * Drives the update feature from check to restart with fakes in place of the network, installer,
 * browser and worker thread. FakeUpdateWorld builds a set of services whose callbacks record their
 * arguments and give prepared answers; UpdateHarness installs them as a global of the test app and
 * works the header button by element id. A test sets the answers, triggers a check or click, lets
 * the app run until it is parked, then compares the recordings, the log and the button.
 * Installation work waits in one static list until run_pending_work, so a test can look at the
 * state between download and install.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "actions/actions.hpp"
#include "platform/pango_text_system.hpp"
#include "platform/raster.hpp"
#include "globals/app_globals.hpp"
#include "startup/global_actions.hpp"
#include "update/update_checks.hpp"
#include "update/update_flow.hpp"
#include "update/update_services.hpp"
#include "view_harness.hpp"

namespace update_test {

namespace {

using namespace std::chrono_literals;
using quorvel::UpdateServices;

// The defaults describe an update that can be installed in place, with both an archive and a
// signature. Passing std::nullopt for one of them takes that part away and sends the flow to the
// release page instead. The version is 0.1.12 whatever the URL says, which is newer than the
// 0.1.11 the checks send.
update::UpdateAvailable offered(std::string url = "https://example.org/releases/0.1.12",
                                std::optional<std::string> zip_url = "https://example.org/q.zip",
                                std::optional<std::string> signature = "c2lnbmF0dXJl") {
    update::UpdateAvailable u;
    u.url = std::move(url);
    u.zip_url = std::move(zip_url);
    u.zip_signature = std::move(signature);
    u.version = *update::parse_version("0.1.12");
    return u;
}

// Work handed to the fake worker waits here until the test runs it, so the
// UI thread can be seen going on meanwhile.
std::vector<std::function<void()>>& pending_work() {
    // The static list outlives a single test, so UpdateHarness empties it before use.
    static std::vector<std::function<void()>> work;
    return work;
}
// Reports success as soon as the work is queued, though nothing has run yet. It is a plain
// function without captures, so its address can serve as start_worker.
platform::Result<void> queue_worker(std::function<void()> work) {
    pending_work().push_back(std::move(work));
    return platform::success();
}
void run_pending_work() {
    // The list is moved out before the loop, so work that queues more work adds to the shared list
    // and not to the vector being walked. Such additions wait for the next call.
    auto work = std::move(pending_work());
    // A moved-from vector is valid but its contents are unspecified; clearing it makes the list
    // surely empty.
    pending_work().clear();
    for (auto& w : work) w();
}

// Recording stand-ins for everything outside the application.
struct FakeUpdateWorld {
    // The callbacks built by services() capture this and read the answers when they are called, so
    // a changed check_answer, download_ok, install_answer or bundle takes effect at once. The
    // exception is public_key, which is copied while services() runs. The object must stay at its
    // address as long as the callbacks may be called.
    std::vector<std::string> checks, downloads, opened, restarts;
    std::vector<std::string> installs;  // "signature → bundle"
    update::CheckResult check_answer;
    bool download_ok = true;
    platform::Result<void> install_answer = platform::success();
    std::optional<platform::fs::Path> bundle = platform::fs::Path("/home/ada/Applications/quorvel");
    std::string public_key = "a2V5";
    std::optional<platform::fs::Path> download_folder;

    std::shared_ptr<const UpdateServices> services() {
        auto s = std::make_shared<UpdateServices>();
        // Answers before it returns, so no network or timer is involved; the version sent is
        // recorded first for the tests to compare.
        s->check = [this](std::string current, update::OneShot<update::CheckResult> done) {
            checks.push_back(current);
            done(check_answer);
        };
        // The URL is recorded before the outcome is chosen, so a failed attempt counts as a
        // download too. Failure is reported as std::nullopt through the same done callback that
        // carries a successful result.
        s->download = [this](std::string url, update::DownloadProgress progress, update::OneShot<update::DownloadResult> done) {
            downloads.push_back(url);
            if (!download_ok) return done(std::nullopt);
            // The shared pointer to the folder travels inside the result, so the archive stays on
            // disk while the receiver still holds it and the folder goes with the last holder.
            auto folder = std::make_shared<platform::fs::TempDir>(std::move(platform::fs::TempDir::create("update-flow-test")).value());
            // Just the path is kept. Holding the folder itself here would keep it alive and defeat
            // the tests that expect it to be removed.
            download_folder = folder->path();
            // The temporary stream is closed at the end of this statement, so the archive is fully
            // written before done hands it on.
            std::ofstream(folder->path() / "update.zip") << "zip";
            progress(3, std::nullopt);
            done(update::DownloadedUpdate{folder->path() / "update.zip", folder});
        };
        s->install = [this](const platform::fs::Path& zip, const std::string& signature, const platform::fs::Path& bundle_root) {
            // The archive is recorded by its file name alone, since the temporary folder in front
            // of it is not known in advance. A full entry reads "update.zip c2lnbmF0dXJl →
            // /home/ada/Applications/quorvel".
            installs.push_back(zip.filename().string() + " " + signature + " → " + bundle_root.string());
            return install_answer;
        };
        // Installation goes to the queue instead of a thread, which leaves the moment it runs to
        // the test.
        s->start_worker = &queue_worker;
        s->public_key = public_key;
        s->open_url = [this](const std::string& url) -> platform::Result<void> {
            opened.push_back(url);
            return platform::success();
        };
        s->bundle_path = [this] { return bundle; };
        s->restart = [this](const quorvel::LaunchCommand& c) { restarts.push_back(c.executable.string()); };
        return s;
    }
};

// The base class builds the window and view first; world exists by the time the constructor body
// runs, so its services can be installed there.
struct UpdateHarness : CommandHarness {
    UpdateHarness() {
        // Work left by an earlier test holds captures from objects that are gone, so it must be
        // dropped and not run.
        pending_work().clear();
        t.app.set_global(quorvel::UpdateServicesGlobal{world.services()});
    }
    // Builds a fresh set of services and replaces the global. This is required after a change to
    // public_key, whose old value stays in the services already installed.
    void install_services() { t.app.set_global(quorvel::UpdateServicesGlobal{world.services()}); }
    // Puts the update straight into the view, without a check. The notify asks for a redraw and
    // the run lets it happen, so the button has bounds before a click looks for them.
    void offer(update::UpdateAvailable u) {
        with([&](AppView& v, AppView::Cx& cx) {
            v.update_available = std::move(u);
            cx.notify();
        });
        t.run_until_parked();
    }
    // Clicks the middle of the element: one at x 100 with width 80 is hit at x 140. An id without
    // bounds fails the test, but the assertion leaves just this function, and the caller goes on.
    void click(const char* id) {
        auto b = window->bounds_of(id);
        ASSERT_TRUE(b) << id;
        window->simulate_click({b->origin.x + b->size.width / 2, b->origin.y + b->size.height / 2});
        t.run_until_parked();
    }
    // The header's update button: its id and label, or "" when there is none.
    std::string button() {
        // The restart button has an id of its own and is looked for first. The two other states
        // share the id update-available, so the label is derived from the view's
        // update_downloading flag and not read from the drawn text.
        if (window->bounds_of("restart-to-update")) return "Restart to update";
        if (!window->bounds_of("update-available")) return "";
        return read().update_downloading ? "Downloading updates..." : "Update";
    }
    FakeUpdateWorld world;
};

// Runs the check twice on one view: first with no newer version, which must leave the header
// without a button, then with an offer. The recordings add up over both runs.
TEST(UpdateChecks, TheAutomaticCheckOffersANewerVersionOnTheMainView) {
    UpdateHarness h;
    auto cell = std::make_shared<quorvel::MainViewCell>();
    // The cell is how the check finds the main view. It gets a weak handle, so it does not keep
    // the view alive.
    cell->set(quorvel::AppView::weak_view(h.view->downgrade()));

    h.world.check_answer = std::nullopt;  // the same version or older
    h.install_services();
    quorvel::run_automatic_update_check(h.t.app, cell);
    h.t.run_until_parked();
    EXPECT_FALSE(h.read().update_available);
    EXPECT_EQ(h.button(), "");

    h.world.check_answer = offered();
    h.install_services();
    quorvel::run_automatic_update_check(h.t.app, cell);
    h.t.run_until_parked();
    ASSERT_TRUE(h.read().update_available);
    EXPECT_EQ(h.read().update_available->url, "https://example.org/releases/0.1.12");
    EXPECT_EQ(h.button(), "Update");
    EXPECT_EQ(h.logs.count("Update available: v0.1.12"), 1);
    // Both runs sent the current version, 0.1.11, including the one that found nothing.
    EXPECT_EQ(h.world.checks, (std::vector<std::string>{"0.1.11", "0.1.11"}));
    EXPECT_TRUE(h.world.opened.empty());
}

// Three ways for an offer to have no view to go to: a cell that was not filled, no cell at all,
// and a view released after the check was started.
TEST(UpdateChecks, AnEmptyCellOrAViewGoneDropsTheUpdate) {
    UpdateHarness h;
    h.world.check_answer = offered();
    h.install_services();
    quorvel::run_automatic_update_check(h.t.app, std::make_shared<quorvel::MainViewCell>());
    quorvel::run_automatic_update_check(h.t.app, nullptr);
    h.t.run_until_parked();
    EXPECT_FALSE(h.read().update_available);

    auto cell = std::make_shared<quorvel::MainViewCell>();
    cell->set(quorvel::AppView::weak_view(h.view->downgrade()));
    quorvel::run_automatic_update_check(h.t.app, cell);
    // Released before run_until_parked, so the pending answer meets a weak handle whose view has
    // gone.
    h.view.reset();  // the window closed before the answer came
    h.t.run_until_parked();
    // All three checks share one log, and the line is written even where the offer is then
    // dropped: 1 for the empty cell, 1 for the null cell, 1 for the released view.
    EXPECT_EQ(h.logs.count("Update available: v0.1.12"), 3);
}

// The action is dispatched on the app and not on a window. Its result shows in the log or the
// browser, whereas the automatic check puts it in the header.
TEST(UpdateChecks, TheManualCheckOpensTheReleasePageOrLogsNone) {
    UpdateHarness h;
    auto handlers = quorvel::register_global_actions(h.t.app);
    h.world.check_answer = std::nullopt;
    h.install_services();
    h.t.app.dispatch_action(quorvel::CheckForUpdates{});
    h.t.run_until_parked();
    EXPECT_EQ(h.logs.count("No update available (current: 0.1.11)"), 1);
    EXPECT_TRUE(h.world.opened.empty());

    h.world.check_answer = offered();
    h.install_services();
    h.t.app.dispatch_action(quorvel::CheckForUpdates{});
    h.t.run_until_parked();
    EXPECT_EQ(h.world.opened, std::vector<std::string>{"https://example.org/releases/0.1.12"});
    EXPECT_FALSE(h.read().update_available);  // the manual check does not touch the view
}

TEST(UpdateChecks, TheManualCheckOfABuildThatCannotCheckSaysSo) {
    UpdateHarness h;
    auto handlers = quorvel::register_global_actions(h.t.app);
    // services() returns a pointer to const, so a copy is made to change can_check. The copied
    // callbacks still point to h.world, which is why its recordings can prove that no check was
    // made.
    auto services = std::make_shared<UpdateServices>(*h.world.services());
    services->can_check = false;
    h.t.app.set_global(quorvel::UpdateServicesGlobal{services});
    h.t.app.dispatch_action(quorvel::CheckForUpdates{});
    h.t.run_until_parked();
    EXPECT_EQ(h.message(), std::string(quorvel::no_update_source_message));
    EXPECT_TRUE(h.world.checks.empty());
    EXPECT_TRUE(h.world.opened.empty());
}

// Uses a bare TestApp without the harness, so no fake services are installed and the action meets
// the defaults of the build.
TEST(UpdateChecks, TheStandardServicesOfADefaultBuild) {
    platform::TestApp t;
    CapturedLogs logs;
    auto handlers = quorvel::register_global_actions(t.app);
    // No manifest URL built in: no request (and no main window to say so in).
    t.app.dispatch_action(quorvel::CheckForUpdates{});
    t.run_until_parked();
    EXPECT_EQ(logs.count("Update check not configured"), 1);
    auto standard = UpdateServices::standard();
    EXPECT_FALSE(standard->can_check);
    EXPECT_TRUE(standard->public_key.empty());
    // Only web pages over TLS reach the browser: a file or a launcher would run a program.
    for (const char* url : {"file:///usr/bin/xterm", "/usr/share/applications/xterm.desktop", "http://example.org/r",
                            "javascript:alert(1)"})
        EXPECT_FALSE(standard->open_url(url).ok()) << url;
}

// In each row one requirement for an in-place install is missing and the other three are met, so a
// failure points to the check for that one.
TEST(UpdateFlow, WhatCannotBeInstalledInPlaceOpensTheReleasePage) {
    struct Case {
        const char* name;
        update::UpdateAvailable update;
        std::string key;
        bool bundle;
    };
    const Case cases[] = {
        {"no archive", offered("https://example.org/r", std::nullopt), "a2V5", true},
        {"no signature", offered("https://example.org/r", "https://example.org/q.zip", std::nullopt), "a2V5", true},
        {"no key built in", offered("https://example.org/r"), "", true},
        {"no installation to replace", offered("https://example.org/r"), "a2V5", false},
    };
    for (const Case& c : cases) {
        // A new harness per case gives empty recordings, so the exact comparison of opened sees
        // one click.
        UpdateHarness h;
        // Set before install_services, because the key is copied into the services when they are
        // built.
        h.world.public_key = c.key;
        if (!c.bundle) h.world.bundle = std::nullopt;
        h.install_services();
        h.offer(c.update);
        h.click("update-available");
        EXPECT_EQ(h.world.opened, std::vector<std::string>{"https://example.org/r"}) << c.name;
        EXPECT_TRUE(h.world.downloads.empty()) << c.name;
        // The offer is still there after the page has opened, so the button can be used again.
        EXPECT_EQ(h.button(), "Update") << c.name;
    }
}

// Follows the button through "Update", "Downloading updates..." and "Restart to update". The fake
// download completes during the click, so the middle state seen here is the wait for the
// installation.
TEST(UpdateFlow, ASuccessfulInstallAsksForARestartWithoutBlockingTheUiThread) {
    UpdateHarness h;
    h.offer(offered());
    h.click("update-available");
    EXPECT_EQ(h.world.downloads, std::vector<std::string>{"https://example.org/q.zip"});
    // The archive is here; its installation waits on the worker, the UI goes on.
    EXPECT_EQ(h.button(), "Downloading updates...");
    EXPECT_TRUE(h.world.installs.empty());
    h.click("update-available");  // disabled: no second download
    EXPECT_EQ(h.world.downloads.size(), 1u);
    // One item proves that the install was handed to the worker once; run_pending_work then plays
    // the worker's part.
    ASSERT_EQ(pending_work().size(), 1u);
    run_pending_work();
    // The install has returned by now, but its outcome reaches the view through the app's own
    // queue, which must be run before the button changes.
    h.t.run_until_parked();
    EXPECT_EQ(h.world.installs, std::vector<std::string>{"update.zip c2lnbmF0dXJl → /home/ada/Applications/quorvel"});
    EXPECT_EQ(h.button(), "Restart to update");
    EXPECT_TRUE(h.world.opened.empty());
    ASSERT_TRUE(h.world.download_folder);
    // The archive's folder has gone, so nobody holds the downloaded update any longer once the
    // install is over.
    EXPECT_FALSE(std::filesystem::exists(*h.world.download_folder));
    EXPECT_EQ(h.logs.count("Starting update download from: https://example.org/q.zip"), 1);
    EXPECT_EQ(h.logs.count("Update installed, prompting restart"), 1);
}

// One body covers both failures: the download giving nothing, and the install returning an error
// after a good download.
TEST(UpdateFlow, AFailureGivesTheButtonBackAndOpensThePage) {
    for (bool download_fails : {true, false}) {
        UpdateHarness h;
        h.world.download_ok = !download_fails;
        h.world.install_answer = platform::Error("No bundle found in update archive");
        h.install_services();
        h.offer(offered());
        h.click("update-available");
        // When the download fails nothing was queued, so this does nothing; in the other case it
        // runs the install that returns the error.
        run_pending_work();
        h.t.run_until_parked();
        EXPECT_EQ(h.button(), "Update") << download_fails;
        EXPECT_FALSE(h.read().update_ready);
        EXPECT_EQ(h.world.opened, std::vector<std::string>{"https://example.org/releases/0.1.12"});
        if (download_fails) {
            EXPECT_EQ(h.logs.count("Download failed, falling back to browser"), 1);
            EXPECT_TRUE(h.world.installs.empty());
        } else {
            EXPECT_EQ(h.logs.count("Install failed: No bundle found in update archive. Opening browser."), 1);
            EXPECT_FALSE(std::filesystem::exists(*h.world.download_folder));
        }
        // The user may try again.
        h.click("update-available");
        // Two downloads are recorded in both cases, since the fake notes the URL even when it then
        // fails. After an install failure the second attempt stays queued, and the next
        // UpdateHarness clears it.
        EXPECT_EQ(h.world.downloads.size(), 2u);
    }
}

// Sets update_ready by hand, so no download or install takes part; the subject is what the restart
// click does with an unsaved document.
TEST(UpdateFlow, RestartSavesAsQuitDoesThenRestartsTheRememberedProgram) {
    UpdateHarness h;
    const Path note = h.home.write("notes/a.org", "* A\n");
    h.open(note);
    // The new text is in the editor but has not been saved by the test, so finding it in the file
    // later proves that the restart saved it.
    h.edit("* A\nedited\n");
    h.offer(offered());
    h.with([](AppView& v, AppView::Cx& cx) {
        v.update_ready = true;
        cx.notify();
    });
    h.t.run_until_parked();
    EXPECT_EQ(h.button(), "Restart to update");
    char arg0[] = "quorvel";
    char* argv[] = {arg0};
    // Stores the launch arguments the restart will use. Without this the test would depend on how
    // the test program itself was started.
    quorvel::remember_launch(1, argv);
    h.click("restart-to-update");
    EXPECT_EQ(h.file("notes/a.org"), "* A\nedited\n");
    // Compared with launch_command() and not with a fixed path, so the test holds however the name
    // is resolved. The next expectation rules out a match between two empty strings.
    EXPECT_EQ(h.world.restarts, std::vector<std::string>{quorvel::launch_command().executable.string()});
    EXPECT_FALSE(quorvel::launch_command().executable.empty());
    EXPECT_EQ(h.host.quits, 1);
}

// The header in its three states, drawn headless with the real text system:
// the button stands at the right of the header, within it, its label inked.
TEST(UpdateFlow, HeaderScreenshotsOfTheThreeStates) {
    UpdateHarness h;
    // Replaces the text system before the states are drawn, so label widths and ink come from real
    // fonts.
    h.t.app.set_text_system(platform::make_pango_text_system());
    h.offer(offered());
    struct State {
        const char* file;
        const char* id;
        bool downloading, ready;
    };
    const State states[] = {{"update-button.png", "update-available", false, false},
                            {"update-downloading.png", "update-available", true, false},
                            {"update-restart.png", "restart-to-update", false, true}};
    // Images are written when this variable is set; without it the pointer is null and the checks
    // alone run.
    const char* out_dir = std::getenv("QUORVEL_SCREENSHOT_DIR");
    // Zero lets the first state pass the width comparison, as a button that was drawn is wider
    // than that. After it, each state is compared with the one before.
    float last_width = 0;
    for (const State& s : states) {
        // All three states reuse the one offer; the two flags alone select which button is drawn.
        h.with([&](AppView& v, AppView::Cx& cx) {
            v.update_downloading = s.downloading;
            v.update_ready = s.ready;
            cx.notify();
        });
        h.t.run_until_parked();
        auto header = h.window->bounds_of("editor-header");
        auto button = h.window->bounds_of(s.id);
        ASSERT_TRUE(header && button) << s.file;
        EXPECT_GE(button->origin.y, header->origin.y) << s.file;
        EXPECT_LE(button->origin.y + button->size.height, header->origin.y + header->size.height) << s.file;
        // The left edge of the button must lie in the right half: with a header from x 200 and 600
        // wide, beyond x 500.
        EXPECT_GT(button->origin.x, header->origin.x + header->size.width / 2) << s.file;
        EXPECT_NE(button->size.width, last_width) << s.file;  // each label has its own width
        last_width = button->size.width;

        const platform::Size size = h.window->viewport_size();
        platform::RasterImage image = platform::rasterize_scene(h.window->scene(), size, &h.t.app.text_system());
        // Ink in the button, and two colours at least (label on the fill).
        std::set<std::uint32_t> colours;
        // Two pixels are left out on every side, so the button's edge does not count as ink. For a
        // button at y 10 and 24 high, rows 12 to 31 are read.
        for (int y = int(button->origin.y) + 2; y < int(button->origin.y + button->size.height) - 2; ++y)
            for (int x = int(button->origin.x) + 2; x < int(button->origin.x + button->size.width) - 2; ++x)
                colours.insert(image.rgba(x, y));
        // A single colour would mean a fill without a label.
        EXPECT_GE(colours.size(), 2u) << s.file;
        if (out_dir != nullptr) ASSERT_TRUE(platform::write_png(image, std::string(out_dir) + "/" + s.file).ok());
    }
}

}  // namespace

namespace {

// An empty subclass gives these tests their own suite name over the shared fixture.
class StartUpUpdateCheck : public AppTest {};

// Starts the whole program on a test clock, so the delay before the check is covered without real
// waiting.
TEST_F(StartUpUpdateCheck, FiveSecondsAfterStartTheMainViewOffersTheUpdate) {
    FakeUpdateWorld world;
    world.check_answer = offered();
    // Must be in place before start(), so that the check the program schedules finds the fakes.
    t.app.set_global(quorvel::UpdateServicesGlobal{world.services()});
    start();
    auto view = started->main_view_cell->get();
    ASSERT_TRUE(view);
    // Reads the offer through the handle from the cell. The result stays empty both when there is
    // no offer and when the view could not be updated.
    const auto offered_now = [&] {
        std::optional<std::string> url;
        (void)view->update(t.app, [&](quorvel::MainViewPort& v, quorvel::ViewContext&) {
            if (v.update_available) url = v.update_available->url;
        });
        return url;
    };
    // The clock stops at 4.9 s, just short of the delay, and the next step takes it to 5.1 s. The
    // check must therefore start between the two.
    t.advance_clock(4900ms);
    EXPECT_TRUE(world.checks.empty());
    EXPECT_FALSE(offered_now());
    t.advance_clock(200ms);
    EXPECT_EQ(world.checks, std::vector<std::string>{"0.1.11"});
    EXPECT_EQ(offered_now(), "https://example.org/releases/0.1.12");
    t.advance_clock(60s);
    EXPECT_EQ(world.checks.size(), 1u);  // once per start
}

}  // namespace

}  // namespace update_test
