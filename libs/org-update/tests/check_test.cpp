/*
 * Tests version parsing and ordering, then the update check against a scripted loopback server.
 * Most check cases script a manifest reply, run the blocking check as version 0.1.11 and look at
 * whether an update is offered. The later tests go through the asynchronous entry point, where a
 * channel hands the answer to a callback and failures show up as log lines. The log sink is shared
 * by the whole process, so a test that reads the log installs its own collector before it starts
 * the check.
 */
#include "org_update/check.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

#include "platform/log.hpp"
#include "test_support/loopback_server.hpp"

namespace check_test {

namespace {

using namespace std::chrono_literals;
using test_support::LoopbackServer;
using test_support::ScriptedReply;

TEST(SemanticVersion, ParsesOnlyWhatTheRulesAllow) {
    auto v = update::parse_version("1.22.333-beta.1+exp.sha.5114f85");
    ASSERT_TRUE(v.ok());
    EXPECT_EQ(v->major, 1u);
    EXPECT_EQ(v->minor, 22u);
    EXPECT_EQ(v->patch, 333u);
    EXPECT_EQ(v->pre_release, (std::vector<std::string>{"beta", "1"}));
    EXPECT_EQ(v->build, (std::vector<std::string>{"exp", "sha", "5114f85"}));
    EXPECT_EQ(v->text(), "1.22.333-beta.1+exp.sha.5114f85");
    // Each text breaks one rule: a prefix, too few or too many numbers, blanks, leading zeros, an
    // empty identifier, a character outside ASCII letters, digits and dash, or a number too large
    // for 64 bits.
    for (const char* bad : {"v0.1.12", "0.1", "0.1.12.4", " 0.1.12", "0.1.12 ", "01.1.1", "0.1.1-", "0.1.1+", "0.1.1-01",
                            "0.1.1-a..b", "0.1.1-é", "", "0.1.99999999999999999999"})
        EXPECT_FALSE(update::parse_version(bad).ok()) << bad;
}

TEST(SemanticVersion, PrecedenceIgnoresBuildMetadata) {
    struct Case {
        const char* a;
        const char* b;
        int expected;  // sign of a <=> b
    };
    // The rows cover numbers compared as numbers (0.1.10 above 0.1.9), a pre-release below its own
    // release but above the release before it, and build metadata that makes no difference.
    const Case cases[] = {
        {"0.1.12", "0.1.11", 1},           {"0.1.10", "0.1.9", 1},
        {"0.2.0", "0.1.99", 1},            {"1.0.0", "0.99.99", 1},
        {"0.1.12-beta.1", "0.1.11", 1},    {"0.1.11-beta", "0.1.11", -1},
        {"1.0.0-alpha", "1.0.0-alpha.1", -1}, {"1.0.0-alpha.1", "1.0.0-alpha.beta", -1},
        {"1.0.0-beta.2", "1.0.0-beta.11", -1}, {"1.0.0-beta.11", "1.0.0-rc.1", -1},
        {"0.1.11+b2", "0.1.11", 0},        {"0.1.11+b2", "0.1.11+b1", 0},
    };
    for (const Case& c : cases) {
        auto a = update::parse_version(c.a);
        auto b = update::parse_version(c.b);
        // Both must have parsed before they are dereferenced below.
        ASSERT_TRUE(a.ok() && b.ok()) << c.a << " " << c.b;
        const auto order = update::compare_precedence(*a, *b);
        // Turns the ordering into 1, 0 or -1: for "less" it is 0 - 1, which matches the sign in
        // the table.
        EXPECT_EQ((order > 0) - (order < 0), c.expected) << c.a << " vs " << c.b;
    }
}

// A check against a TLS server on 127.0.0.1 that only this client trusts.
struct ManifestServer {
    // Failures are recorded with EXPECT because a fatal ASSERT cannot be used in a constructor.
    // The options end up pointing at this server and its certificate file, and a test may still
    // change them before it calls check().
    ManifestServer() {
        auto started = LoopbackServer::start({.tls = true, .lifetime = 10'000ms});
        EXPECT_TRUE(started.ok()) << started.error().message();
        server = std::move(started).value();
        options.manifest_url = server->base_url() + "/version.json";
        options.ca_file = server->ca_file();
        options.timeout = 2000ms;
    }
    // Tests call this again for the same path and count on the newest reply being the one served.
    void serve(int status, std::string body, ScriptedReply::Delivery delivery = ScriptedReply::Delivery::whole) {
        ScriptedReply reply = ScriptedReply::json(status, std::move(body));
        reply.delivery = delivery;
        server->reply("/version.json", reply);
    }
    // The blocking check as the worker runs it.
    platform::Result<std::optional<update::UpdateAvailable>> check(const char* current = "0.1.11") {
        return update::check_for_updates_inner(current, options);
    }
    std::unique_ptr<LoopbackServer> server;
    update::CheckOptions options;
};

// The last member of a manifest, without the closing brace. The tests put the other members before
// it and add "}" themselves.
const std::string good_tail = R"("url": "https://example.org/releases/0.1.12")";

TEST(UpdateCheck, ManifestCasesAgainstTheRunningVersion) {
    ManifestServer m;
    struct Case {
        const char* name;
        int status;
        std::string body;
        bool update;  // an update is offered (else none, or a failure)
    };
    const std::string u = good_tail;
    // Besides the version order, the rows pin down how a manifest is read. Unknown keys and a high
    // min_os do not matter, but a repeated key or a wrong type spoils the whole manifest, even in
    // an optional field. The body decides and not the status: the 404 fails with its HTML page,
    // while a good manifest sent with a 500 still offers the update. The oversized row carries 70
    // * 1024 = 71,680 bytes of notes.
    const Case cases[] = {
        {"equal", 200, R"({"version": "0.1.11", )" + u + "}", false},
        {"older", 200, R"({"version": "0.1.9", )" + u + "}", false},
        {"newer", 200, R"({"version": "0.1.12", )" + u + "}", true},
        {"pre-release of a newer one", 200, R"({"version": "0.1.12-beta.1", )" + u + "}", true},
        {"pre-release of the same", 200, R"({"version": "0.1.11-beta", )" + u + "}", false},
        {"build metadata alone", 200, R"({"version": "0.1.11+b2", )" + u + "}", false},
        {"leading v", 200, R"({"version": "v0.1.12", )" + u + "}", false},
        {"high min_os and extra keys", 200,
         R"({"min_os": "99.0", "channel": {"a": [1, 2]}, "version": "0.1.12", )" + u + "}", true},
        {"key given twice", 200, R"({"version": "0.1.12", "version": "0.1.13", )" + u + "}", false},
        {"wrong type", 200, R"({"version": 12, )" + u + "}", false},
        {"wrong type of an optional", 200, R"({"version": "0.1.12", "zip_url": 5, )" + u + "}", false},
        {"no version", 200, "{" + u + "}", false},
        {"no url", 200, R"({"version": "0.1.12"})", false},
        {"null url", 200, R"({"version": "0.1.12", "url": null})", false},
        {"http url", 200, R"({"version": "0.1.12", "url": "http://example.org/r"})", false},
        {"file url", 200, R"({"version": "0.1.12", "url": "file:///usr/bin/xterm"})", false},
        {"http zip_url", 200, R"({"version": "0.1.12", "zip_url": "http://example.org/a.zip", )" + u + "}", false},
        {"not an object", 200, R"(["0.1.12"])", false},
        {"404 page", 404, "<html><body>Not Found</body></html>", false},
        {"a newer manifest with a 500", 500, R"({"version": "0.1.12", )" + u + "}", true},
        {"oversized", 200, R"({"version": "0.1.12", "release_notes": ")" + std::string(70 * 1024, 'x') + "\", " + u + "}", false},
    };
    for (const Case& c : cases) {
        m.serve(c.status, c.body);
        auto result = m.check();
        // "No update" and "failed" count as the same here, so a false row does not tell which of
        // the two happened.
        EXPECT_EQ(result.ok() && result->has_value(), c.update) << c.name;
        // Guards the dereference when a row that should offer nothing does offer something.
        if (result.ok() && result->has_value()) {
            EXPECT_EQ((*result)->url, "https://example.org/releases/0.1.12") << c.name;
        }
    }
}

TEST(UpdateCheck, CarriesTheOptionalFieldsAndReadsNullAsAbsent) {
    ManifestServer m;
    m.serve(200, R"({"version": "0.1.12", "zip_url": "https://example.org/q.zip", "zip_signature": "c2ln",
                   "release_notes": "Faster.", )" + good_tail + "}");
    auto full = m.check();
    ASSERT_TRUE(full.ok() && full->has_value());
    EXPECT_EQ((*full)->zip_url, "https://example.org/q.zip");
    EXPECT_EQ((*full)->zip_signature, "c2ln");
    EXPECT_EQ((*full)->release_notes, "Faster.");
    EXPECT_EQ((*full)->version.text(), "0.1.12");

    // null is the same as a missing key for the optional fields. The url is required, so a null
    // there fails, as the table above shows.
    m.serve(200, R"({"version": "0.1.12", "release_notes": null, "zip_url": null, )" + good_tail + "}");
    auto bare = m.check();
    ASSERT_TRUE(bare.ok() && bare->has_value());
    EXPECT_FALSE((*bare)->zip_url);
    EXPECT_FALSE((*bare)->release_notes);
}

TEST(UpdateCheck, RefusesPlainHttpAndRedirectsToIt) {
    // This server would answer with a valid newer manifest, so a refusal can't be blamed on the
    // reply.
    auto plain = LoopbackServer::start();
    ASSERT_TRUE(plain.ok());
    (*plain)->reply("/version.json", ScriptedReply::json(200, R"({"version": "0.1.12", )" + good_tail + "}"));
    update::CheckOptions options;
    options.timeout = 2000ms;
    options.manifest_url = (*plain)->base_url() + "/version.json";
    // First the plain address is given directly as the manifest URL.
    EXPECT_FALSE(update::check_for_updates_inner("0.1.11", options).ok());

    ManifestServer m;
    ScriptedReply redirect;
    redirect.status = 302;
    // Then the TLS server, which the client does trust, redirects to that same plain address.
    redirect.headers = {{"Location", options.manifest_url}};
    m.server->reply("/version.json", redirect);
    EXPECT_FALSE(m.check().ok());
    // No request may have reached the plain server at all, neither from the direct check nor by
    // way of the redirect.
    EXPECT_TRUE((*plain)->requests().empty());
}

TEST(UpdateCheck, ASilentServerFailsAfterTheTimeOut) {
    ManifestServer m;
    // Must be set before the check, which reads the options when it is called.
    m.options.timeout = 200ms;
    m.serve(200, "{}", ScriptedReply::Delivery::silent);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(m.check().ok());
    // The bound is far above the 200 ms time-out, to leave room on a slow machine, but below the
    // fixture server's lifetime of 10 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

// The asynchronous check: the answer arrives once, from the worker.
struct Answer {
    // Called on the worker's thread. Notifying with the lock still held keeps the waiting test
    // from returning, and from destroying this object, before notify_all is done.
    void set(update::CheckResult r) {
        std::lock_guard lock(mutex);
        result = std::move(r);
        ++count;
        cv.notify_all();
    }
    bool wait() {
        std::unique_lock lock(mutex);
        // The predicate looks at count, so an answer that came before the wait began is seen too.
        // The result is false when none came within 5 s.
        return cv.wait_for(lock, 5s, [&] { return count > 0; });
    }
    std::mutex mutex;
    std::condition_variable cv;
    std::optional<update::CheckResult> result;
    int count = 0;
};

// The log lines written while it lives, from any thread.
struct LogLines {
    // The sink holds a pointer to this object, which is why the destructor must take it out again.
    // Level and the first string are dropped; the text alone is kept.
    LogLines() {
        platform::log::set_sink([this](platform::log::Level, std::string_view, std::string_view text) {
            std::lock_guard lock(mutex);
            lines.emplace_back(text);
        });
    }
    ~LogLines() { platform::log::set_sink({}); }
    std::vector<std::string> all() {
        // Returns a copy made under the lock, since another thread may still be adding lines.
        std::lock_guard lock(mutex);
        return lines;
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

TEST(UpdateCheck, AsynchronousCheckAnswersOnceAndLogsFailures) {
    // Declared first, so it is destroyed last and the sink outlives the server and the answers.
    LogLines logs;
    ManifestServer m;
    m.serve(200, R"({"version": "0.1.12", )" + good_tail + "}");
    Answer found;
    update::check_for_updates("0.1.11", m.options, update::check_channel([&](update::CheckResult r) { found.set(std::move(r)); }));
    ASSERT_TRUE(found.wait());
    // Two layers: whether an answer arrived, and whether that answer holds an update.
    ASSERT_TRUE(found.result && *found.result);
    EXPECT_EQ((**found.result).version.text(), "0.1.12");

    m.serve(200, R"({"version": "v0.1.12", )" + good_tail + "}");
    Answer failed;
    update::check_for_updates("0.1.11", m.options, update::check_channel([&](update::CheckResult r) { failed.set(std::move(r)); }));
    ASSERT_TRUE(failed.wait());
    EXPECT_FALSE(*failed.result);
    ASSERT_FALSE(logs.all().empty());
    // Nothing waits between the answer and this look at the log, so the check has to log a failure
    // before it sends the answer.
    EXPECT_EQ(logs.all().back(), "Update check failed: Not a semantic version: \"v0.1.12\"");
}

platform::Result<void> refuse_thread(std::function<void()>) {
    // Marks the test as failed without leaving the function, so a value can still be returned.
    ADD_FAILURE() << "a thread was started";
    return platform::success();
}
platform::Result<void> drop_work(std::function<void()> work) {
    // The work and all it captured are destroyed on return, though the starter reports success.
    // That is how the case gets a worker that ends without answering.
    std::function<void()> dropped = std::move(work);  // never runs
    return platform::success();
}

// No manifest URL (a default build): no request, no thread. A worker that
// ends without answering: the channel closes. Either way the answer is none, once.
TEST(UpdateCheck, NoUrlOrNoAnswerGivesNoneOnce) {
    struct Case {
        const char* url;
        update::WorkerStarter starter;
        const char* log;
    };
    // The first row must stop before it asks for a thread. The second gets as far as the starter,
    // but its address is never contacted because the work is dropped.
    for (const Case& c : {Case{"", &refuse_thread, "Update check not configured"},
                          Case{"https://127.0.0.1:9/version.json", &drop_work, "Update check: channel closed"}}) {
        LogLines logs;
        update::CheckOptions options;
        options.manifest_url = c.url;
        options.start_worker = c.starter;
        // A plain int is enough: neither starter makes a thread, so the callback runs on this one,
        // before check_for_updates returns.
        int answers = 0;
        update::check_for_updates("0.1.11", options, update::check_channel([&](update::CheckResult r) {
            EXPECT_FALSE(r);
            ++answers;
        }));
        EXPECT_EQ(answers, 1) << c.log;
        // Compares the whole log, so an extra line fails as well as a missing one.
        EXPECT_EQ(logs.all(), std::vector<std::string>{c.log});
    }
}

}  // namespace

}  // namespace check_test
