/*
 * Tests the minibuffer of a small test window: prompts and their answers, timed messages, a
 * lasting status, pending key chords, completion of paths and candidates, and the slides that show
 * and hide it all. A harness owns the app, window and minibuffer; its helpers update the entity or
 * send input through the window, then let the app run until it is idle, so that checks see settled
 * state and a drawn frame. Time is the test clock, moved by hand, which makes limits such as 1999
 * ms against 2 s exact. Tables of cases build a new harness for every row, so no timer or text
 * leaks from one row to the next.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "component/init.hpp"
#include "minibuffer/minibuffer.hpp"
#include "org_core/settings.hpp"
#include "paths/paths.hpp"
#include "platform/div.hpp"
#include "platform/test_app.hpp"
#include "globals/app_globals.hpp"
#include "test_support/temp_home.hpp"

namespace minibuffer_test {

namespace {

using namespace std::chrono_literals;
using quorvel::Completion;
using quorvel::Minibuffer;

// A window showing one minibuffer, with a record of the answers its prompts received.
struct Harness {
    // Components and the settings global are set up before the window opens, so that the
    // minibuffer finds the animation setting from the start. The window comes before the
    // minibuffer because making one takes the window.
    explicit Harness(bool animations = true) {
        component::init(t.app);
        settings::AppSettings s;
        s.animations = animations;
        t.app.set_global(quorvel::SettingsGlobal{s});
        window = t.open_window(
            [this](platform::Window&, platform::App&) {
                // Opening the window may draw before the minibuffer exists, and a test may drop it
                // later; both draw an empty div. The closure holds this, so a Harness must stay at
                // the address where it was built.
                if (!mb) return platform::AnyElement(platform::div());
                return platform::AnyElement(platform::div().size_full().flex_col().justify(platform::Justify::end).child(platform::view(*mb)));
            },
            platform::WindowOptions{.size = {600, 300}});
        mb = t.app.new_entity<Minibuffer>([&](Minibuffer::Cx& cx) { return Minibuffer::make(*window, cx); });
        // The first frame had no minibuffer yet: draw it, as a message's time
        // runs from the frame that shows it.
        window->refresh();
        t.run_until_parked();
    }

    // Makes a callback that appends the answer to the record with the tag in front: tag "second:"
    // and answer "x" give "second:x". The tag tells which of several prompts was answered.
    quorvel::PromptCallback record(std::string tag = "") {
        return [this, tag](std::string_view answer, platform::Window&, platform::App&) {
            answers.push_back(tag + std::string(answer));
        };
    }
    // Runs f inside an update of the minibuffer and hands back its result. It does not run the app
    // until idle, so a test that calls it directly decides itself when the next frame comes.
    template <class F>
    auto with(F f) {
        return mb->update(t.app, [&](Minibuffer& m, Minibuffer::Cx& cx) { return f(m, cx); });
    }
    const Minibuffer& read() { return mb->read(t.app); }
    std::string input() { return read().input_text(t.app); }
    void prompt(std::string label, std::optional<std::string> initial = std::nullopt, std::string tag = "") {
        with([&](Minibuffer& m, Minibuffer::Cx& cx) { m.prompt(label, initial, record(tag), *window, cx); });
        t.run_until_parked();
    }
    void prompt_with(std::vector<std::string> candidates, std::string initial) {
        with([&](Minibuffer& m, Minibuffer::Cx& cx) {
            m.prompt_with_completions("Pick:", initial, candidates, record(), *window, cx);
        });
        t.run_until_parked();
    }
    void single_key(std::vector<std::string> keys) {
        with([&](Minibuffer& m, Minibuffer::Cx& cx) { m.prompt_single_key("Delete a? (y/n)", keys, record(), *window, cx); });
        t.run_until_parked();
    }
    // Gives the key name straight to the minibuffer, not through the window, and returns whether
    // the minibuffer took it.
    bool key(std::string name) {
        bool taken = with([&](Minibuffer& m, Minibuffer::Cx& cx) { return m.answer_single_key(name, *window, cx); });
        t.run_until_parked();
        return taken;
    }
    void cancel() {
        with([&](Minibuffer& m, Minibuffer::Cx& cx) { m.cancel(*window, cx); });
        t.run_until_parked();
    }
    // Running until idle draws the frame that shows the message, so its two seconds start here on
    // the test clock.
    void message(std::string text) {
        with([&](Minibuffer& m, Minibuffer::Cx& cx) { m.show_message(text, cx); });
        t.run_until_parked();
    }
    // An empty optional takes the chord away.
    void pending(std::optional<std::string> text) {
        with([&](Minibuffer& m, Minibuffer::Cx& cx) { m.set_pending_keys(text, cx); });
        t.run_until_parked();
    }
    // Returns whether the input's text changed, not whether anything matched: a call that only
    // lists several matches returns false.
    bool complete_path() {
        bool changed = with([&](Minibuffer& m, Minibuffer::Cx& cx) {
            return m.complete_path([](std::string_view s) { return quorvel::expand_tilde(s); }, *window, cx);
        });
        t.run_until_parked();
        return changed;
    }
    bool complete_custom() {
        bool changed = with([&](Minibuffer& m, Minibuffer::Cx& cx) { return m.complete_custom(*window, cx); });
        t.run_until_parked();
        return changed;
    }
    // Goes through the window, unlike the helpers that call the minibuffer directly, so it also
    // checks that an open prompt receives what is typed.
    void type(std::string_view text) {
        window->simulate_input(text);
        t.run_until_parked();
    }
    void enter() {
        window->simulate_keystrokes("enter");
        t.run_until_parked();
    }

    // Members are destroyed in reverse order: the minibuffer handle goes before the window, the
    // window before the app, and the temporary home, built first, outlasts them all.
    test_support::TempHome home;
    platform::TestApp t;
    std::unique_ptr<platform::Window> window;
    // Empty until the window exists, and emptied again by the test of a dropped minibuffer.
    std::optional<platform::Entity<Minibuffer>> mb;
    std::vector<std::string> answers;
};

// ---- prompts, answers and cancel as tables of steps

struct PromptCase {
    const char* name;
    bool animations;
    std::function<void(Harness&)> steps;
    std::vector<std::string> answers;
    // A cancelled prompt still counts as active while it slides out, so active and closing can
    // both be true.
    bool active;
    bool closing;
    std::string line;  // what the line shows afterwards
};

TEST(Minibuffer, PromptsAnswersAndCancel) {
    const PromptCase cases[] = {
        {"confirm hands over the text untrimmed", true,
         [](Harness& h) {
             // The typed text lands after the initial "~/", and both its spaces must survive: "~/"
             // and " notes.org " give "~/ notes.org ".
             h.prompt("File to save in:", "~/");
             h.type(" notes.org ");
             h.enter();
         },
         {"~/ notes.org "}, false, false, ""},
        {"confirm of an empty input answers empty", true,
         [](Harness& h) {
             h.prompt("Name:");
             h.enter();
         },
         {""}, false, false, ""},
        {"a second prompt drops the first callback", true,
         [](Harness& h) {
             // The first prompt gets no answer at all, not even an empty one, so the record holds
             // "second:x" alone.
             h.prompt("First:", std::nullopt, "first:");
             h.prompt("Second:", "x", "second:");
             h.enter();
         },
         {"second:x"}, false, false, ""},
        {"the callback may open the next prompt", true,
         [](Harness& h) {
             // The callback opens a prompt on the minibuffer that is just being confirmed.
             // Confirming must therefore clear its own state before it calls back; clearing
             // afterwards would wipe out "Value:". The second prompt is left unanswered, so only
             // "ID" is recorded.
             h.with([&](Minibuffer& m, Minibuffer::Cx& cx) {
                 m.prompt("Property:", std::nullopt,
                          [&h](std::string_view a, platform::Window& w, platform::App& app) {
                              h.answers.push_back(std::string(a));
                              h.mb->update(app, [&](Minibuffer& m2, Minibuffer::Cx& c2) {
                                  m2.prompt("Value:", std::nullopt, h.record("value:"), w, c2);
                              });
                          },
                          *h.window, cx);
             });
             h.type("ID");
             h.enter();
         },
         {"ID"}, true, false, "Value: "},
        {"cancel with animations keeps the line closing", true,
         [](Harness& h) {
             // The label stays for the slide, but the expected line no longer has the "abc" the
             // prompt was opened with.
             h.prompt("Name:", "abc");
             h.cancel();
         },
         {}, true, true, "Name: "},
        {"the closing ends after 150 ms", true,
         [](Harness& h) {
             h.prompt("Name:", "abc");
             h.cancel();
             h.t.advance_clock(150ms);
         },
         {}, false, false, ""},
        {"cancel without animations closes at once", false,
         [](Harness& h) {
             h.prompt("Name:", "abc");
             h.cancel();
         },
         {}, false, false, ""},
        {"enter after cancel calls nothing", false,
         [](Harness& h) {
             h.prompt("Name:", "abc");
             h.cancel();
             // Confirms directly instead of pressing Enter, so the result does not depend on where
             // a key would go once the prompt is closed.
             h.with([&](Minibuffer& m, Minibuffer::Cx& cx) { m.confirm_with_input_value(*h.window, cx); });
         },
         {}, false, false, ""},
        {"a prompt opened while a cancel slides out stays open", true,
         [](Harness& h) {
             // The cancel's closing would end at 150 ms. "New:" opens at 100 ms and the clock then
             // passes 200 and 300 ms, so an old timer that still closed whatever is open would
             // lose the answer "n".
             h.prompt("Old:");
             h.cancel();
             h.t.advance_clock(100ms);
             h.prompt("New:", "n");
             h.t.advance_clock(100ms);
             h.t.advance_clock(100ms);
             h.enter();
         },
         {"n"}, false, false, ""},
        {"single key y", true, [](Harness& h) { h.single_key({"y", "n"}); h.key("y"); }, {"y"}, false, false, ""},
        {"single key x is swallowed", true, [](Harness& h) { h.single_key({"y", "n"}); h.key("x"); }, {}, true, false,
         "Delete a? (y/n)"},
        {"single key enter does nothing", true,
         [](Harness& h) {
             // Enter goes through the window here. It must neither answer with an empty text nor
             // close the prompt, as it would for a prompt with an input.
             h.single_key({"y", "n"});
             h.enter();
         },
         {}, true, false, "Delete a? (y/n)"},
        {"a message under an open prompt: the prompt line is drawn", true,
         [](Harness& h) {
             h.prompt("Name:");
             h.message("Saved");
         },
         {}, true, false, "Name: "},
        {"a prompt drops the message", true,
         [](Harness& h) {
             // Only 150 ms pass, far less than the message's two seconds. A message merely hidden
             // by the prompt would be back on the line, so the empty line shows that it was
             // dropped.
             h.message("Saved");
             h.prompt("Name:");
             h.cancel();
             h.t.advance_clock(150ms);
         },
         {}, false, false, ""},
    };
    for (const PromptCase& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(c.animations);
        c.steps(h);
        EXPECT_EQ(h.answers, c.answers);
        EXPECT_EQ(h.read().active(), c.active);
        EXPECT_EQ(h.read().closing(), c.closing);
        EXPECT_EQ(h.read().line_text(h.t.app), c.line);
    }
}

TEST(Minibuffer, ConfirmEmptiesTheInputAndTheCompletionsBeforeTheCallback) {
    Harness h;
    std::string seen;
    // The callback reads the minibuffer at the moment it is called, so the test sees the order of
    // the steps inside the confirm and not just the state after it.
    h.with([&](Minibuffer& m, Minibuffer::Cx& cx) {
        m.prompt_with_completions("Tag:", "a", {"apple", "avocado"},
                                  [&](std::string_view a, platform::Window&, platform::App& app) {
                                      const Minibuffer& r = h.mb->read(app);
                                      // Four fields parted by bars: the answer, the input's text,
                                      // the number of completions and whether a prompt is active.
                                      // "a||0|0" means that the answer arrived when all the rest
                                      // was already cleared.
                                      seen = std::string(a) + "|" + r.input_text(app) + "|" +
                                             std::to_string(r.completions().size()) + "|" + (r.active() ? "1" : "0");
                                  },
                                  *h.window, cx);
    });
    h.t.run_until_parked();
    // "apple" and "avocado" share no more than the typed "a", so completing changes nothing but
    // lists both. That gives the confirm two completions to clear.
    EXPECT_FALSE(h.complete_custom());
    EXPECT_EQ(h.read().completions().size(), 2u);
    h.enter();
    EXPECT_EQ(seen, "a||0|0");
}

// ---- messages

TEST(Minibuffer, EachMessageKeepsItsOwnTwoSeconds) {
    // A is shown at 0 ms and B at 1500 ms. A's time ends at 2000 ms, when B is only 500 ms old and
    // must stay; B ends at 3500 ms, and the line then takes 150 ms to slide out.
    Harness h;
    h.message("A");
    h.t.advance_clock(1500ms);
    h.message("B");
    h.t.advance_clock(500ms);  // A's timer: 2 s after A
    EXPECT_EQ(h.read().message(), "B");
    h.t.advance_clock(1499ms);
    EXPECT_EQ(h.read().message(), "B");
    h.t.advance_clock(1ms);  // 2 s after B
    EXPECT_EQ(h.read().message(), std::nullopt);
    EXPECT_TRUE(h.read().closing());
    h.t.advance_clock(150ms);
    EXPECT_FALSE(h.read().shows_something());
}

// A window busy with a long task draws a message set meanwhile only when the
// task ends: the person still gets its full two seconds from that frame.
TEST(Minibuffer, AMessagesTimeStartsWithTheFrameThatFirstShowsIt) {
    Harness h;
    // Uses the bare update because the message helper would draw a frame and so start the two
    // seconds too early.
    h.with([](Minibuffer& m, Minibuffer::Cx& cx) { m.show_message("not valid UTF-8", cx); });
    h.t.dispatcher->advance_clock(5s);  // timers run, no frame is drawn
    EXPECT_EQ(h.read().message(), "not valid UTF-8");
    h.t.run_until_parked();  // the first frame with the message
    h.t.advance_clock(1999ms);
    EXPECT_EQ(h.read().message(), "not valid UTF-8");
    h.t.advance_clock(1ms);
    EXPECT_EQ(h.read().message(), std::nullopt);
}

// "Exporting PDF…" stays while the export runs, whatever shows over it
// meanwhile; the message that ends it has its own 2 s.
TEST(Minibuffer, AStatusStaysUntilItsOwnerEndsIt) {
    Harness h;
    const auto line = [&] { return h.read().line_text(h.t.app); };
    h.message("A");
    h.with([](Minibuffer& m, Minibuffer::Cx& cx) { m.show_status("Exporting PDF\u2026", cx); });
    EXPECT_EQ(h.read().message(), std::nullopt);  // A is over
    h.t.advance_clock(10s);  // past A's timer and any lifetime
    EXPECT_EQ(line(), "Exporting PDF\u2026");
    // A keystroke's own message shows its 2 s, then the status again.
    h.message("Saved");
    EXPECT_EQ(line(), "Saved");
    h.t.advance_clock(2s);
    EXPECT_EQ(line(), "Exporting PDF\u2026");
    // With a status still beneath it, a message that ends must not start the slide out.
    EXPECT_FALSE(h.read().closing());
    // A message a key press clears, the status stays.
    h.message("Mark set");
    h.with([](Minibuffer& m, Minibuffer::Cx& cx) { m.clear_message(cx); });
    EXPECT_EQ(line(), "Exporting PDF\u2026");
    // A prompt shows over it and gives it back.
    h.prompt("File:");
    EXPECT_EQ(line(), "File: ");
    h.cancel();
    h.t.advance_clock(150ms);
    EXPECT_EQ(line(), "Exporting PDF\u2026");
    // Ending the status and showing the result share one update, so the message takes over the
    // line directly, without an empty line between them.
    h.with([](Minibuffer& m, Minibuffer::Cx& cx) {
        m.end_status(cx);
        m.show_message("Exported to ~/a.pdf", cx);
    });
    h.t.run_until_parked();  // the frame that shows it starts its time
    h.t.advance_clock(1999ms);
    EXPECT_EQ(line(), "Exported to ~/a.pdf");
    h.t.advance_clock(1ms);
    EXPECT_EQ(line(), "");
    // No status is left under this message, so this time its end does slide the line out.
    EXPECT_TRUE(h.read().closing());
    h.t.advance_clock(150ms);
    EXPECT_FALSE(h.read().shows_something());
}

TEST(Minibuffer, AMessageOfSeveralLinesShowsOnOne) {
    const std::pair<std::string, std::string> cases[] = {
        {"PDF export failed: main.typ:3:4: error: a\nmain.typ:5:1: error: b\n", "PDF export failed: main.typ:3:4: error: a; main.typ:5:1: error: b"},
        {"a\r\n\n  b  \n", "a; b"},
        {"one line", "one line"},
        {std::string(998, 'a') + "\u00e9\u00e9", std::string(998, 'a') + "\u00e9\u2026"},
        {std::string(3000, 'b'), std::string(1000, 'b') + "\u2026"},
    };
    for (const auto& [text, shown] : cases) {
        Harness h;
        h.message(text);
        EXPECT_EQ(h.read().message(), shown);
    }
}

// Clearing a message starts the slide out only if nothing else is left to show and animations are
// on.
TEST(Minibuffer, ClearingAMessage) {
    struct Case {
        const char* name;
        bool animations;
        bool prompt_open;
        bool chord;
        bool closing;
    };
    const Case cases[] = {
        {"nothing else shown: slides out", true, false, false, true},
        {"animations off: gone at once", false, false, false, false},
        {"under a prompt: no closing", true, true, false, false},
        {"with a chord pending: no closing", true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(c.animations);
        // The prompt has to come before the message, since opening one drops a message already
        // shown and nothing would be left to clear.
        if (c.prompt_open) h.prompt("Name:");
        if (c.chord) h.pending("C-c-");
        h.message("Wrote a.org");
        h.with([](Minibuffer& m, Minibuffer::Cx& cx) { m.clear_message(cx); });
        EXPECT_EQ(h.read().message(), std::nullopt);
        EXPECT_EQ(h.read().closing(), c.closing);
    }
    // No message: clearing changes nothing, also no closing.
    Harness h;
    h.with([](Minibuffer& m, Minibuffer::Cx& cx) { m.clear_message(cx); });
    EXPECT_FALSE(h.read().shows_something());
}

// ---- the pending chord

TEST(Minibuffer, PendingKeysTransitions) {
    struct Case {
        const char* name;
        bool animations;
        std::function<void(Harness&)> before;
        std::optional<std::string> set;
        bool closing;
        // Empty as soon as the chord is removed, even while the line still slides out; a cancelled
        // prompt keeps its label for that time.
        std::string line;
    };
    const Case cases[] = {
        {"shown from hidden", true, [](Harness&) {}, "C-c-", false, "C-c-"},
        {"none while hidden: nothing", true, [](Harness&) {}, std::nullopt, false, ""},
        {"removed: slides out", true, [](Harness& h) { h.pending("C-c-"); }, std::nullopt, true, ""},
        {"removed without animations", false, [](Harness& h) { h.pending("C-c-"); }, std::nullopt, false, ""},
        {"removed under a message: the message stays", true,
         [](Harness& h) {
             h.pending("C-c-");
             h.message("Saved");
         },
         std::nullopt, false, "Saved"},
        {"a longer chord replaces the shorter", true, [](Harness& h) { h.pending("C-c-"); }, "C-c C-x-", false,
         "C-c C-x-"},
        {"the chord is drawn over a message", true, [](Harness& h) { h.message("Saved"); }, "C-c-", false, "C-c-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(c.animations);
        c.before(h);
        h.pending(c.set);
        EXPECT_EQ(h.read().closing(), c.closing);
        EXPECT_EQ(h.read().line_text(h.t.app), c.line);
    }
}

TEST(Minibuffer, EqualPendingKeysDoNotRedraw) {
    Harness h;
    h.pending("C-c-");
    // The helper runs the app until idle, so a redraw asked for by the second, equal chord would
    // already be counted when the numbers are compared.
    std::uint64_t frames = h.window->frame_count();
    h.pending("C-c-");
    EXPECT_EQ(h.window->frame_count(), frames);
}

// ---- completion

TEST(Minibuffer, PathCompletion) {
    struct Case {
        const char* name;
        std::vector<std::string> folders;
        std::vector<std::string> files;
        std::string typed;  // "$HOME" stands for the home folder
        bool changed;
        std::string text;
        // The flag of a completion marks a folder. The list stays empty when the text could be
        // extended: "~/D" first grows to "~/Do", the common start of Documents and Downloads, and
        // only completing from "~/Do" lists the two.
        std::vector<Completion> listed;
    };
    const Case cases[] = {
        {"one folder match gains a slash", {"Documents"}, {}, "~/Doc", true, "~/Documents/", {}},
        {"a longer common prefix extends", {"Documents", "Downloads"}, {}, "~/D", true, "~/Do", {}},
        {"no longer prefix lists both, sorted without case",
         {"Documents", "Downloads"},
         {},
         "~/Do",
         false,
         "~/Do",
         {{"Documents", true}, {"Downloads", true}}},
        {"sorted without regard to case", {}, {"n/beta.org", "n/Alpha.org", "n/alpha2.org"}, "~/n/", false, "~/n/",
         {{"Alpha.org", false}, {"alpha2.org", false}, {"beta.org", false}}},
        {"an absolute path under home becomes ~/", {"Documents"}, {}, "$HOME/Doc", true, "~/Documents/", {}},
        {"a file gains no slash", {}, {"notes.org"}, "~/no", true, "~/notes.org", {}},
        {"a bare name changes nothing", {"x1"}, {}, "x", false, "x", {}},
        {"empty input changes nothing", {"Documents"}, {}, "", false, "", {}},
        {"no match changes nothing", {"Documents"}, {}, "~/Q", false, "~/Q", {}},
        {"a missing folder changes nothing", {}, {}, "~/nothere/a", false, "~/nothere/a", {}},
        {"a folder that cannot be listed changes nothing", {}, {"plain"}, "~/plain/x", false, "~/plain/x", {}},
        {"dot names are offered", {}, {".emacs"}, "~/.e", true, "~/.emacs", {}},
        {"case matters in the match", {"Documents"}, {}, "~/doc", false, "~/doc", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        for (const auto& f : c.folders) std::filesystem::create_directories(h.home.path() / f);
        for (const auto& f : c.files) h.home.write(f, "x");
        std::string typed = c.typed;
        // The temporary home's path is known only at run time, so the five characters of "$HOME"
        // are replaced here: "$HOME/Doc" keeps "/Doc" behind the real path.
        if (typed.starts_with("$HOME")) typed = h.home.path().string() + typed.substr(5);
        h.prompt("File:", typed);
        EXPECT_EQ(h.complete_path(), c.changed);
        EXPECT_EQ(h.input(), c.text);
        EXPECT_EQ(h.read().completions(), c.listed);
    }
}

TEST(Minibuffer, PathCompletionSkipsAnUnreadableFolderAndLinks) {
    Harness h;
    // The inner folder would match "in", so a completion that finds nothing below is due to the
    // folder's mode and not to a lack of names.
    std::filesystem::create_directories(h.home.path() / "locked" / "inner");
    std::filesystem::create_directories(h.home.path() / "target");
    std::filesystem::create_symlink(h.home.path() / "target", h.home.path() / "tlink");
    h.prompt("File:", "~/tl");
    // A link to a folder completes as a file.
    EXPECT_TRUE(h.complete_path());
    EXPECT_EQ(h.input(), "~/tlink");
    if (geteuid() != 0) {  // root reads every folder
        ::chmod((h.home.path() / "locked").c_str(), 0);
        // The checks are EXPECT and not ASSERT, so the mode is put back afterwards even if one of
        // them fails.
        h.prompt("File:", "~/locked/in");
        EXPECT_FALSE(h.complete_path());
        EXPECT_EQ(h.input(), "~/locked/in");
        ::chmod((h.home.path() / "locked").c_str(), 0755);
    }
}

// Unlike paths, candidates match without regard to case and an empty input lists them all. The
// common start is still compared with case: "Apple" and "apricot" both match "a" but differ in
// their first letter, so the text stays and both are listed.
TEST(Minibuffer, CandidateCompletion) {
    struct Case {
        const char* name;
        std::vector<std::string> candidates;
        std::string typed;
        bool changed;
        std::string text;
        std::vector<Completion> listed;
    };
    const Case cases[] = {
        {"Apple and apricot with a: listed", {"apricot", "Apple"}, "a", false, "a", {{"Apple", false}, {"apricot", false}}},
        {"one match takes its own case", {"Project", "home"}, "pro", true, "Project", {}},
        {"a longer common prefix", {"work_a", "work_b", "home"}, "w", true, "work_", {}},
        {"no match", {"work"}, "x", false, "x", {}},
        {"empty input lists all", {"b", "a"}, "", false, "", {{"a", false}, {"b", false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.prompt_with(c.candidates, c.typed);
        EXPECT_EQ(h.complete_custom(), c.changed);
        EXPECT_EQ(h.input(), c.text);
        EXPECT_EQ(h.read().completions(), c.listed);
    }
    // A prompt without candidates offers none.
    Harness h;
    h.prompt("Name:", "a");
    EXPECT_FALSE(h.complete_custom());
}

// ---- the drawn line

TEST(Minibuffer, DrawnLine) {
    Harness h;
    h.prompt_with({"apple", "avocado"}, "a");
    h.complete_custom();
    // Both the line's 150 ms and the panel's 120 ms are over, so the bounds below are the resting
    // places.
    h.t.advance_clock(200ms);  // past the slides
    h.window->draw();
    auto line = h.window->bounds_of("minibuffer-line");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->size.height, 28);
    EXPECT_EQ(line->size.width, 600);
    EXPECT_EQ(line->origin.y + line->size.height, 300);
    auto label = h.window->bounds_of("minibuffer-label");
    auto input = h.window->bounds_of("minibuffer-input");
    ASSERT_TRUE(label && input);
    EXPECT_GE(input->origin.x, label->origin.x + label->size.width);
    EXPECT_GT(input->size.width, 300);
    auto panel = h.window->bounds_of("minibuffer-completions");
    ASSERT_TRUE(panel);
    // The panel sits above the line; half a pixel is allowed for rounding.
    EXPECT_LE(panel->origin.y + panel->size.height, line->origin.y + 0.5f);
    EXPECT_TRUE(h.window->bounds_of(platform::ElementId("minibuffer-completion", 1)));

    // A single-key prompt draws its label only; nothing shown draws nothing.
    h.single_key({"y"});
    EXPECT_TRUE(h.window->bounds_of("minibuffer-label"));
    EXPECT_FALSE(h.window->bounds_of("minibuffer-input"));
    // An answered prompt is gone in the next frame even with animations on; only a cancel slides
    // it out.
    h.key("y");
    EXPECT_FALSE(h.window->bounds_of("minibuffer-line"));
}

// With animations on, the minibuffer rises 28 px into place over 150 ms as it
// fades in and sinks as it fades out; the candidate panel rises 20 px over
// 120 ms. Without animations both are simply there.
TEST(Minibuffer, SlidesInAndOut) {
    struct Case {
        bool animations;
        std::vector<std::pair<int, float>> rising;  // ms after opening, px below its place
    };
    // The rise is even over time: after 75 of the 150 ms, half of the 28 px is left, which is 14.
    // The step at 300 ms checks that the line then rests.
    for (const Case& c : {Case{true, {{0, 28}, {75, 14}, {150, 0}, {300, 0}}}, Case{false, {{0, 0}, {150, 0}}}}) {
        SCOPED_TRACE(c.animations);
        Harness h(c.animations);
        h.prompt("Name:");
        int at = 0;
        for (const auto& [ms, below] : c.rising) {
            // The table gives times since the opening, while the clock takes steps, so 0, 75, 150
            // and 300 become steps of 0, 75, 75 and 150 ms.
            h.t.advance_clock(std::chrono::milliseconds(ms - at));
            at = ms;
            h.window->draw();
            auto line = h.window->bounds_of("minibuffer-line");
            ASSERT_TRUE(line);
            EXPECT_NEAR(line->bottom(), 300 + below, 0.5f) << ms << " ms";
        }
        // Replaces the prompt that is already open, which must not start the line's own rise
        // again; only the candidate panel moves from here on.
        h.prompt_with({"apple", "avocado"}, "a");
        h.complete_custom();
        h.window->draw();
        auto line = h.window->bounds_of("minibuffer-line");
        auto panel = h.window->bounds_of("minibuffer-completions");
        ASSERT_TRUE(line && panel);
        EXPECT_NEAR(line->bottom(), 300, 0.5f) << "the line stays while the panel comes";
        // The panel's resting place is on top of the line, so it starts with its bottom 20 px
        // below the line's top. At 60 of 120 ms it is 10 px below, and at 160 ms it has arrived.
        EXPECT_NEAR(panel->bottom(), line->top() + (c.animations ? 20 : 0), 0.5f);
        h.t.advance_clock(60ms);
        h.window->draw();
        EXPECT_NEAR(h.window->bounds_of("minibuffer-completions")->bottom(), line->top() + (c.animations ? 10 : 0), 0.5f);
        h.t.advance_clock(100ms);
        h.window->draw();
        EXPECT_NEAR(h.window->bounds_of("minibuffer-completions")->bottom(), line->top(), 0.5f);

        h.cancel();
        h.window->draw();
        // Without animations the cancel leaves nothing to slide, so the remaining checks do not
        // apply.
        if (!c.animations) {
            EXPECT_FALSE(h.window->bounds_of("minibuffer-line"));
            continue;
        }
        EXPECT_NEAR(h.window->bounds_of("minibuffer-line")->bottom(), 300, 0.5f) << "closing starts in place";
        h.t.advance_clock(75ms);
        h.window->draw();
        // Half of the 150 ms has passed, so the line is half of 28 px below the window's bottom
        // edge: 300 + 14.
        EXPECT_NEAR(h.window->bounds_of("minibuffer-line")->bottom(), 314, 0.5f) << "half sunk";
        h.t.advance_clock(100ms);
        h.window->draw();
        EXPECT_FALSE(h.window->bounds_of("minibuffer-line")) << "gone once closed";
    }
}

// Leaves timers of a message and of a closing behind, then drops the harness's handle. Three
// seconds run past both the 2 s and the 150 ms; the test passes if nothing fails when they come
// due.
TEST(Minibuffer, TimersOfADroppedMinibufferDoNothing) {
    Harness h;
    h.message("A");
    h.prompt("Name:");
    h.cancel();
    h.mb.reset();
    h.t.advance_clock(3s);
    SUCCEED();
}

}  // namespace

}  // namespace minibuffer_test
