#include "test_support/loopback_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "platform/fs.hpp"
#include "platform/http.hpp"

namespace test_support {

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

struct SslCtxDeleter {
    void operator()(SSL_CTX* c) const { SSL_CTX_free(c); }
};
struct SslDeleter {
    void operator()(SSL* s) const { SSL_free(s); }
};

// A self-signed certificate for 127.0.0.1, valid for a day, written as PEM.
platform::Result<std::unique_ptr<SSL_CTX, SslCtxDeleter>> make_tls_context(const std::string& cert_path) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    if (key == nullptr) return platform::Error("loopback server: no key");
    X509* cert = X509_new();
    // X.509 counts versions from zero, so 2 stands for version 3, the one that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509V3_CTX ext_ctx;
    X509V3_set_ctx_nodb(&ext_ctx);
    X509V3_set_ctx(&ext_ctx, cert, cert, nullptr, nullptr, 0);
    // The CA flag lets this one certificate also serve as the trust anchor a client loads from the
    // PEM file. The address is given as an IP alternative name because clients check a numeric
    // host against that type.
    const std::pair<int, const char*> extensions[] = {
        {NID_basic_constraints, "critical,CA:TRUE"},
        {NID_key_usage, "critical,digitalSignature,keyCertSign"},
        {NID_subject_alt_name, "IP:127.0.0.1"},
    };
    for (const auto& [nid, value] : extensions) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ext_ctx, nid, value);
        if (ext != nullptr) {
            X509_add_ext(cert, ext, -1);
            X509_EXTENSION_free(ext);
        }
    }
    // Signing comes after the extensions are added, because the signature covers them.
    X509_sign(cert, key, EVP_sha256());

    std::FILE* out = std::fopen(cert_path.c_str(), "w");
    if (out != nullptr) {
        PEM_write_X509(out, cert);
        std::fclose(out);
    }
    std::unique_ptr<SSL_CTX, SslCtxDeleter> ctx(SSL_CTX_new(TLS_server_method()));
    const bool ok = ctx && out != nullptr && SSL_CTX_use_certificate(ctx.get(), cert) == 1 &&
                    SSL_CTX_use_PrivateKey(ctx.get(), key) == 1;
    // The context holds its own references to the certificate and the key, so the local ones are
    // released on success and failure alike.
    X509_free(cert);
    EVP_PKEY_free(key);
    if (!ok) return platform::Error("loopback server: TLS set-up failed");
    return ctx;
}

}  // namespace

ScriptedReply ScriptedReply::json(int status, std::string body) {
    ScriptedReply r;
    r.status = status;
    r.headers = {{"Content-Type", "application/json"}};
    r.body = std::move(body);
    return r;
}

// Shared by the test's thread, the acceptor and the connection threads. mutex guards replies,
// requests and stopping; threads_mutex guards connections. The options, port, certificate path and
// TLS context are set before the acceptor starts and only read afterwards, so they need no lock.
struct LoopbackServer::State {
    Options options;
    int listen_fd = -1;
    std::uint16_t port = 0;
    std::optional<platform::fs::TempDir> cert_dir;
    std::string ca_file;
    std::unique_ptr<SSL_CTX, SslCtxDeleter> tls;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::map<std::string, ScriptedReply> replies;
    std::vector<RecordedRequest> requests;
    bool stopping = false;

    std::thread acceptor;
    std::mutex threads_mutex;
    std::vector<std::thread> connections;

    bool is_stopping() const {
        std::lock_guard lock(mutex);
        return stopping;
    }
    // Sleeps up to `delay`; false when the server stops meanwhile.
    bool pause(std::chrono::milliseconds delay) const {
        // The predicate is checked again at each wake-up, so the notification for a recorded
        // request does not cut the delay short.
        std::unique_lock lock(mutex);
        return !changed.wait_for(lock, delay, [&] { return stopping; });
    }
    void accept_loop();
    void serve(int fd);
};

namespace {

// One accepted connection, plain or TLS, read with short polls so that a
// stopping server is noticed.
class Connection {
public:
    Connection(int fd, SSL_CTX* tls) : fd_(fd) {
        if (tls != nullptr) {
            ssl_.reset(SSL_new(tls));
            SSL_set_fd(ssl_.get(), fd_);
        }
    }
    ~Connection() {
        // The SSL object has to go before the descriptor it uses; left to the member's own
        // destructor, it would be freed after the close.
        ssl_.reset();
        ::close(fd_);
    }

    bool handshake(const LoopbackServer::State& state) {
        if (!ssl_) return true;
        if (!wait_readable(state)) return false;
        return SSL_accept(ssl_.get()) == 1;
    }

    // Appends what arrived; false at the end of the stream, on an error or when stopping.
    bool read_some(std::string& into, const LoopbackServer::State& state) {
        // Bytes that TLS has already decrypted no longer show up in poll, so waiting while some
        // are pending could run into the time limit with data at hand.
        if (!(ssl_ && SSL_pending(ssl_.get()) > 0) && !wait_readable(state)) return false;
        char buffer[16384];
        const long n = ssl_ ? SSL_read(ssl_.get(), buffer, sizeof buffer) : ::recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        into.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    bool write(std::string_view data) {
        while (!data.empty()) {
            // send may take only part of the data, hence the loop. MSG_NOSIGNAL covers send alone;
            // SSL_write relies on start having set SIGPIPE to be ignored.
            const long n = ssl_ ? SSL_write(ssl_.get(), data.data(), static_cast<int>(data.size()))
                                : ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            data.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    // Marks a deliberate end of the stream, with a TLS close notification first where TLS is on.
    // deliver skips it for replies that break off, so a TLS client can tell the two apart.
    void finish() {
        if (ssl_) SSL_shutdown(ssl_.get());
        ::shutdown(fd_, SHUT_WR);
    }

private:
    bool wait_readable(const LoopbackServer::State& state) {
        // 400 rounds of 50 ms limit one wait to about 20 seconds. The stop flag is checked before
        // each round, so a stop is noticed within about 50 ms.
        for (int waited = 0; waited < 20000; waited += 50) {
            if (state.is_stopping()) return false;
            pollfd p{fd_, POLLIN, 0};
            const int r = ::poll(&p, 1, 50);
            if (r > 0) return true;
            if (r < 0) return false;
        }
        return false;
    }

    int fd_;
    std::unique_ptr<SSL, SslDeleter> ssl_;
};

// Reads one request: its head and a body of Content-Length bytes.
std::optional<RecordedRequest> read_request(Connection& c, const LoopbackServer::State& state) {
    std::string data;
    std::size_t head_end = std::string::npos;
    while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
        if (data.size() > (1u << 20) || !c.read_some(data, state)) return std::nullopt;
    }
    RecordedRequest request;
    std::string_view head(data.data(), head_end);
    std::size_t line_end = head.find("\r\n");
    std::string_view request_line = head.substr(0, line_end);
    const std::size_t sp1 = request_line.find(' ');
    const std::size_t sp2 = request_line.find(' ', sp1 + 1);
    if (sp1 == std::string_view::npos || sp2 == std::string_view::npos) return std::nullopt;
    request.method = std::string(request_line.substr(0, sp1));
    // For "GET /a?x=1 HTTP/1.1" the spaces are at 3 and 10, which gives the target "/a?x=1", query
    // included.
    request.target = std::string(request_line.substr(sp1 + 1, sp2 - sp1 - 1));
    std::size_t content_length = 0;
    bool expects_continue = false;
    // line_end is the break before the next header line. The head was cut before the blank line,
    // so the last header has no break after it and ends the loop.
    while (line_end != std::string_view::npos) {
        const std::size_t start = line_end + 2;
        line_end = head.find("\r\n", start);
        std::string_view line = head.substr(start, line_end == std::string_view::npos ? std::string_view::npos : line_end - start);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        std::string name(line.substr(0, colon));
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        if (lower(name) == "content-length" &&
            std::from_chars(value.data(), value.data() + value.size(), content_length).ec != std::errc())
            return std::nullopt;
        if (lower(name) == "expect" && lower(value) == "100-continue") expects_continue = true;
        request.headers.emplace_back(std::move(name), std::string(value));
    }
    // A client that sent this Expect header may hold its body back until the interim answer, so it
    // must go out before the body is read.
    if (expects_continue && !c.write("HTTP/1.1 100 Continue\r\n\r\n")) return std::nullopt;
    std::string body = data.substr(head_end + 4);
    while (body.size() < content_length) {
        if (body.size() > (64u << 20) || !c.read_some(body, state)) return std::nullopt;
    }
    // Cuts off bytes beyond the announced length. Without a Content-Length header the length is 0
    // and the recorded body is empty.
    body.resize(content_length);
    request.body = std::move(body);
    return request;
}

// No length means the caller will send chunks, so exactly one of the two framing headers is added
// after the scripted ones.
std::string head_of(const ScriptedReply& reply, std::optional<std::size_t> content_length) {
    std::string head = fmt::format("HTTP/1.1 {} {}\r\n", reply.status,
                                   reply.reason.empty() ? platform::http::standard_reason(reply.status) : std::string_view(reply.reason));
    for (const auto& [name, value] : reply.headers) head += fmt::format("{}: {}\r\n", name, value);
    if (content_length) head += fmt::format("Content-Length: {}\r\n", *content_length);
    else head += "Transfer-Encoding: chunked\r\n";
    head += "Connection: close\r\n\r\n";
    return head;
}

void deliver(Connection& c, const ScriptedReply& reply, const LoopbackServer::State& state) {
    using D = ScriptedReply::Delivery;
    switch (reply.delivery) {
        case D::whole:
            c.write(head_of(reply, reply.body.size()) + reply.body);
            break;
        case D::closed_midway:
            // The head announces the full length but only half follows: 5 bytes of a 10-byte body.
            c.write(head_of(reply, reply.body.size()) + reply.body.substr(0, reply.body.size() / 2));
            return;  // closed without the rest
        case D::chunked:
        case D::trickled: {
            if (!c.write(head_of(reply, std::nullopt))) return;
            // At least 1, since a step of 0 would never advance the loop.
            const std::size_t step = std::max<std::size_t>(1, reply.piece_bytes);
            for (std::size_t at = 0; at < reply.body.size(); at += step) {
                const std::string_view piece = std::string_view(reply.body).substr(at, step);
                // Chunk sizes are hexadecimal: "hello" in pieces of 2 goes out with the sizes 2, 2
                // and 1, and a 16-byte piece is announced as 10.
                if (!c.write(fmt::format("{:x}\r\n{}\r\n", piece.size(), piece))) return;
                if (reply.delivery == D::trickled && !state.pause(reply.piece_delay)) return;
            }
            c.write("0\r\n\r\n");
            break;
        }
        case D::silent: {
            // Nothing is sent and the connection stays open until the server stops. The wait
            // releases the mutex, so other requests are still served.
            std::unique_lock lock(state.mutex);
            state.changed.wait(lock, [&] { return state.stopping; });
            return;
        }
    }
    c.finish();
}

}  // namespace

void LoopbackServer::State::accept_loop() {
    const auto deadline = std::chrono::steady_clock::now() + options.lifetime;
    while (!is_stopping()) {
        // The end of the lifetime sets the same flag as stop, so paused and silent connections
        // wake up even if the test has not called stop.
        if (std::chrono::steady_clock::now() >= deadline) {
            std::lock_guard lock(mutex);
            stopping = true;
            changed.notify_all();
            break;
        }
        pollfd p{listen_fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const int fd = ::accept(listen_fd, nullptr, nullptr);
        if (fd < 0) continue;
        std::lock_guard lock(threads_mutex);
        // Finished threads stay in this list until stop joins them.
        connections.emplace_back([this, fd] { serve(fd); });
    }
}

void LoopbackServer::State::serve(int fd) {
    Connection c(fd, tls.get());
    if (!c.handshake(*this)) return;
    std::optional<RecordedRequest> request = read_request(c, *this);
    if (!request) return;
    // "/a?x=1" is looked up as "/a"; without a "?" the whole target is kept.
    const std::string path = request->target.substr(0, request->target.find('?'));
    ScriptedReply reply;
    {
        std::lock_guard lock(mutex);
        // Recorded before the reply goes out, so a test that has its response also finds the
        // request in requests(). The reply is copied so that delivery runs without the mutex,
        // which a silent or trickled delivery locks itself.
        requests.push_back(*request);
        changed.notify_all();
        auto it = replies.find(path);
        if (it != replies.end()) reply = it->second;
        else reply.status = 404;
    }
    deliver(c, reply, *this);
}

platform::Result<std::unique_ptr<LoopbackServer>> LoopbackServer::start(Options options) {
    // A client that hangs up early must not end the test program.
    std::signal(SIGPIPE, SIG_IGN);
    auto state = std::make_shared<State>();
    state->options = options;
    if (options.tls) {
        auto dir = platform::fs::TempDir::create("quorvel-loopback");
        if (!dir) return dir.error();
        state->cert_dir.emplace(std::move(dir).value());
        state->ca_file = (state->cert_dir->path() / "loopback-cert.pem").string();
        auto ctx = make_tls_context(state->ca_file);
        if (!ctx) return ctx.error();
        state->tls = std::move(ctx).value();
    }
    state->listen_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (state->listen_fd < 0) return platform::Error("loopback server: no socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname below reads back which one it was.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(state->listen_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(state->listen_fd, 16) != 0 ||
        ::getsockname(state->listen_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(state->listen_fd);
        return platform::Error("loopback server: cannot listen on 127.0.0.1");
    }
    state->port = ntohs(addr.sin_port);
    // Started last, when the fields it reads are set. The thread holds a plain pointer to State,
    // which stays valid because stop joins it before state_ is released.
    state->acceptor = std::thread([s = state.get()] { s->accept_loop(); });
    return std::unique_ptr<LoopbackServer>(new LoopbackServer(std::move(state)));
}

LoopbackServer::LoopbackServer(std::shared_ptr<State> state) : state_(std::move(state)) {}

LoopbackServer::~LoopbackServer() { stop(); }

// The acceptor is joined first, since it is the one that adds connection threads; after that the
// list is complete. The listening descriptor is closed last because the acceptor polls it. A later
// call, such as the destructor's, finds nothing left to do.
void LoopbackServer::stop() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        state_->changed.notify_all();
    }
    if (state_->acceptor.joinable()) state_->acceptor.join();
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(state_->threads_mutex);
        threads.swap(state_->connections);
    }
    for (std::thread& t : threads) t.join();
    if (state_->listen_fd >= 0) {
        ::close(state_->listen_fd);
        state_->listen_fd = -1;
    }
}

// The path must come without a query, as serve strips it before the lookup. A second call for the
// same path replaces the earlier reply, even while the server runs.
void LoopbackServer::reply(const std::string& path, ScriptedReply reply) {
    std::lock_guard lock(state_->mutex);
    state_->replies[path] = std::move(reply);
}

std::uint16_t LoopbackServer::port() const { return state_->port; }

std::string LoopbackServer::base_url() const {
    return fmt::format("{}://127.0.0.1:{}", state_->options.tls ? "https" : "http", state_->port);
}

const std::string& LoopbackServer::ca_file() const { return state_->ca_file; }

std::vector<RecordedRequest> LoopbackServer::requests() const {
    std::lock_guard lock(state_->mutex);
    return state_->requests;
}

// Counts the requests since the start of the server, not since the call, so it returns at once
// when enough have come. False means the time ran out; a stop does not end the wait.
bool LoopbackServer::wait_for_requests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, timeout, [&] { return state_->requests.size() >= count; });
}

}  // namespace test_support
