#pragma once
// An HTTP server on 127.0.0.1 for the tests of network code: it binds a free
// port, answers each path with a scripted reply and records every request it
// read. Replies can come whole, chunked, trickled a few bytes at a time, cut
// off midway, or never. With `tls` it speaks HTTPS with a P-256 certificate
// made when it starts; `ca_file()` names that certificate so that only the
// client under test trusts it.
//
// The server stops when it is dropped, and by itself once `lifetime` has
// passed, so that a test that forgets it never leaves a thread behind for
// long. It answers one request per connection ("Connection: close"); each
// connection gets its own thread. Scripting and reading the records may be
// done from any thread.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/result.hpp"

namespace test_support {

struct ScriptedReply {
    enum class Delivery {
        whole,          // with Content-Length
        chunked,        // Transfer-Encoding: chunked, `piece_bytes` per chunk
        trickled,       // chunked, one piece every `piece_delay`
        closed_midway,  // announces the full length, sends half, closes
        silent,         // reads the request and never answers
    };
    int status = 200;
    std::string reason;  // empty: the standard phrase
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    Delivery delivery = Delivery::whole;
    std::size_t piece_bytes = 5;
    std::chrono::milliseconds piece_delay{5};

    static ScriptedReply json(int status, std::string body);
};

struct RecordedRequest {
    std::string method;
    std::string target;  // path and query as sent
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

class LoopbackServer {
public:
    struct Options {
        bool tls = false;
        std::chrono::milliseconds lifetime{10'000};
    };

    static platform::Result<std::unique_ptr<LoopbackServer>> start(Options options);
    static platform::Result<std::unique_ptr<LoopbackServer>> start() { return start(Options{}); }
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // The reply for a path (the target without its query); unscripted paths get
    // 404 with an empty body.
    void reply(const std::string& path, ScriptedReply reply);
    std::uint16_t port() const;
    // "http://127.0.0.1:PORT" or "https://…".
    std::string base_url() const;
    // The PEM file of the certificate (TLS only; empty otherwise).
    const std::string& ca_file() const;
    std::vector<RecordedRequest> requests() const;
    // Waits up to `timeout` until `count` requests were read.
    bool wait_for_requests(std::size_t count, std::chrono::milliseconds timeout) const;
    // Stops accepting, closes every connection and joins the threads.
    void stop();

    struct State;

private:
    explicit LoopbackServer(std::shared_ptr<State> state);
    std::shared_ptr<State> state_;
};

}  // namespace test_support
