// The about and feedback windows on the headless host, through the whole
// start-up: each exists once, the about window draws the embedded icon, and
// the feedback window hands the mail link to the opener and closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "about/about_panel.hpp"
#include "about/feedback_panel.hpp"
#include "actions/actions.hpp"
#include "app_fixture.hpp"
#include "platform/services.hpp"
#include "globals/app_globals.hpp"
#include "secondary_windows/secondary_windows.hpp"
#include "window_host/window_slot.hpp"

namespace secondary_windows_test {

namespace {

// Each test runs the application on the headless host and reaches the secondary windows through
// actions dispatched to the main window. SetUp insists on a single window after the start, so
// later counts of 2 and 1 mean that a secondary window is open or gone again, and last() is the
// newest one. Because openings happen on a later turn of the queue, act and click run it until it
// parks before a test looks at the host.
class SecondaryWindowsTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        start();
        ASSERT_EQ(host.windows.size(), 1u);
    }
    platform::Window& last() { return *host.windows.back(); }
    void act(const platform::Action& action) {
        window().dispatch_action(action);
        t.run_until_parked();
    }
    // ASSERT_TRUE leaves this helper alone, not the calling test, so after a missing id the test
    // goes on with its next check. The click may close w, so nothing here touches w once the queue
    // has run.
    void click(platform::Window& w, const char* id) {
        auto b = w.bounds_of(id);
        ASSERT_TRUE(b) << id;
        w.simulate_click(b->center());
        t.run_until_parked();
    }
};

TEST_F(SecondaryWindowsTest, EachWindowOpensOnceAndAgainOnlyAfterItClosed) {
    struct Case {
        const char* name;
        std::shared_ptr<platform::Action> action;
        platform::Size size, min_size;
        const char* title;
    };
    const Case cases[] = {
        {"about", std::make_shared<quorvel::About>(), {300, 220}, {300, 220}, "About Quorvel"},
        {"feedback", std::make_shared<quorvel::ShareFeedback>(), {440, 400}, {360, 320}, "Share Feedback"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // host.opened records past openings, not open windows, so each case compares with its own
        // starting count. The first case adds two entries, and the second therefore starts two
        // higher.
        std::size_t before = host.opened.size();
        // Two requests in one turn, before the first window has opened.
        window().dispatch_action(*c.action);
        // act would run the queue between the requests. Dispatching by hand keeps both in one
        // turn, when a slot that noted its window only after the opening would let a second one
        // through.
        window().dispatch_action(*c.action);
        t.run_until_parked();
        ASSERT_EQ(host.opened.size(), before + 1);
        EXPECT_EQ(host.opened.back().window.size, c.size);
        EXPECT_EQ(host.opened.back().window.min_size, c.min_size);
        EXPECT_FALSE(host.opened.back().origin) << "centred";
        EXPECT_EQ(last().title(), c.title);
        // Asked again while open: brought to the front.
        int activations = host.activations;
        act(*c.action);
        EXPECT_EQ(host.opened.size(), before + 1);
        EXPECT_EQ(host.activations, activations + 1);
        // Closed, then asked again: a new window.
        host.close_window(last());
        act(*c.action);
        EXPECT_EQ(host.opened.size(), before + 2);
        host.close_window(last());
    }
}

TEST_F(SecondaryWindowsTest, AFailedOpeningLeavesTheSlotFreeForTheNextRequest) {
    host.fail_open = true;
    act(quorvel::About{});
    EXPECT_EQ(count_logs("Failed to open window: no window"), 1);
    host.fail_open = false;
    // The second request shows that a refused opening does not leave the slot marked as taken,
    // which would block the window from then on.
    act(quorvel::About{});
    EXPECT_EQ(host.windows.size(), 2u);
}

TEST_F(SecondaryWindowsTest, TheAboutWindowDrawsTheIconNameAndVersionAndOkClosesIt) {
    auto png = t.app.services().assets->load(quorvel::app_icon_asset);
    ASSERT_TRUE(png);
    ASSERT_GT(png->size(), 24u);
    EXPECT_EQ(png->substr(1, 3), "PNG");
    // PNG stores integers with the high byte first. The width follows the 8-byte signature, the
    // 4-byte chunk length and the 4-byte type, hence offset 16. The bytes 00 00 00 80 give 128;
    // without the unsigned char cast, 0x80 could turn negative and set the upper bits.
    auto be32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>((*png)[at + i]);
        return v;
    };
    EXPECT_EQ(be32(16), 128u) << "width";
    EXPECT_EQ(be32(20), 128u) << "height";

    act(quorvel::About{});
    ASSERT_EQ(host.windows.size(), 2u);
    platform::Window& about = last();
    auto images = about.scene().all<platform::ImagePrimitive>();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]->source, quorvel::app_icon_asset);
    EXPECT_EQ(images[0]->bounds.size, (platform::Size{64, 64}));
    std::string text = about.scene().text();
    EXPECT_NE(text.find("Quorvel"), std::string::npos);
    // The version is spelled out here, so a new version number needs this line changed as well.
    EXPECT_NE(text.find("v0.1.11"), std::string::npos);
    click(about, "ok");
    EXPECT_EQ(host.windows.size(), 1u) << "Ok closed the window";
}

TEST_F(SecondaryWindowsTest, FeedbackOpensWithTheCursorInTheSubjectAndSendsTheMailLink) {
    EXPECT_EQ(quorvel::built_in_feedback_address(), "") << "a default build names no address";
    t.app.update_global<quorvel::SettingsGlobal>(
        [](quorvel::SettingsGlobal& g, platform::App&) { g.settings.feedback_address = "notes@example.org"; });
    struct Case {
        const char* subject;
        const char* body;
        const char* link;
    };
    // Subject and body are percent-encoded byte by byte: a space becomes %20, a newline %0A, and é
    // its two UTF-8 bytes %C3%A9. An & left as it is would split the query, while ~ and _ may
    // stay. Blanks at the ends of the subject are kept.
    const Case cases[] = {
        {"Two words", "Line one\nLine two",
         "mailto:notes@example.org?subject=Two%20words&body=Line%20one%0ALine%20two"},
        {"", "", "mailto:notes@example.org?subject=&body="},
        {" é&+ ", "a~b_c", "mailto:notes@example.org?subject=%20%C3%A9%26%2B%20&body=a~b_c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        act(quorvel::ShareFeedback{});
        ASSERT_EQ(host.windows.size(), 2u);
        platform::Window& feedback = last();
        // The field with the keyboard is the subject: typing lands there.
        feedback.simulate_input(c.subject);
        t.run_until_parked();
        // The message: a click into the text area, then typing.
        click(feedback, "feedback-body");
        feedback.simulate_input(c.body);
        t.run_until_parked();
        std::size_t opened = t.url_opener().opened.size();
        click(feedback, "send");
        ASSERT_EQ(t.url_opener().opened.size(), opened + 1);
        EXPECT_EQ(t.url_opener().opened.back(), c.link);
        EXPECT_EQ(host.windows.size(), 1u) << "Send closed the window";
    }
    act(quorvel::ShareFeedback{});
    std::size_t opened = t.url_opener().opened.size();
    click(last(), "cancel");
    EXPECT_EQ(t.url_opener().opened.size(), opened) << "Cancel sends nothing";
    EXPECT_EQ(host.windows.size(), 1u);
}

TEST_F(SecondaryWindowsTest, FeedbackWithoutAnAddressSaysSoInsteadOfOpeningAnEmptyMail) {
    act(quorvel::ShareFeedback{});
    ASSERT_EQ(host.windows.size(), 2u);
    platform::Window& feedback = last();
    t.run_until_parked();
    EXPECT_NE(feedback.scene().text().find("No feedback address is set"), std::string::npos) << feedback.scene().text();
    feedback.simulate_input("Subject kept");
    t.run_until_parked();
    const std::size_t opened = t.url_opener().opened.size();
    click(feedback, "send");
    EXPECT_EQ(t.url_opener().opened.size(), opened) << "no mail without a recipient";
    // A refused send must not close the window as a successful one does, or the typed text would
    // be lost.
    ASSERT_EQ(host.windows.size(), 2u) << "the window and what was typed stay";
}

}  // namespace

}  // namespace secondary_windows_test
