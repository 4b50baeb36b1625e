#include "component/input/syntax_context.hpp"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/log.hpp"

namespace component {

using input::SyntaxContext;

TreeSitterSyntaxContext::TreeSitterSyntaxContext(highlighter::Parser parser, Clock clock)
    : parser_(std::move(parser)), clock_(clock ? std::move(clock) : Clock(&highlighter::thread_cpu_time)) {}

std::optional<SyntaxContext> TreeSitterSyntaxContext::classify(std::string_view kind) {
    std::string lower(kind);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "template_substitution" || lower == "interpolation") return SyntaxContext::Code;
    if (lower.find("comment") != std::string::npos) return SyntaxContext::Comment;
    if (lower.find("string") != std::string::npos) return SyntaxContext::String;
    return std::nullopt;
}

const highlighter::Tree* TreeSitterSyntaxContext::tree_for(const platform::Rope& text) const {
    // Equal ropes that share their tree compare in O(1): the usual case of an
    // editor asking again about the text it asked about before.
    if (cache_ && cache_->text == text) return &cache_->tree;
    if (interrupted_ && !(*interrupted_ == text)) {
        ts_parser_reset(parser_.get());
        interrupted_.reset();
    }
    std::chrono::nanoseconds start = clock_();
    highlighter::ParseLimits limits;
    limits.stop = [&] { return clock_() - start > kParseBudget; };
    limits.resumable = true;
    bool cancelled = false;
    highlighter::Tree tree = highlighter::parse_rope(parser_.get(), text, nullptr, limits, &cancelled);
    if (cancelled || !tree) {
        cache_.reset();
        if (cancelled) interrupted_ = text;
        else ts_parser_reset(parser_.get());
        return nullptr;
    }
    interrupted_.reset();
    ++parses_finished_;
    cache_ = Cache{text, std::move(tree)};
    return &cache_->tree;
}

namespace {

bool is_quote_node(std::string_view kind) {
    return kind == "string" || kind == "string_start" || kind == "string_literal" || kind == "template_string" ||
           kind == "raw_string_literal";
}

// A comment that ends exactly at the offset counts when it runs to the end of
// its line: a line comment, or a "comment" node opened by "#" or "//".
std::optional<SyntaxContext> comment_ending_at(TSNode root, const platform::Rope& text, std::size_t o) {
    TSNode node = ts_node_descendant_for_byte_range(root, static_cast<uint32_t>(o - 1), static_cast<uint32_t>(o));
    for (; !ts_node_is_null(node); node = ts_node_parent(node)) {
        if (ts_node_end_byte(node) != o) continue;
        std::string_view kind = ts_node_type(node);
        if (TreeSitterSyntaxContext::classify(kind) != SyntaxContext::Comment) continue;
        if (kind == "line_comment") return SyntaxContext::Comment;
        std::size_t start = ts_node_start_byte(node);
        if (kind == "comment" && o > start) {
            char first = text.byte_at(start);
            if (first == '#' || (first == '/' && start + 1 < o && text.byte_at(start + 1) == '/'))
                return SyntaxContext::Comment;
        }
    }
    return std::nullopt;
}

}  // namespace

SyntaxContext TreeSitterSyntaxContext::context_at(const platform::Rope& text, std::size_t offset) const {
    // A query started from inside a running one (through the clock, say) would
    // reparse under the running parse's feet: it answers as if no provider
    // were set, and the running query goes on undisturbed.
    if (busy_) {
        platform::log::warn("component::input::syntax_context", "syntax context queried from inside a query");
        return SyntaxContext::Code;
    }
    busy_ = true;
    struct Done {
        bool& b;
        ~Done() { b = false; }
    } done{busy_};

    std::size_t o = std::min(offset, text.len());
    const highlighter::Tree* tree = tree_for(text);
    if (!tree) return SyntaxContext::Code;
    TSNode root = tree->root();
    auto at = static_cast<uint32_t>(o);
    TSNode node = ts_node_descendant_for_byte_range(root, at, at);
    if (ts_node_is_null(node) && o > 0) node = ts_node_descendant_for_byte_range(root, at - 1, at - 1);
    for (; !ts_node_is_null(node); node = ts_node_parent(node)) {
        if (!ts_node_is_named(node)) continue;
        std::string_view kind = ts_node_type(node);
        auto answer = classify(kind);
        if (!answer) continue;
        // Just before the opening quote is still outside the string.
        if (*answer == SyntaxContext::String && o == ts_node_start_byte(node) && is_quote_node(kind))
            return SyntaxContext::Code;
        return *answer;
    }
    if (o == 0) return SyntaxContext::Code;
    char before = text.byte_at(o - 1);
    if (before == '\n' || before == '\r') return SyntaxContext::Code;
    return comment_ending_at(root, text, o).value_or(SyntaxContext::Code);
}

}  // namespace component
