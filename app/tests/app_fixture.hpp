/*
 * Start-up runs against HeadlessHost, which owns the windows it opens and counts or stores what is
 * asked of it, so a test asserts on plain fields. AppTest collects log lines from SetUp to
 * TearDown, and start() runs start-up and then drains the executor, so window() has a window to
 * find. The host keeps a reference to the test app, so it is declared after the app and destroyed
 * before it.
 */
#pragma once
// The application on the headless backend: a temporary HOME, the test app on
// the deterministic executor, a window host that opens headless windows, and
// the log lines written meanwhile.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/log.hpp"
#include "platform/test_app.hpp"
#include "startup/start_up.hpp"
#include "test_support/temp_home.hpp"
#include "window_host/window_host.hpp"

class HeadlessHost final : public quorvel::WindowHost {
public:
    explicit HeadlessHost(platform::TestApp& t) : t_(t) {}
    std::vector<platform::DisplayInfo> display_list{{"display-1", "Main", {{0, 0}, {1280, 900}}}};
    std::vector<platform::NativeWindowOptions> opened;
    std::vector<std::unique_ptr<platform::Window>> windows;
    std::function<bool()> close_hook;
    bool fail_open = false;

    std::vector<platform::DisplayInfo> displays() const override { return display_list; }
    platform::Result<platform::Window*> open_window(platform::NativeWindowOptions options,
                                                    platform::Window::RootFn root) override {
        // A refused open returns before opened is touched, so opened lists successful opens only.
        if (fail_open) return platform::Error("no window");
        opened.push_back(options);
        platform::WindowOptions wo = options.window;
        // With no origin given the window is centred in 1280 by 900: one of 900 by 700 lands at
        // (190, 100).
        wo.origin = options.origin.value_or(platform::Point{(1280 - wo.size.width) / 2, (900 - wo.size.height) / 2});
        windows.push_back(t_.open_window(std::move(root), wo));
        return windows.back().get();
    }
    std::optional<std::string> window_display(platform::Window&) const override {
        if (display_list.empty()) return std::nullopt;
        return display_list.front().id;
    }
    void activate_window(platform::Window& w) override {
        ++activations;
        w.activate();
    }
    void close_window(platform::Window& w) override {
        // Erasing the owner destroys the window, so w must not be used afterwards.
        std::erase_if(windows, [&](const std::unique_ptr<platform::Window>& o) { return o.get() == &w; });
    }
    int activations = 0;
    bool is_fullscreen(platform::Window& w) const override { return w.is_fullscreen(); }
    void toggle_maximized(platform::Window&) override { ++maximize_toggles; }
    int maximize_toggles = 0;
    // The hook is only stored; a test calls close_hook itself to learn the answer. A later
    // registration replaces the earlier one.
    void on_close_request(platform::Window&, std::function<bool()> allow) override { close_hook = std::move(allow); }
    int quits = 0;
    void quit() override { ++quits; }

private:
    platform::TestApp& t_;
};

struct LogLine {
    platform::log::Level level;
    std::string message;
};

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::log::set_sink([this](platform::log::Level l, std::string_view, std::string_view m) {
            logs.push_back({l, std::string(m)});
        });
    }
    // The sink captures this, so it has to go before the fixture does.
    void TearDown() override { platform::log::set_sink({}); }

    // Runs start-up and lets the start-up task open the main window.
    void start() {
        started = quorvel::start_up(t.app, host);
        t.run_until_parked();
    }
    // at(0) throws when no window is open.
    platform::Window& window() { return *host.windows.at(0); }

    int count_logs(const std::string& text) const {
        int n = 0;
        // Counts lines, not occurrences: a line holding the text twice adds one.
        for (const LogLine& l : logs)
            if (l.message.find(text) != std::string::npos) ++n;
        return n;
    }

    test_support::TempHome home;
    platform::TestApp t;
    HeadlessHost host{t};
    std::optional<quorvel::StartedApp> started;
    std::vector<LogLine> logs;
};
