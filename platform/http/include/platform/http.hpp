#pragma once
// Blocking HTTP requests for the network services (the language model client,
// the update check and download). One facade over libcurl; nothing above it
// includes curl's headers.
//
// What every request is held to:
// - a total time-out for the whole exchange, body included; a request without
//   a positive `timeout` is refused before anything is sent;
// - a cap on the reply body (`max_reply_bytes`); a longer reply fails with
//   `reply_too_large_message` and its bytes are dropped;
// - http:// and https:// only, for the request and for any redirect
//   (https:// only with `https_only`);
// - redirects are not followed unless `follow_redirects` is set, and then at
//   most `max_redirects` (5) of them.
// Errors carry libcurl's own message ("Could not connect to server: …",
// "Operation timed out after 3000 milliseconds …") or one of ours for the
// refusals above. A reply of any status is a success: the caller judges it.
//
// `send` and `send_streaming` block the calling thread; call them from a worker
// thread, never from the UI thread. They may be called from several threads at
// once: each call owns its own connection, and the library's one-time set-up
// is done under a lock on first use.
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"

namespace platform::http {

struct Header {
    std::string name;
    std::string value;
    bool operator==(const Header&) const = default;
};

inline constexpr std::size_t max_redirects = 5;
inline constexpr std::string_view reply_too_large_message = "Reply too large";

struct Request {
    std::string method = "GET";  // "GET", "POST", "PUT", "DELETE", "HEAD"
    std::string url;
    std::vector<Header> headers;
    std::string body;  // sent as given; empty sends none
    // The whole exchange, from connecting to the last byte of the reply.
    std::chrono::milliseconds timeout{0};
    std::size_t max_reply_bytes = 16 * 1024 * 1024;
    bool follow_redirects = false;
    // PEM file of the certificates to trust instead of the system's (tests).
    std::optional<std::string> ca_file;
    // Refuses plain http for the request and for every redirect.
    bool https_only = false;
};

struct Response {
    int status = 0;
    // The server's reason phrase, or the standard one when it sent none.
    std::string reason;
    // In the order received; names as the server wrote them.
    std::vector<Header> headers;
    // The raw bytes (empty for `send_streaming`).
    std::string body;

    bool is_success() const { return status >= 200 && status <= 299; }
    // The first header of that name, compared without regard to case.
    std::optional<std::string> header(std::string_view name) const;
    // The body as UTF-8, every invalid byte sequence replaced by U+FFFD.
    std::string text() const;
};

Result<Response> send(const Request& request);

// Receives the reply body piece by piece as it arrives; returning false stops
// the transfer, which then fails with "Transfer stopped by the receiver". The
// byte cap counts the bytes handed over. The response carries status and
// headers, and no body.
using ChunkCallback = std::function<bool(std::string_view chunk)>;
// Called once with the final reply's status and headers (no body), before its
// first chunk or, for an empty body, at the end; returning false stops the
// transfer as `on_chunk` does.
using HeadCallback = std::function<bool(const Response& head)>;
Result<Response> send_streaming(const Request& request, const ChunkCallback& on_chunk,
                                const HeadCallback& on_head = {});

// "OK", "Not Found", …; empty for a code it does not know.
std::string_view standard_reason(int status);

// True for a URL beginning with "http://" or "https://" (any letter case).
bool is_web_url(std::string_view url);

}  // namespace platform::http
