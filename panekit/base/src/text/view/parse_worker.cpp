#include "base/text/format/html.hpp"
#include "base/text/format/html_segments.hpp"
#include "base/text/format/markdown.hpp"
#include "base/text/text_view_state.hpp"

#include <atomic>
#include <deque>
#include <mutex>

namespace base {

platform::Result<ParsedContent> parse_content(bool is_html, const UpdateOptions& options) {
    // A fresh context per parse: the worker shares nothing with the view but
    // the extensions, which are read-only.
    NodeContext context;
    if (options.markdown_extensions) context.extensions = options.markdown_extensions;
    auto document = is_html ? html::parse(options.text) : markdown::parse(options.text, context);
    if (!document) return document.error();
    ParsedContent out;
    out.document = std::move(*document);
    return out;
}

namespace {

// The worker's parse: HTML through the worker's segment parser, which reparses
// only the segments that changed since its last parse.
platform::Result<ParsedContent> parse_html_segments(html::SegmentParser& segments, const UpdateOptions& options) {
    auto document = segments.parse(options.text);
    if (!document) return document.error();
    ParsedContent out;
    if (options.markdown_extensions) out.context.extensions = options.markdown_extensions;
    out.document = std::move(*document);
    return out;
}

}  // namespace

struct UpdateFuture::Queue {
    std::mutex mutex;
    std::deque<UpdateOptions> requests;
    bool closed = false;
    bool scheduled = false;  // a pass is posted or running
    std::atomic<std::size_t> passes{0};
    bool is_html = true;
    html::SegmentParser segments;  // used by one pass at a time
    platform::Sender<ParsedUpdate> results;
    std::shared_ptr<platform::Dispatcher> dispatcher;

    Queue(bool html, platform::Sender<ParsedUpdate> tx, std::shared_ptr<platform::Dispatcher> d)
        : is_html(html), results(std::move(tx)), dispatcher(std::move(d)) {}
};

namespace {

void run_pass(const std::shared_ptr<UpdateFuture::Queue>& queue) {
    std::optional<UpdateOptions> request;
    {
        std::lock_guard lock(queue->mutex);
        if (queue->closed || queue->requests.empty()) {
            queue->scheduled = false;
            return;
        }
        // Only the newest of the queued requests is parsed.
        for (std::size_t n = 0; n < UpdateFuture::kMaxMergedRequests && !queue->requests.empty(); ++n) {
            request = std::move(queue->requests.front());
            queue->requests.pop_front();
        }
    }
    queue->passes.fetch_add(1);
    auto parsed = queue->is_html ? parse_html_segments(queue->segments, *request) : parse_content(false, *request);
    ParsedUpdate update;
    if (parsed) update.result = std::move(*parsed);
    else update.result = parsed.error().message();
    update.generation = request->generation;
    update.parsed_inline = request->parsed_inline;
    (void)queue->results.send(std::move(update));
    {
        std::lock_guard lock(queue->mutex);
        if (queue->closed || queue->requests.empty()) {
            queue->scheduled = false;
            return;
        }
    }
    // More arrived, or the pass stopped at the limit: yield to the pool first.
    queue->dispatcher->post_background([queue] { run_pass(queue); });
}

}  // namespace

UpdateFuture::UpdateFuture(bool is_html, platform::Sender<ParsedUpdate> results,
                           std::shared_ptr<platform::Dispatcher> dispatcher)
    : queue_(std::make_shared<Queue>(is_html, std::move(results), std::move(dispatcher))) {}

UpdateFuture::~UpdateFuture() {
    if (!queue_) return;
    std::lock_guard lock(queue_->mutex);
    queue_->closed = true;
    queue_->requests.clear();
}

bool UpdateFuture::send(UpdateOptions options) {
    bool post = false;
    {
        std::lock_guard lock(queue_->mutex);
        if (queue_->closed) return false;
        queue_->requests.push_back(std::move(options));
        post = !std::exchange(queue_->scheduled, true);
    }
    if (post) queue_->dispatcher->post_background([queue = queue_] { run_pass(queue); });
    return true;
}

std::size_t UpdateFuture::passes() const { return queue_->passes.load(); }
std::weak_ptr<const void> UpdateFuture::alive() const { return queue_; }

}  // namespace base
