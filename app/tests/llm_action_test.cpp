// The LLM text action on the headless backend, with a scripted minibuffer and
// a fake provider whose answers the test hands over when it chooses.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

#include "llm/llm_action.hpp"
#include "llm/llm_prompts.hpp"
#include "org_editor/org_highlight.hpp"
#include "platform/div.hpp"
#include "platform/test_app.hpp"
#include "globals/app_globals.hpp"
#include "test_support/temp_home.hpp"

namespace llm_action_test {

namespace {

using namespace std::chrono_literals;
using quorvel::LlmCommandContext;

// Stores what it is asked instead of showing it. The test plays the user by calling a stored
// on_confirm, and reads the message log, newest last.
class ScriptedMinibuffer final : public quorvel::LlmMinibuffer {
public:
    // The callback stays here after it has been used, so the same prompt can be confirmed again.
    struct Prompt {
        std::string text;
        std::vector<std::string> completions;
        Confirm on_confirm;
    };
    void prompt_with_completions(std::string prompt, std::vector<std::string> completions, Confirm on_confirm,
                                 platform::App&) override {
        prompts.push_back({std::move(prompt), std::move(completions), std::move(on_confirm)});
    }
    void show_message(std::string text, platform::App&) override { messages.push_back(std::move(text)); }

    std::vector<Prompt> prompts;
    std::vector<std::string> messages;
};

// What the fake provider was asked, and the completions waiting for an answer.
struct FakeModel {
    // Guards the containers below, since a provider may be called on a worker thread while the
    // test thread looks at them.
    std::mutex mutex;
    std::vector<std::string> prompts;
    // Oldest first, so answers are handed out in the order the requests were made.
    std::deque<llm::Completion> pending;
    std::vector<settings::AiSettings> settings_seen;
};

// Providers are created per request and may be gone before the answer comes, so everything
// recorded lives in the shared model.
class FakeProvider final : public llm::LlmProvider {
public:
    explicit FakeProvider(std::shared_ptr<FakeModel> model) : model_(std::move(model)) {}
    std::string name() const override { return "fake"; }
    // Returns without calling done. The request stays open until a test takes the completion from
    // the queue, which leaves room for edits, a second request or a closed window in between.
    void generate(std::string prompt, llm::Completion done) const override {
        std::lock_guard lock(model_->mutex);
        model_->prompts.push_back(std::move(prompt));
        model_->pending.push_back(std::move(done));
    }

private:
    std::shared_ptr<FakeModel> model_;
};

class LlmActionTest : public ::testing::Test {
public:
    void SetUp() override {
        (void)settings::AppSettings::write_defaults_if_missing();
        org_highlight::register_language();
        settings::AppSettings s;
        // A recognisable value that a later check looks for in settings_seen, proving that the
        // settings in the global reach the provider factory.
        s.ai.ollama_model = "tiny";
        t.app.set_global(quorvel::SettingsGlobal{s});
        window = t.open_window([](platform::Window&, platform::App&) -> platform::AnyElement { return platform::div(); });
        editor = t.app.new_entity<org_editor::OrgEditor>(
            [this](org_editor::OrgEditor::Cx& cx) { return org_editor::OrgEditor::make(*window, cx); });
        services = std::make_shared<quorvel::LlmServices>();
        // Captures the model by shared pointer rather than the fixture, so the factory does not
        // depend on the fixture's address when it runs on another thread.
        services->make_provider = [model = model](const settings::AiSettings& ai)
            -> platform::Result<std::unique_ptr<llm::LlmProvider>> {
            {
                std::lock_guard lock(model->mutex);
                model->settings_seen.push_back(ai);
            }
            return std::unique_ptr<llm::LlmProvider>(std::make_unique<FakeProvider>(model));
        };
        // The worker's work runs at once on the calling thread: the fake answers only when told.
        services->start_worker = [](std::function<void()> work) -> platform::Result<void> {
            // By the time the worker start returns, the provider has been made and asked, so tests
            // can check sent() right after confirm().
            work();
            return platform::success();
        };
        // The context holds a weak editor handle and a window id, not owners, so closing the
        // window while a request waits is a case the action has to handle.
        context.editor = editor->downgrade();
        context.minibuffer = minibuffer;
        context.window = window->id();
        context.llm_task = slot;
        context.services = services;
        t.run_until_parked();
    }
    // The scripted prompts keep their confirm callbacks, which hold the
    // context and so this minibuffer: a cycle of the fixture's own.
    void TearDown() override { minibuffer->prompts.clear(); }

    // Shows a note in the editor (a fresh document) with the cursor at `cursor`.
    void show_note(const std::string& name, const std::string& text, std::size_t cursor) {
        // Writes a real file and opens it. Tables pass a new name per row, which makes every row a
        // separate document.
        auto path = home.write(name, text);
        editor->update(t.app, [&](org_editor::OrgEditor& e, org_editor::OrgEditor::Cx& cx) {
            ASSERT_TRUE(e.open_file(path, *window, cx).ok());
            e.move_cursor_to(cursor, *window, cx);
        });
        t.run_until_parked();
    }
    void invoke() {
        quorvel::handle_llm_action(context, t.app);
        t.run_until_parked();
    }
    // Plays the user's answer to the newest prompt. The callback is copied out first, so the
    // prompt list may change while it runs.
    void confirm(const std::string& answer) {
        ASSERT_FALSE(minibuffer->prompts.empty());
        auto on_confirm = minibuffer->prompts.back().on_confirm;
        // Puts the callback's changes inside one app update; the work it schedules runs in the
        // drain below.
        t.app.begin_update();
        on_confirm(answer, t.app);
        t.app.end_update();
        t.run_until_parked();
    }
    // Hands the oldest waiting request its answer, then lets the UI thread take it.
    void answer(llm::GenerateResult result) {
        // Taken out under the lock but called after its release, so the completion cannot block on
        // the model's mutex. The local copy is gone when the helper returns, leaving no reference
        // to the request here.
        std::optional<llm::Completion> done;
        {
            std::lock_guard lock(model->mutex);
            ASSERT_FALSE(model->pending.empty());
            done.emplace(model->pending.front());
            model->pending.pop_front();
        }
        (*done)(std::move(result));
        t.run_until_parked();
    }
    // Replaces the bytes from start up to end; equal offsets insert. The cursor follows the
    // replacement, as the expected cursor positions in the edit table show.
    void edit(std::size_t start, std::size_t end, const std::string& with) {
        editor->update(t.app, [&](org_editor::OrgEditor& e, org_editor::OrgEditor::Cx& cx) {
            e.replace_range(start, end, with, *window, cx);
        });
        t.run_until_parked();
    }
    std::string text() { return editor->read(t.app).current_text(t.app); }
    // Returns a copy made under the lock, so the caller can compare it without holding anything.
    std::vector<std::string> sent() {
        std::lock_guard lock(model->mutex);
        return model->prompts;
    }
    std::size_t pending() {
        std::lock_guard lock(model->mutex);
        return model->pending.size();
    }
    void expect_request_keeps_nothing_alive(bool answered);
    // Runs the UI thread until `done` holds (a real worker thread answers).
    template <class F>
    bool settle_until(F done) {
        // The condition is tested after each drain, on the test's own thread, with a short sleep
        // to let the worker proceed. After five seconds the result is false instead of a hang.
        for (auto start = std::chrono::steady_clock::now(); std::chrono::steady_clock::now() - start < 5s;) {
            t.run_until_parked();
            if (done()) return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }

    // Declared first and so destroyed last, after the app, the window and the editor that has
    // files open in it.
    test_support::TempHome home;
    platform::TestApp t;
    std::unique_ptr<platform::Window> window;
    std::optional<platform::Entity<org_editor::OrgEditor>> editor;
    std::shared_ptr<ScriptedMinibuffer> minibuffer = std::make_shared<ScriptedMinibuffer>();
    std::shared_ptr<FakeModel> model = std::make_shared<FakeModel>();
    std::shared_ptr<quorvel::LlmServices> services;
    // Shared with the context, so tests can see whether a request is still held.
    std::shared_ptr<quorvel::LlmRequestSlot> slot = std::make_shared<quorvel::LlmRequestSlot>();
    LlmCommandContext context;
};

// Offsets used below: "** Sub" starts at 15 and "* Two" at 31, so the subtree of "* One" covers
// bytes 0 to 31.
const std::string note = "* One\nbody one\n** Sub\nsub body\n* Two\nbody two\n";

// The four menu entries map to fixed sentences and match by exact spelling. Anything else, even
// lower-case "summarize", is used as the instruction itself, followed by a colon.
TEST(LlmPrompts, TemplatesTable) {
    struct Case {
        const char* answer;
        const char* prompt;
    } cases[] = {
        {"Summarize", "Summarize the following org-mode notes:\n\nS"},
        {"Rewrite", "Rewrite the following org-mode text more clearly:\n\nS"},
        {"Continue writing", "Continue writing the following org-mode notes:\n\nS"},
        {"Fix grammar", "Fix the grammar in the following org-mode text:\n\nS"},
        {"summarize", "summarize:\n\nS"},
        {"Translate to French", "Translate to French:\n\nS"},
    };
    for (const Case& c : cases) EXPECT_EQ(quorvel::build_llm_prompt(c.answer, "S"), c.prompt) << c.answer;
}

// Trimming touches the outer whitespace; the blank line between paragraphs stays. An answer of
// nothing but whitespace still gives a well-formed block with an empty line inside.
TEST(LlmPrompts, AiBlockIsTrimmed) {
    EXPECT_EQ(quorvel::ai_block("\n\n  An answer.\n\nSecond line.  \n"), "\n#+BEGIN_AI\nAn answer.\n\nSecond line.\n#+END_AI\n");
    EXPECT_EQ(quorvel::ai_block(" \n\t"), "\n#+BEGIN_AI\n\n#+END_AI\n");
}

// Offsets past the end are cut to the length, and those inside a unit move back to its start. In
// "a\xC3\xA9z" the character takes bytes 1 and 2, so 2 becomes 1; in "ab\r\ncd" offset 3 lies
// between CR and LF and becomes 2, while 4 is already a boundary.
TEST(LlmPrompts, InsertionOffsetTable) {
    struct Case {
        const char* what;
        std::string text;
        std::size_t remembered;
        std::size_t expected;
    } cases[] = {
        {"inside", "abcdef", 3, 3},
        {"at the end", "abc", 3, 3},
        {"past the end", "abc", 40, 3},
        {"inside a two-byte character", "a\xC3\xA9z", 2, 1},
        {"inside a four-byte character", "a\xF0\x9F\x98\x80z", 3, 1},
        {"between CR and LF", "ab\r\ncd", 3, 2},
        {"after CR LF", "ab\r\ncd", 4, 4},
        {"empty text", "", 5, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(quorvel::insertion_offset(c.text, c.remembered), c.expected) << c.what;
}

TEST_F(LlmActionTest, AsksWithTheFourActionsAndCancelDoesNothing) {
    show_note("a.org", note, 0);
    invoke();
    ASSERT_EQ(minibuffer->prompts.size(), 1u);
    EXPECT_EQ(minibuffer->prompts[0].text, "LLM action:");
    EXPECT_EQ(minibuffer->prompts[0].completions,
              (std::vector<std::string>{"Summarize", "Rewrite", "Continue writing", "Fix grammar"}));
    // Cancelling never calls back: nothing is sent, nothing shown.
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(minibuffer->messages.empty());
    EXPECT_EQ(text(), note);
}

TEST_F(LlmActionTest, AnswerGoesAfterTheSubtreeAsOneUndoableBlock) {
    show_note("a.org", note, 2);  // in "* One", which holds "** Sub"
    invoke();
    confirm("Summarize");
    EXPECT_EQ(sent(), (std::vector<std::string>{"Summarize the following org-mode notes:\n\n"
                                                "* One\nbody one\n** Sub\nsub body\n"}));
    EXPECT_EQ(minibuffer->messages, (std::vector<std::string>{"LLM generating\u2026"}));
    EXPECT_EQ(model->settings_seen.at(0).ollama_model, "tiny");

    answer(std::string("\n\n  An AI summary.  \n\n"));
    const std::string block = "\n#+BEGIN_AI\nAn AI summary.\n#+END_AI\n";
    // This sum is 31, the start of "* Two": the block goes after the nested sub-heading, not
    // directly below the body of "* One".
    const std::size_t end = std::string("* One\nbody one\n** Sub\nsub body\n").size();
    EXPECT_EQ(text(), note.substr(0, end) + block + note.substr(end));
    EXPECT_EQ(editor->read(t.app).cursor_offset(t.app), 2u) << "the cursor stays where the user is";
    EXPECT_EQ(minibuffer->messages.back(), "AI output inserted");

    auto in = editor->read(t.app).input();
    // A single undo has to bring back the exact old text, which holds only if the block went in as
    // one edit.
    in.update(t.app, [](auto& s, auto& cx) { s.edit(cx, [](input::InputCore& c) { c.undo(); }); });
    t.run_until_parked();
    EXPECT_EQ(text(), note);
}

// The cursor picks what is sent: its nearest enclosing heading's subtree, or the whole document
// when no heading stands above it. An empty answer counts as success and still inserts a block.
TEST_F(LlmActionTest, SubHeadingBeforeFirstHeadingAndEmptyAnswer) {
    struct Case {
        const char* what;
        std::string text;
        std::size_t cursor;
        std::string sent_subtree;
        std::size_t end;
    };
    // The preamble is 17 bytes and the note 46, so with the cursor at 3 all 63 bytes are sent and
    // the block lands at the end.
    const std::string preamble = "#+TITLE: T\nintro\n";
    const Case cases[] = {
        {"under a sub-heading", note, note.find("sub body"), "** Sub\nsub body\n", note.find("* Two")},
        {"before the first heading", preamble + note, 3, preamble + note, (preamble + note).size()},
        {"no heading at all", "just text", 4, "just text", 9},
    };
    int n = 0;
    for (const Case& c : cases) {
        show_note("case" + std::to_string(n++) + ".org", c.text, c.cursor);
        invoke();
        confirm("Rewrite");
        ASSERT_FALSE(sent().empty());
        EXPECT_EQ(sent().back(), "Rewrite the following org-mode text more clearly:\n\n" + c.sent_subtree) << c.what;
        answer(std::string(""));
        EXPECT_EQ(text(), c.text.substr(0, c.end) + "\n#+BEGIN_AI\n\n#+END_AI\n" + c.text.substr(c.end)) << c.what;
        EXPECT_EQ(minibuffer->messages.back(), "AI output inserted") << c.what;
    }
}

TEST_F(LlmActionTest, InvokedTwiceOnlyTheSecondAnswerIsInserted) {
    show_note("a.org", note, 0);
    invoke();
    confirm("Summarize");
    invoke();  // drops the first request
    // The first request is dropped as soon as the action is invoked again, before the new prompt
    // is answered.
    EXPECT_FALSE(slot->holds_task());
    confirm("Fix grammar");
    EXPECT_EQ(sent().size(), 2u);
    // The queue is first in, first out, so this completes the dropped request; its answer must
    // change nothing.
    answer(std::string("first answer"));
    EXPECT_EQ(text(), note);
    answer(std::string("second answer"));
    EXPECT_NE(text().find("second answer"), std::string::npos);
    EXPECT_EQ(text().find("first answer"), std::string::npos);
}

// Edits made while the answer is awaited: the block follows its subtree
// (found again by its text, else by its heading line), lands on a character
// boundary, and is dropped with a message once the heading is gone; the
// cursor stays where the user typed.
TEST_F(LlmActionTest, TheAnswerFollowsItsSubtreeThroughEditsMadeMeanwhile) {
    struct Case {
        const char* what;
        std::string text;
        std::size_t cursor;
        std::function<void(LlmActionTest&)> edit;
        std::string expected;  // with b for the block
        // The edit leaves the cursor behind its replacement; an insertion before that point then
        // shifts it by the block's length. In the second row it moves from 15 to 15 + 23 = 38.
        std::size_t cursor_after;
    };
    const std::string b = "\n#+BEGIN_AI\nA\n#+END_AI\n";
    // The remembered end is not enough after an edit. In the third row it is 7, which now falls
    // inside the three-byte character at 6 to 8; the block belongs at 10. In the CR LF row 7 lies
    // between the pair, and the right place is 8. In the last row the subtree began at 7 and its
    // text now occurs at 1 and 8; 8 is nearer, so the block goes at 15.
    const Case cases[] = {
        {"typed above the subtree", "x\n* H\nab\n* J\n", 2, [](LlmActionTest& f) { f.edit(0, 0, "typed "); },
         "typed x\n* H\nab\n" + b + "* J\n", 6},
        {"typed below it, the cursor after the block", "* H\nab\n* J\n", 0,
         [](LlmActionTest& f) { f.edit(11, 11, "more"); }, "* H\nab\n" + b + "* J\nmore", 15 + b.size()},
        // "xy" → "é€": the subtree's text is gone, its heading is not.
        {"edited inside the subtree", "* H\nxy\n* J\n", 0,
         [](LlmActionTest& f) { f.edit(4, 6, "\xC3\xA9\xE2\x82\xAC"); },
         "* H\n\xC3\xA9\xE2\x82\xAC\n" + b + "* J\n", 9},
        {"a CR LF pair at its end", "* H\nab\n* J\n", 0, [](LlmActionTest& f) { f.edit(4, 6, "ab\r"); },
         "* H\nab\r\n" + b + "* J\n", 6},
        {"the same subtree twice, the nearer one", "* H\nab\n* H\nab\n", 7,
         [](LlmActionTest& f) { f.edit(0, 0, "z"); }, "z* H\nab\n* H\nab\n" + b, 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        show_note("e" + std::to_string(n++) + ".org", c.text, c.cursor);
        invoke();
        confirm("Summarize");
        c.edit(*this);
        answer(std::string("A"));
        EXPECT_EQ(text(), c.expected) << c.what;
        EXPECT_EQ(editor->read(t.app).cursor_offset(t.app), c.cursor_after) << c.what;
        EXPECT_EQ(minibuffer->messages.back(), "AI output inserted") << c.what;
    }

    show_note("gone.org", "* H\nab\n* J\n", 0);
    invoke();
    confirm("Summarize");
    // Removes the heading line "* H\n" but leaves its body, so neither the subtree's text nor its
    // heading can be found again.
    edit(0, 4, "");
    answer(std::string("A"));
    EXPECT_EQ(text(), "ab\n* J\n");
    EXPECT_EQ(minibuffer->messages.back(), "LLM output discarded: its subtree is gone");
}

// Searching by text alone would succeed here, because both notes are identical; the action must
// also notice that the document is a different one.
TEST_F(LlmActionTest, AnotherNoteOpenedMeanwhileGetsNothing) {
    show_note("a.org", note, 0);
    invoke();
    confirm("Summarize");
    show_note("b.org", note, 0);  // the same text, but another document
    answer(std::string("late"));
    EXPECT_EQ(text(), note);
    EXPECT_EQ(minibuffer->messages.back(), "LLM output discarded: the buffer changed");
}

TEST_F(LlmActionTest, ErrorsAreShownAndEmptyAnswerSendsNothing) {
    show_note("a.org", note, 0);
    invoke();
    // An empty confirmation is treated like a cancel, without a message. The prompt stays in the
    // script, so the next confirm answers it again without a new invoke.
    confirm("");
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(minibuffer->messages.empty());

    confirm("Summarize");
    answer(platform::Error("Ollama HTTP 404 Not Found: {}"));
    EXPECT_EQ(minibuffer->messages.back(), "LLM error: Ollama HTTP 404 Not Found: {}");
    EXPECT_EQ(text(), note);

    // The context shares this services object, so replacing a function here affects the next
    // request.
    services->make_provider = [](const settings::AiSettings&) -> platform::Result<std::unique_ptr<llm::LlmProvider>> {
        return platform::Error("Unknown AI provider: Ollama");
    };
    invoke();
    confirm("Summarize");
    EXPECT_EQ(minibuffer->messages.back(), "LLM error: Unknown AI provider: Ollama");

    // The work is not run at all, so the failing factory set above is not reached and the message
    // has to come from the failed start.
    services->start_worker = [](std::function<void()>) -> platform::Result<void> {
        return platform::Error(std::string(llm::thread_not_started_message));
    };
    invoke();
    confirm("Summarize");
    EXPECT_EQ(minibuffer->messages.back(), "LLM error: LLM request thread could not start");
    EXPECT_EQ(text(), note);
}

// The editor entity outlives the window through the fixture's handle, so its text can still be
// read. The late answer must neither insert anything nor add a message.
TEST_F(LlmActionTest, ClosedWindowDropsTheAnswer) {
    show_note("a.org", note, 0);
    invoke();
    confirm("Summarize");
    const std::size_t shown = minibuffer->messages.size();
    window.reset();
    answer(std::string("nobody reads this"));
    EXPECT_EQ(minibuffer->messages.size(), shown);
    EXPECT_EQ(text(), note);
}

// The slot keeps the request's receiving end; nothing that end keeps may keep
// the slot or the services in turn, or they outlive the view.
void LlmActionTest::expect_request_keeps_nothing_alive(bool answered) {
    show_note("a.org", note, 0);
    invoke();
    confirm("Summarize");
    if (answered) answer(std::string("A"));
    // Even an answered request stays in the slot, so both variants test a slot that holds
    // something.
    ASSERT_TRUE(slot->holds_task());
    ASSERT_EQ(pending(), answered ? 0u : 1u);

    // Weak pointers observe without owning: once the fixture's references are dropped, they expire
    // only if no other owner is left.
    std::weak_ptr<quorvel::LlmRequestSlot> watched_slot = slot;
    std::weak_ptr<const quorvel::LlmServices> watched_services = services;
    // The stored callbacks hold the context, and through it the slot and the services, so they
    // have to go before the check means anything. In the waiting variant the completion remains in
    // the model's queue, so it must not own either object.
    minibuffer->prompts.clear();
    context.llm_task.reset();
    context.services.reset();
    slot.reset();
    services.reset();
    EXPECT_TRUE(watched_slot.expired());
    EXPECT_TRUE(watched_services.expired());
}

TEST_F(LlmActionTest, AnsweredRequestKeepsNeitherSlotNorServicesAlive) { expect_request_keeps_nothing_alive(true); }
TEST_F(LlmActionTest, WaitingRequestKeepsNeitherSlotNorServicesAlive) { expect_request_keeps_nothing_alive(false); }

// With a real worker thread and the provider look-up held, confirming returns
// at once; the answer arrives after the look-up is released.
TEST_F(LlmActionTest, ConfirmReturnsWhileTheLookupIsHeld) {
    auto release = std::make_shared<std::promise<void>>();
    // A shared future can be copied, which the factory needs because std::function requires a
    // copyable callable.
    std::shared_future<void> released = release->get_future().share();
    auto lookup_started = std::make_shared<std::atomic<bool>>(false);
    services->start_worker = &llm::start_worker;
    services->make_provider = [model = model, released, lookup_started](const settings::AiSettings&)
        -> platform::Result<std::unique_ptr<llm::LlmProvider>> {
        *lookup_started = true;
        // Blocks the thread that runs the look-up. If that were the test's thread, confirm would
        // not return, since the release comes later on that same thread.
        released.wait();
        return std::unique_ptr<llm::LlmProvider>(std::make_unique<FakeProvider>(model));
    };
    show_note("a.org", note, 0);
    invoke();
    const auto before = std::chrono::steady_clock::now();
    confirm("Summarize");
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
    EXPECT_EQ(minibuffer->messages.back(), "LLM generating\u2026");
    // Waits until the worker is inside the look-up; otherwise an empty queue would only show that
    // it had not started yet.
    ASSERT_TRUE(settle_until([&] { return lookup_started->load(); }));
    EXPECT_EQ(pending(), 0u);

    release->set_value();
    ASSERT_TRUE(settle_until([&] { return pending() == 1; }));
    std::optional<llm::Completion> done;
    {
        std::lock_guard lock(model->mutex);
        done.emplace(model->pending.front());
        model->pending.clear();
    }
    // Calls the completion from a thread that is not the UI thread, as a real provider may. After
    // the join the call is over, and the text appears once the UI thread is drained below.
    std::thread([d = *done] { d(std::string("from the worker")); }).join();
    done.reset();
    ASSERT_TRUE(settle_until([&] { return minibuffer->messages.back() == "AI output inserted"; }));
    EXPECT_NE(text().find("from the worker"), std::string::npos);
}

}  // namespace

}  // namespace llm_action_test
