/*
 * Runs send and send_streaming against a scripted server on the loopback interface and checks both
 * the Result and what the server saw. A typical test starts a server, scripts replies by path,
 * builds a request with get from the server's base URL, and then reads the response or the
 * recorded requests. Tests share no server, so request counts start from zero in each. Several
 * tests rely on the recorded requests staying empty to prove that a refusal happened before
 * anything was sent. Time limits are chosen so that a fast failure can be told from a time-out.
 */
#include "platform/http.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "test_support/loopback_server.hpp"

namespace http_test {

namespace {

using platform::http::Request;
using platform::http::Response;
using test_support::LoopbackServer;
using test_support::ScriptedReply;
using Delivery = ScriptedReply::Delivery;
using namespace std::chrono_literals;

std::unique_ptr<LoopbackServer> start_server(bool tls = false) {
    LoopbackServer::Options options;
    options.tls = tls;
    auto server = LoopbackServer::start(options);
    // EXPECT_TRUE, because ASSERT_TRUE returns without a value and works only in void functions.
    EXPECT_TRUE(server.ok()) << server.error().message();
    return std::move(server).value();
}

// Sets a time-out because perform refuses a request without a positive one; two seconds also
// bounds a test that hangs. The method is left at its default, which the first test expects to be
// GET.
Request get(const std::string& url) {
    Request r;
    r.url = url;
    r.timeout = 2000ms;
    return r;
}

ScriptedReply text_reply(std::string body, Delivery delivery = Delivery::whole) {
    ScriptedReply r;
    r.body = std::move(body);
    r.delivery = delivery;
    return r;
}

TEST(HttpSend, GetReturnsStatusReasonHeadersAndBody) {
    auto server = start_server();
    ScriptedReply reply = text_reply("hello");
    reply.status = 201;
    // Deliberately not the standard phrase for 201, so the check below shows that the reason is
    // read from the status line.
    reply.reason = "Made It";
    reply.headers = {{"X-Thing", "one"}};
    server->reply("/a", reply);

    auto response = platform::http::send(get(server->base_url() + "/a?q=1"));
    ASSERT_TRUE(response.ok()) << response.error().message();
    EXPECT_EQ(response->status, 201);
    EXPECT_EQ(response->reason, "Made It");
    // Stored as "X-Thing" and asked for in lower case: header lookup ignores case.
    EXPECT_EQ(response->header("x-thing"), "one");
    EXPECT_EQ(response->body, "hello");
    EXPECT_TRUE(response->is_success());
    ASSERT_EQ(server->requests().size(), 1u);
    EXPECT_EQ(server->requests()[0].method, "GET");
    // The reply is scripted for "/a", yet the recorded target keeps its query.
    EXPECT_EQ(server->requests()[0].target, "/a?q=1");
}

TEST(HttpSend, PostSendsBodyAndHeaders) {
    auto server = start_server();
    server->reply("/p", text_reply("ok"));
    Request r = get(server->base_url() + "/p");
    r.method = "POST";
    r.headers = {{"Content-Type", "application/json"}};
    r.body = std::string(3 * 1024 * 1024, 'x');  // large enough that curl would ask to continue

    auto response = platform::http::send(r);
    ASSERT_TRUE(response.ok()) << response.error().message();
    const auto requests = server->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body.size(), r.body.size());
    bool typed = false;
    bool expects_continue = false;
    for (const auto& [name, value] : requests[0].headers) {
        typed |= name == "Content-Type" && value == "application/json";
        expects_continue |= name == "Expect";
    }
    EXPECT_TRUE(typed);
    // A server that never says "100 Continue" would cost every large request a second.
    EXPECT_FALSE(expects_continue);
}

TEST(HttpSend, UnknownStatusGetsStandardReasonOrNone) {
    auto server = start_server();
    ScriptedReply nf = text_reply("{}");
    nf.status = 404;
    server->reply("/nf", nf);
    auto response = platform::http::send(get(server->base_url() + "/nf"));
    // A 404 is a completed transfer, so the Result is ok and only is_success tells it from a good
    // reply.
    ASSERT_TRUE(response.ok());
    EXPECT_EQ(response->status, 404);
    EXPECT_EQ(response->reason, "Not Found");
    EXPECT_FALSE(response->is_success());
    EXPECT_EQ(platform::http::standard_reason(404), "Not Found");
    // A code without a known phrase gives an empty string, not an error.
    EXPECT_EQ(platform::http::standard_reason(799), "");
}

// Sends one body in four ways. Three must give the same text whatever the pieces; a connection
// closed midway must be an error and not a short body passed off as complete.
TEST(HttpSend, DeliveriesTable) {
    auto server = start_server();
    const std::string body = "a reply that comes in several pieces";
    struct Case {
        const char* path;
        Delivery delivery;
        bool ok;
    } cases[] = {
        {"/whole", Delivery::whole, true},
        {"/chunked", Delivery::chunked, true},
        {"/trickled", Delivery::trickled, true},
        {"/cut", Delivery::closed_midway, false},
    };
    for (const Case& c : cases) {
        server->reply(c.path, text_reply(body, c.delivery));
        auto response = platform::http::send(get(server->base_url() + c.path));
        EXPECT_EQ(response.ok(), c.ok) << c.path;
        // Looks inside the Result only when its state is the expected one; a mismatch is already
        // reported above, and the remaining rows still run.
        if (c.ok && response.ok()) {
            EXPECT_EQ(response->body, body) << c.path;
        } else if (!c.ok && !response.ok()) {
            EXPECT_FALSE(response.error().message().empty());
        }
    }
}

TEST(HttpSend, SilentServerTimesOutWithCurlMessage) {
    auto server = start_server();
    server->reply("/silent", text_reply("never", Delivery::silent));
    Request r = get(server->base_url() + "/silent");
    // Ten times shorter than the two-second limit checked below, which leaves slack for a slow
    // machine.
    r.timeout = 200ms;
    const auto started = std::chrono::steady_clock::now();
    auto response = platform::http::send(r);
    ASSERT_FALSE(response.ok());
    // "timed out" is libcurl's wording, so this also shows that perform passes its error text on.
    EXPECT_NE(response.error().message().find("timed out"), std::string::npos) << response.error().message();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
}

TEST(HttpSend, ClosedPortFailsAtOnce) {
    std::string url;
    {
        // The server is destroyed at the end of this scope while the URL outlives it, which leaves
        // a port where nothing listens.
        auto server = start_server();
        url = server->base_url() + "/x";
    }
    const auto started = std::chrono::steady_clock::now();
    auto response = platform::http::send(get(url));
    ASSERT_FALSE(response.ok());
    // One second is under the two-second time-out from get, so a pass means the connection was
    // refused and did not merely time out.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
}

// Covers a reply that is too long from the start and a chunked one, which carries no total length
// and has to be counted as it arrives. Both must give the same message.
TEST(HttpSend, ReplyOverTheCapFails) {
    auto server = start_server();
    const std::string big(2000, 'b');
    server->reply("/announced", text_reply(big));
    server->reply("/chunked", text_reply(big, Delivery::chunked));
    for (const char* path : {"/announced", "/chunked"}) {
        Request r = get(server->base_url() + path);
        r.max_reply_bytes = 1000;
        auto response = platform::http::send(r);
        ASSERT_FALSE(response.ok()) << path;
        EXPECT_EQ(response.error().message(), platform::http::reply_too_large_message) << path;
        // At the cap exactly is fine.
        r.max_reply_bytes = big.size();
        // With cap and body both 2000, on_body tests whether the bytes exceed the room left; the
        // last byte just fills it.
        EXPECT_TRUE(platform::http::send(r).ok()) << path;
    }
}

// Each of these requests must fail inside perform before curl_easy_perform runs.
TEST(HttpSend, RefusedBeforeSending) {
    auto server = start_server();
    struct Case {
        const char* what;
        Request request;
    };
    Request no_timeout = get(server->base_url() + "/a");
    no_timeout.timeout = 0ms;
    Request negative = get(server->base_url() + "/a");
    negative.timeout = -5ms;
    Request header_injection = get(server->base_url() + "/a");
    // If sent as it stands, the value would end its line and "X-Injected: 2" would become a header
    // of its own.
    header_injection.headers = {{"X-A", "1\r\nX-Injected: 2"}};
    const Case cases[] = {
        {"no time-out", no_timeout},
        {"negative time-out", negative},
        {"ftp", get("ftp://127.0.0.1/file")},
        {"file", get("file:///etc/passwd")},
        {"no scheme", get("127.0.0.1/a")},
        {"header with a line break", header_injection},
    };
    for (const Case& c : cases) {
        auto response = platform::http::send(c.request);
        EXPECT_FALSE(response.ok()) << c.what;
    }
    // A failed Result could also come from a failed transfer; the empty record shows that the
    // requests addressed to this server never left.
    EXPECT_TRUE(server->requests().empty());
    // Schemes are compared without regard to case.
    EXPECT_TRUE(platform::http::is_web_url("HTTPS://example"));
}

// One server plays four parts: a redirect to a page, that page, a redirect to ftp, and a redirect
// to itself.
TEST(HttpSend, RedirectsOnlyWhenAskedAndOnlyToWebSchemes) {
    auto server = start_server();
    auto redirect = [](std::string location) {
        ScriptedReply r;
        r.status = 302;
        r.headers = {{"Location", std::move(location)}};
        return r;
    };
    server->reply("/from", redirect("/to"));
    server->reply("/to", text_reply("arrived"));
    server->reply("/ftp", redirect("ftp://127.0.0.1/x"));
    server->reply("/loop", redirect("/loop"));

    auto unfollowed = platform::http::send(get(server->base_url() + "/from"));
    ASSERT_TRUE(unfollowed.ok());
    // Unfollowed, the redirect itself is the response and counts as a completed transfer.
    EXPECT_EQ(unfollowed->status, 302);

    Request follow = get(server->base_url() + "/from");
    follow.follow_redirects = true;
    auto followed = platform::http::send(follow);
    ASSERT_TRUE(followed.ok()) << followed.error().message();
    EXPECT_EQ(followed->status, 200);
    EXPECT_EQ(followed->body, "arrived");
    // The reason must belong to the final reply: on_header drops what the 302 left behind when the
    // next status line arrives.
    EXPECT_EQ(followed->reason, "OK");

    follow.url = server->base_url() + "/ftp";
    // The first hop is plain http and allowed; the redirect protocol list stops the second.
    EXPECT_FALSE(platform::http::send(follow).ok());

    // The server has already recorded the requests above, so the loop is measured as a difference.
    const std::size_t before = server->requests().size();
    follow.url = server->base_url() + "/loop";
    EXPECT_FALSE(platform::http::send(follow).ok());
    // The first request plus one for each redirect allowed; a limit of 3 would give 4. The next
    // hop is refused without being sent.
    EXPECT_EQ(server->requests().size() - before, platform::http::max_redirects + 1);
}

TEST(HttpSend, TlsTrustsOnlyTheGivenCertificate) {
    auto server = start_server(/*tls=*/true);
    server->reply("/s", text_reply("secret"));
    Request r = get(server->base_url() + "/s");
    EXPECT_FALSE(platform::http::send(r).ok());  // the system store does not know it
    // Same server, path and request as before, so the certificate file alone makes the difference.
    r.ca_file = server->ca_file();
    auto response = platform::http::send(r);
    ASSERT_TRUE(response.ok()) << response.error().message();
    EXPECT_EQ(response->body, "secret");
}

TEST(HttpSend, TextReplacesInvalidUtf8) {
    Response r;
    // \xff can never occur in UTF-8. \xe2\x82 begins a three-byte character that is cut off, and
    // the two bytes together give one U+FFFD (EF BF BD), not two.
    r.body = "ok \xff end \xe2\x82";
    EXPECT_EQ(r.text(), "ok \xEF\xBF\xBD end \xEF\xBF\xBD");
}

TEST(HttpSendStreaming, ChunksArriveInOrderAndCanStop) {
    auto server = start_server();
    const std::string body(3000, 'z');
    // The distinct ending makes a lost or misplaced last piece visible, which a run of equal
    // letters would not.
    server->reply("/d", text_reply(body + "END", Delivery::chunked));

    std::string got;
    int pieces = 0;
    auto response = platform::http::send_streaming(get(server->base_url() + "/d"), [&](std::string_view chunk) {
        // How the body is cut into pieces is up to libcurl and the network, so the test joins them
        // and asks only for at least one.
        got += chunk;
        ++pieces;
        return true;
    });
    ASSERT_TRUE(response.ok()) << response.error().message();
    EXPECT_EQ(got, body + "END");
    // Streamed bytes go to the callback alone and are not collected as well.
    EXPECT_TRUE(response->body.empty());
    EXPECT_GE(pieces, 1);

    // Returning false makes on_body report a short count, and the flag it sets selects the message
    // checked below.
    auto stopped = platform::http::send_streaming(get(server->base_url() + "/d"), [](std::string_view) { return false; });
    ASSERT_FALSE(stopped.ok());
    EXPECT_EQ(stopped.error().message(), "Transfer stopped by the receiver");

    Request capped = get(server->base_url() + "/d");
    capped.max_reply_bytes = 100;
    // The cap holds for streamed replies too: 3003 bytes against 100. A receiver may already have
    // been given some bytes within the cap when the error comes, so it must not treat them as a
    // whole reply.
    auto too_big = platform::http::send_streaming(capped, [](std::string_view) { return true; });
    ASSERT_FALSE(too_big.ok());
    EXPECT_EQ(too_big.error().message(), platform::http::reply_too_large_message);
}

}  // namespace

namespace {

// The first request falls within the server's 100 ms lifetime, the second well after it. The
// shorter time-out keeps the test quick, whether the connection is refused or simply goes
// unanswered.
TEST(LoopbackServer, StopsByItselfAfterItsLifetime) {
    LoopbackServer::Options options;
    options.lifetime = 100ms;
    auto server = LoopbackServer::start(options);
    ASSERT_TRUE(server.ok());
    (*server)->reply("/a", text_reply("x"));
    EXPECT_TRUE(platform::http::send(get((*server)->base_url() + "/a")).ok());
    std::this_thread::sleep_for(400ms);
    Request r = get((*server)->base_url() + "/a");
    r.timeout = 300ms;
    EXPECT_FALSE(platform::http::send(r).ok());
}

}  // namespace

namespace {

TEST(HttpSend, HttpsOnlyRefusesPlainHttpAndRedirectsToIt) {
    auto plain = start_server();
    plain->reply("/m", text_reply("plain"));
    Request r = get(plain->base_url() + "/m");
    r.https_only = true;
    auto refused = platform::http::send(r);
    ASSERT_FALSE(refused.ok());
    // The message matters here: a failure for another reason would also make ok() false.
    EXPECT_NE(refused.error().message().find("not an https URL"), std::string::npos);
    EXPECT_TRUE(plain->requests().empty());

    auto secure = start_server(/*tls=*/true);
    ScriptedReply down;
    down.status = 302;
    // A TLS server that points at the plain one, so the downgrade appears only at the second hop.
    down.headers = {{"Location", plain->base_url() + "/m"}};
    secure->reply("/down", down);
    Request follow = get(secure->base_url() + "/down");
    // Without the certificate the first hop would fail, and the test would pass without reaching
    // the redirect.
    follow.ca_file = secure->ca_file();
    follow.follow_redirects = true;
    follow.https_only = true;
    EXPECT_FALSE(platform::http::send(follow).ok());
    // The plain server has a reply ready for "/m", so an empty record shows the redirect was
    // refused before it was contacted.
    EXPECT_TRUE(plain->requests().empty());
}

// Both callbacks write to one list, so its order shows how head and chunks follow each other.
TEST(HttpSendStreaming, HeadComesOnceBeforeTheBodyAndCanStop) {
    auto server = start_server();
    server->reply("/d", text_reply("0123456789", Delivery::chunked));
    server->reply("/empty", text_reply(""));
    std::vector<std::string> events;
    auto on_chunk = [&](std::string_view chunk) {
        events.push_back("chunk " + std::string(chunk));
        return true;
    };
    auto on_head = [&](const Response& head) {
        // Reading a header here shows that the headers are complete when the head is told; "-"
        // stands for an absent one.
        events.push_back("head " + std::to_string(head.status) + " " + head.header("Transfer-Encoding").value_or("-"));
        return true;
    };
    ASSERT_TRUE(platform::http::send_streaming(get(server->base_url() + "/d"), on_chunk, on_head).ok());
    // One head and at least one chunk; the number of chunks is not fixed.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front(), "head 200 chunked");
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const std::string& e) { return e.rfind("head", 0) == 0; }), 1);

    events.clear();
    ASSERT_TRUE(platform::http::send_streaming(get(server->base_url() + "/empty"), on_chunk, on_head).ok());
    // With no body, on_body has nothing to pass on; perform tells the head after the transfer, and
    // no chunk may follow.
    EXPECT_EQ(events, std::vector<std::string>{"head 200 -"});

    events.clear();
    auto stopped = platform::http::send_streaming(get(server->base_url() + "/d"), on_chunk,
                                                  [](const Response&) { return false; });
    ASSERT_FALSE(stopped.ok());
    EXPECT_EQ(stopped.error().message(), "Transfer stopped by the receiver");
    // The head is told before the first bytes are handed over, so refusing it must keep on_chunk
    // from being called at all.
    EXPECT_TRUE(events.empty());
}

}  // namespace

}  // namespace http_test
