/*
 * Runs the provider, the completion and the model look-ups against a local scripted server and
 * compares what arrives with what was expected. A test scripts a reply for a path, makes the call,
 * then checks the result and, in places, the requests the server recorded. Results of `generate`
 * come from another thread, so they pass through a promise and a bounded wait. The tables hold the
 * edge cases of reply handling and stamp order; a new rule there needs a row.
 */
#include "org_llm/ollama.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include "test_support/loopback_server.hpp"

namespace ollama_test {

namespace {

using test_support::LoopbackServer;
using test_support::ScriptedReply;
using Delivery = ScriptedReply::Delivery;
using namespace std::chrono_literals;

std::unique_ptr<LoopbackServer> start_server() {
    auto server = LoopbackServer::start();
    EXPECT_TRUE(server.ok());
    return std::move(server).value();
}

// Runs `generate` and waits for its one result.
llm::GenerateResult generate_and_wait(const llm::OllamaProvider& provider, std::string prompt) {
    // Shared because `std::function` needs a copyable callable and a promise can only be moved.
    // The lambda's share also keeps the promise alive for the worker.
    auto promise = std::make_shared<std::promise<llm::GenerateResult>>();
    auto future = promise->get_future();
    provider.generate(std::move(prompt), llm::Completion([promise](llm::GenerateResult r) { promise->set_value(std::move(r)); }));
    EXPECT_EQ(future.wait_for(5s), std::future_status::ready);
    return future.get();
}

// The URL is copied into the return value before the local server is destroyed, so callers get the
// address of a server that is gone.
std::string closed_port_url() {
    auto server = start_server();
    return server->base_url();
}

TEST(OllamaProvider, TrailingSlashesGiveOneRequestWithTheBodyInOrder) {
    // The three suffixes must lead to the same base URL. A slash left in place would show up below
    // as the target "//api/generate".
    for (const char* suffix : {"", "/", "///"}) {
        auto server = start_server();
        server->reply("/api/generate", ScriptedReply::json(200, R"({"response":"hi"})"));
        llm::OllamaProvider provider(server->base_url() + suffix, "llama3");
        EXPECT_EQ(provider.base_url(), server->base_url());
        EXPECT_EQ(provider.name(), "ollama");
        auto result = generate_and_wait(provider, "Say \"hi\"\n");
        ASSERT_TRUE(result.ok()) << result.error().message();
        EXPECT_EQ(*result, "hi");
        const auto requests = server->requests();
        ASSERT_EQ(requests.size(), 1u) << suffix;
        EXPECT_EQ(requests[0].method, "POST");
        EXPECT_EQ(requests[0].target, "/api/generate");
        // In this raw string the backslashes are literal: the quote and the newline of the prompt
        // must arrive as JSON escapes.
        EXPECT_EQ(requests[0].body, R"({"model":"llama3","prompt":"Say \"hi\"\n","stream":false})");
    }
}

TEST(OllamaProvider, RepliesTable) {
    // Pieces of 3 bytes split keys and words, so the reply has to be put together before it is
    // parsed. The body of 41 bytes makes 14 pieces, about 28 ms at 2 ms each, far below the 5 s
    // time-out.
    auto trickled = ScriptedReply::json(200, R"({"response":"piece by piece","done":true})");
    trickled.delivery = Delivery::trickled;
    trickled.piece_bytes = 3;
    trickled.piece_delay = 2ms;
    auto cut = ScriptedReply::json(200, R"({"response":"never whole"})");
    cut.delivery = Delivery::closed_midway;
    auto silent = ScriptedReply::json(200, R"({"response":"late"})");
    silent.delivery = Delivery::silent;
    // Taken from the parser itself, so the table checks that its message is passed on unchanged
    // without fixing the wording.
    const std::string not_json_error = platform::json::parse("not json").error().message();
    // Two complete objects, one per line, are not one JSON document. The case expects an error
    // rather than the text of the first line.
    const std::string two_lines = "{\"response\":\"a\"}\n{\"response\":\"b\"}\n";
    const std::string two_lines_error = platform::json::parse(two_lines).error().message();

    struct Case {
        const char* what;
        ScriptedReply reply;
        bool ok;
        std::string expected;  // the text, or the error message ("" = any error)
    };
    // The rows follow the stages of `generate_blocking`: fields of a good reply, HTTP status,
    // JSON, then transport failures. The oversized body is one byte over the cap, 16777217 bytes,
    // and so pins the limit from above.
    const Case cases[] = {
        {"response", ScriptedReply::json(200, R"({"model":"m","response":"Hello there","done":true})"), true, "Hello there"},
        {"string error", ScriptedReply::json(200, R"({"error":"model 'x' not found"})"), false,
         "Ollama error: model 'x' not found"},
        {"object error", ScriptedReply::json(200, R"({"error":{"code":1},"response":"used"})"), true, "used"},
        {"no response", ScriptedReply::json(200, R"({"done":true})"), true, ""},
        {"response not a string", ScriptedReply::json(200, R"({"response":42})"), true, ""},
        {"404 with JSON", ScriptedReply::json(404, R"({"error":"not found"})"), false,
         R"(Ollama HTTP 404 Not Found: {"error":"not found"})"},
        {"500 with text", ScriptedReply::json(500, "boom"), false, "Ollama HTTP 500 Internal Server Error: boom"},
        {"not JSON", ScriptedReply::json(200, "not json"), false, not_json_error},
        {"trickled chunks", trickled, true, "piece by piece"},
        {"several JSON lines", ScriptedReply::json(200, two_lines), false, two_lines_error},
        {"closed midway", cut, false, ""},
        {"no answer", silent, false, ""},
        {"oversized", ScriptedReply::json(200, std::string(llm::max_generate_reply_bytes + 1, ' ')), false,
         "Ollama reply too large"},
    };
    for (const Case& c : cases) {
        // A new server for each row keeps one row's scripted reply from answering another.
        auto server = start_server();
        server->reply("/api/generate", c.reply);
        llm::OllamaProvider provider(server->base_url(), "m");
        // Short only where the server never answers; a loaded machine needs room elsewhere.
        provider.set_timeout(c.reply.delivery == Delivery::silent ? 300ms : 5000ms);
        auto result = generate_and_wait(provider, "p");
        // An assertion that stops the test, because the checks below read the text or the error
        // according to `c.ok`.
        ASSERT_EQ(result.ok(), c.ok) << c.what << ": " << (result.ok() ? *result : result.error().message());
        if (c.ok) {
            EXPECT_EQ(*result, c.expected) << c.what;
        } else if (!c.expected.empty()) {
            EXPECT_EQ(result.error().message(), c.expected) << c.what;
        } else {
            // The wording of a broken or timed-out connection belongs to the transport, so only
            // the presence of a message is checked.
            EXPECT_FALSE(result.error().message().empty()) << c.what;
        }
    }
}

TEST(OllamaProvider, UnreachableServerAndNonWebUrlFail) {
    llm::OllamaProvider closed(closed_port_url(), "m");
    EXPECT_FALSE(generate_and_wait(closed, "p").ok());
    // The URL is turned down because of its scheme; the failure still arrives through the
    // completion like any other.
    llm::OllamaProvider file("file:///etc", "m");
    auto result = generate_and_wait(file, "p");
    ASSERT_FALSE(result.ok());
}

TEST(OllamaProvider, WorkerThatCannotStartFailsAtOnce) {
    llm::OllamaProvider provider("http://127.0.0.1:9", "m");
    // The lambda must capture nothing, since `WorkerStarter` is a plain function pointer. It drops
    // the work without running it, so no request goes to the URL above.
    provider.set_worker_starter([](std::function<void()>) -> platform::Result<void> {
        return platform::Error(std::string(llm::thread_not_started_message));
    });
    std::optional<llm::GenerateResult> got;
    // Capturing `got` by reference holds because the delivery happens inside this call.
    provider.generate("p", llm::Completion([&](llm::GenerateResult r) { got.emplace(std::move(r)); }));
    ASSERT_TRUE(got.has_value());  // delivered on this thread, before generate returned
    ASSERT_FALSE(got->ok());
    EXPECT_EQ(got->error().message(), "LLM request thread could not start");
}

TEST(Completion, DeliversOnceAndReportsAWorkerThatDied) {
    std::vector<std::string> got;
    auto record = [&](llm::GenerateResult r) { got.push_back(r.ok() ? *r : "error: " + r.error().message()); };
    {
        llm::Completion done(record);
        llm::Completion copy = done;
        // The copy delivers first and uses up the shared receiver, so "second" is ignored although
        // it comes through the other object. The end of the scope adds nothing either, as the
        // destructor finds no receiver left.
        copy(std::string("first"));
        done(std::string("second"));
    }
    {
        // Nothing is delivered, so the state's destructor reports the lost worker at the closing
        // brace, on this thread, before `got` is compared.
        llm::Completion dropped(record);
    }
    EXPECT_EQ(got, (std::vector<std::string>{"first", "error: LLM request thread panicked"}));

    auto promise = std::make_shared<std::promise<llm::GenerateResult>>();
    auto future = promise->get_future();
    llm::Completion done([promise](llm::GenerateResult r) { promise->set_value(std::move(r)); });
    // The exception unwinds the worker before it delivers. The answer then comes from the
    // destruction of the state, once the last copy of the completion is gone.
    ASSERT_TRUE(llm::start_worker([done] {
        throw std::runtime_error("worker failed");
        done(std::string("unreached"));
    }).ok());
    // Gives up this thread's share of the state. Without it `done` would keep the state alive, the
    // destructor would not run and the wait below would time out. The replacement has an empty
    // receiver, so its own message at the end of the test goes nowhere.
    done = llm::Completion([](llm::GenerateResult) {});
    ASSERT_EQ(future.wait_for(5s), std::future_status::ready);
    auto result = future.get();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message(), "LLM request thread panicked");
}

// One table for the list and the automatic choice: the same pairs feed both.
TEST(OllamaModels, ListAndPickTable) {
    struct Case {
        const char* what;
        std::string tags;
        std::vector<std::string> listed;
        std::optional<std::string> picked;
    };
    // `listed` and `picked` differ on purpose for equal stamps: the list starts with p, the pick
    // is q. In the byte row the stamp's \xC3 (195) ranks above 'z' (122); compared as signed chars
    // it would be negative and the order would turn round.
    const Case cases[] = {
        {"newest first",
         R"({"models":[{"name":"a","modified_at":"2024-01-01"},{"name":"b","modified_at":"2024-03-01"},{"name":"c","modified_at":"2024-02-01"}]})",
         {"b", "c", "a"}, "b"},
        {"bytes, not letters",
         "{\"models\":[{\"name\":\"z\",\"modified_at\":\"2024-z\"},{\"name\":\"e\",\"modified_at\":\"2024-\xC3\xA9\"}]}",
         {"e", "z"}, "e"},
        {"a prefix sorts after the longer text",
         R"({"models":[{"name":"short","modified_at":"2024-01-01"},{"name":"long","modified_at":"2024-01-01T10:00"}]})",
         {"long", "short"}, "long"},
        {"equal stamps keep the order, the later is chosen",
         R"({"models":[{"name":"p","modified_at":"s"},{"name":"q","modified_at":"s"},{"name":"r","modified_at":"a"}]})",
         {"p", "q", "r"}, "q"},
        {"entries without both strings are skipped",
         R"({"models":[{"name":"no-stamp"},{"name":7,"modified_at":"9"},{"modified_at":"9"},"x",{"name":"ok","modified_at":"1"},{"name":"null","modified_at":null}]})",
         {"ok"}, "ok"},
        {"no entry usable", R"({"models":[{"name":"n"}]})", {}, std::nullopt},
        {"empty", R"({"models":[]})", {}, std::nullopt},
        {"models not an array", R"({"models":{"name":"a","modified_at":"1"}})", {}, std::nullopt},
        {"no models", R"({})", {}, std::nullopt},
        {"not JSON", "<html>", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        auto server = start_server();
        server->reply("/api/tags", ScriptedReply::json(200, c.tags));
        // The added slash checks that the look-ups trim the base URL too; the target is compared
        // below.
        EXPECT_EQ(llm::list_ollama_models(server->base_url() + "/"), c.listed) << c.what;
        EXPECT_EQ(llm::detect_default_ollama_model(server->base_url()), c.picked) << c.what;
        auto parsed = platform::json::parse(c.tags);
        // `pick_most_recent_model` takes the value of "models", not the whole reply, so rows
        // without that key are left out. The row where it is an object stays in and must pick
        // nothing.
        if (parsed.ok() && parsed->is_object() && parsed->contains("models")) {
            EXPECT_EQ(llm::pick_most_recent_model((*parsed)["models"]), c.picked) << c.what;
        }
        ASSERT_FALSE(server->requests().empty());
        EXPECT_EQ(server->requests()[0].target, "/api/tags");
        EXPECT_EQ(server->requests()[0].method, "GET");
    }
}

TEST(OllamaModels, FailuresGiveAnEmptyList) {
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(llm::list_ollama_models(closed_port_url()).empty());
    // The bound lies below the default time-out of 3 s, so a look-up that waited it out would fail
    // here.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);

    auto server = start_server();
    auto silent = ScriptedReply::json(200, R"({"models":[]})");
    silent.delivery = Delivery::silent;
    server->reply("/api/tags", silent);
    // The body holds a usable model, so the empty list shows that the status decides and not the
    // content.
    auto error = ScriptedReply::json(500, R"({"models":[{"name":"a","modified_at":"1"}]})");
    // Base URLs with a path of their own let one server script several failures; "/api/tags" is
    // appended to that path.
    server->reply("/other/api/tags", error);
    server->reply("/big/api/tags", ScriptedReply::json(200, std::string(llm::max_tags_reply_bytes + 1, ' ')));
    const auto silent_start = std::chrono::steady_clock::now();
    EXPECT_TRUE(llm::list_ollama_models(server->base_url(), 200ms).empty());
    // The list would be empty for this body anyway; the time is what tells. Under 2 s shows that
    // the 200 ms passed in replaced the default of 3 s.
    EXPECT_LT(std::chrono::steady_clock::now() - silent_start, 2s);
    EXPECT_TRUE(llm::list_ollama_models(server->base_url() + "/other").empty());
    EXPECT_TRUE(llm::list_ollama_models(server->base_url() + "/big").empty());
    EXPECT_TRUE(llm::list_ollama_models("ftp://127.0.0.1").empty());
}

TEST(ProviderFromSettings, NamesModelsAndErrors) {
    // With a model given no look-up is made, so this needs no server.
    auto made = llm::provider_from_settings("ollama", "http://127.0.0.1:11434/", "mistral");
    ASSERT_TRUE(made.ok());
    auto* ollama = dynamic_cast<llm::OllamaProvider*>(made->get());
    ASSERT_NE(ollama, nullptr);
    EXPECT_EQ(ollama->model(), "mistral");
    EXPECT_EQ(ollama->base_url(), "http://127.0.0.1:11434");

    // The name is compared exactly, and the message repeats it as it was written.
    auto capital = llm::provider_from_settings("Ollama", "http://127.0.0.1:11434", "mistral");
    ASSERT_FALSE(capital.ok());
    EXPECT_EQ(capital.error().message(), "Unknown AI provider: Ollama");

    // An empty model forces the look-up. The server is gone, and the caller sees the same message
    // as for a server without models.
    auto none = llm::provider_from_settings("ollama", closed_port_url(), "");
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().message(),
              "No Ollama models found. Run `ollama pull <model>` to install one, or set \"ollama_model\" in settings.");

    auto server = start_server();
    server->reply("/api/tags", ScriptedReply::json(
                                   200, R"({"models":[{"name":"old","modified_at":"2023"},{"name":"new","modified_at":"2024"}]})"));
    // "2024" is greater than "2023" as text, so the second entry wins over the first.
    auto detected = llm::provider_from_settings("ollama", server->base_url(), "");
    ASSERT_TRUE(detected.ok());
    EXPECT_EQ(dynamic_cast<llm::OllamaProvider*>(detected->get())->model(), "new");
}

}  // namespace

}  // namespace ollama_test
