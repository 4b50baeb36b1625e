// The one file that speaks to libcurl: every handle it makes is owned here.
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <memory>
#include <mutex>
#include <string>

#include <fmt/format.h>

#include "platform/http.hpp"

namespace platform::http {

namespace {

// Comma-separated scheme lists in the form that CURLOPT_PROTOCOLS_STR takes.
constexpr const char* web_protocols = "http,https";
constexpr const char* secure_protocols = "https";

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

// curl_global_init is not thread-safe; it runs once, before the first handle.
bool global_init() {
    // The first result is kept for the life of the process: a failed initialisation is reported to
    // each later caller and not tried again.
    static std::once_flag once;
    static CURLcode code = CURLE_OK;
    std::call_once(once, [] { code = curl_global_init(CURL_GLOBAL_DEFAULT); });
    return code == CURLE_OK;
}

// Turns " text/html\r\n" into "text/html". The result is a copy because the view points into
// libcurl's own buffer, which is valid only during the callback.
std::string trim_line(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    return std::string(line);
}

// State of one request, shared by perform and the two libcurl callbacks through their user
// pointer. It lives on perform's stack and borrows the handle, which the EasyHandle there owns.
struct Transfer {
    Response response;
    const ChunkCallback* on_chunk = nullptr;  // null: collect into the body
    const HeadCallback* on_head = nullptr;
    CURL* handle = nullptr;
    bool head_told = false;
    std::size_t cap = 0;
    // Counted apart from the body's size because streamed bytes never enter response.body.
    std::size_t received = 0;
    // This flag and the next record why a callback ended the transfer; libcurl itself reports just
    // a write error for both.
    bool too_large = false;
    bool stopped_by_receiver = false;
};

// Hands the final reply's status and headers to the receiver, once.
bool tell_head(Transfer& t) {
    // send_streaming passes a non-null pointer even for an empty callback, so the callback itself
    // is tested too.
    if (t.head_told || t.on_head == nullptr || !*t.on_head) return true;
    t.head_told = true;
    long status = 0;
    curl_easy_getinfo(t.handle, CURLINFO_RESPONSE_CODE, &status);
    Response head;
    head.status = static_cast<int>(status);
    head.reason = t.response.reason.empty() ? std::string(standard_reason(head.status)) : t.response.reason;
    // Copied, not moved: the same headers go into the response that perform returns.
    head.headers = t.response.headers;
    if ((*t.on_head)(head)) return true;
    t.stopped_by_receiver = true;
    return false;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    // libcurl does not deliver the body of a redirect it follows, so the first bytes here belong
    // to the final reply and its head is complete.
    if (!tell_head(t)) return 0;
    // Compares with the room left, since received + n could wrap. With a cap of 1000 and 900
    // received, 100 more bytes pass and 101 do not.
    if (n > t.cap - std::min(t.cap, t.received)) {
        t.too_large = true;
        return 0;  // a short count makes libcurl end the transfer
    }
    t.received += n;
    if (t.on_chunk != nullptr) {
        if (!(*t.on_chunk)(std::string_view(data, n))) {
            t.stopped_by_receiver = true;
            return 0;
        }
    } else {
        t.response.body.append(data, n);
    }
    return n;
}

// libcurl passes one complete line per call, the status line and the closing blank line included.
// The blank line has no colon and is dropped.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    std::string_view line(data, n);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new status line: an interim (100) or redirected reply came before.
        t.response.headers.clear();
        t.response.reason.clear();
        const std::size_t first = line.find(' ');
        if (first != std::string_view::npos) {
            const std::size_t second = line.find(' ', first + 1);
            // In "HTTP/1.1 404 Not Found" the spaces are at 8 and 12, so the reason starts at 13.
            // Without a second space it stays empty and standard_reason fills it in later.
            if (second != std::string_view::npos) t.response.reason = trim_line(line.substr(second + 1));
        }
        return n;
    }
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos && colon > 0)
        t.response.headers.push_back({trim_line(line.substr(0, colon)), trim_line(line.substr(colon + 1))});
    return n;
}

std::string upper(std::string_view text) {
    std::string out(text);
    // toupper is undefined for negative values, which a plain char above 127 can have; hence the
    // cast.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool is_https_url(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    if (url.size() < scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
}

// Common path of send and send_streaming: checks the request, configures a fresh handle, blocks
// until the transfer ends, then turns the flags and curl's code into a Result.
Result<Response> perform(const Request& request, const ChunkCallback* on_chunk, const HeadCallback* on_head) {
    // Zero would mean "no limit" to CURLOPT_TIMEOUT_MS.
    if (request.timeout.count() <= 0) return Error("Request refused: no time-out given");
    if (!is_web_url(request.url)) return Error(fmt::format("Request refused: not an http or https URL: {}", request.url));
    if (request.https_only && !is_https_url(request.url))
        return Error(fmt::format("Request refused: not an https URL: {}", request.url));
    if (!global_init()) return Error("HTTP client could not be initialised");
    EasyHandle easy(curl_easy_init());
    if (!easy) return Error("HTTP client could not be initialised");
    CURL* h = easy.get();

    Transfer t;
    t.on_chunk = on_chunk;
    t.on_head = on_head;
    t.handle = h;
    t.cap = request.max_reply_bytes;
    // Zeroed so that an empty string after the transfer means libcurl wrote no detail.
    char error_buffer[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer);
    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    // The same list governs the first URL and redirects, so an https_only request cannot be
    // redirected down to http.
    const char* protocols = request.https_only ? secure_protocols : web_protocols;
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, request.follow_redirects ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, static_cast<long>(max_redirects));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
    // Signals cannot carry time-outs in a threaded program.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // A local server is never reached through a proxy.
    curl_easy_setopt(h, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    // Refuses at once a reply whose announced length is over the cap.
    const auto announced_cap = std::min<std::size_t>(request.max_reply_bytes, std::numeric_limits<curl_off_t>::max());
    // curl_off_t is signed, so the cap is clamped before the cast. Zero switches this option off;
    // on_body still enforces a cap of zero.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(announced_cap));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
    if (request.ca_file) curl_easy_setopt(h, CURLOPT_CAINFO, request.ca_file->c_str());

    const std::string method = upper(request.method);
    if (method == "HEAD") {
        // Naming HEAD through CUSTOMREQUEST would change just the verb, and libcurl would wait for
        // a body that never comes.
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else if (method == "POST") {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
    } else if (method != "GET") {
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    if (!request.body.empty() || method == "POST") {
        // libcurl keeps this pointer without copying, so request.body must stay unchanged until
        // perform returns. The explicit size lets zero bytes through and makes an empty POST send
        // no body.
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }

    HeaderList list;
    // Without this libcurl waits for "100 Continue" before large bodies.
    list.reset(curl_slist_append(list.release(), "Expect:"));
    for (const Header& header : request.headers) {
        // A line break would start another header line, and a colon in the name would move the
        // split between name and value.
        if (header.name.find_first_of("\r\n:") != std::string::npos || header.value.find_first_of("\r\n") != std::string::npos)
            return Error(fmt::format("Request refused: malformed header {}", header.name));
        const std::string line = header.name + ": " + header.value;
        // On failure the append returns null and leaves the old list intact, still owned by
        // `list`. On success ownership must be released first: the head is usually the same
        // pointer, and reset alone would free it.
        curl_slist* grown = curl_slist_append(list.get(), line.c_str());
        if (grown == nullptr) return Error("HTTP client out of memory");
        list.release();
        list.reset(grown);
    }
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, list.get());

    CURLcode code = curl_easy_perform(h);
    // A reply without a body never reaches on_body, so its head is told here.
    if (code == CURLE_OK && !tell_head(t)) code = CURLE_WRITE_ERROR;
    // The flags come before the general error, whose write-error text would hide the real reason.
    if (t.too_large || code == CURLE_FILESIZE_EXCEEDED) return Error(std::string(reply_too_large_message));
    if (t.stopped_by_receiver) return Error("Transfer stopped by the receiver");
    if (code != CURLE_OK) {
        const std::string detail = error_buffer[0] != '\0' ? std::string(error_buffer) : std::string(curl_easy_strerror(code));
        return Error(detail);
    }
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    // An HTTP error status is still a successful Result; a 404 comes back as a response.
    t.response.status = static_cast<int>(status);
    if (t.response.reason.empty()) t.response.reason = std::string(standard_reason(t.response.status));
    // A member is not moved implicitly on return; without std::move the body would be copied.
    return std::move(t.response);
}

}  // namespace

Result<Response> send(const Request& request) { return perform(request, nullptr, nullptr); }

// The callbacks run on the calling thread before this returns, so taking their addresses is
// enough. The returned response has status and headers but an empty body.
Result<Response> send_streaming(const Request& request, const ChunkCallback& on_chunk, const HeadCallback& on_head) {
    return perform(request, &on_chunk, &on_head);
}

}  // namespace platform::http
