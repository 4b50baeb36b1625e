#pragma once
// Owning handles for tree-sitter objects, rope input for the parser, and
// compiled queries with our evaluation of the text predicates (#eq?, #match?,
// #any-of?, their negations) and of #set! properties, which the C runtime leaves
// to its host.

#include "platform/regex.hpp"
#include "platform/result.hpp"
#include "platform/rope.hpp"

#include <tree_sitter/api.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace highlighter {

// A parse tree; copying copies the tree cheaply (tree-sitter shares its nodes).
class Tree {
public:
    Tree() = default;
    explicit Tree(TSTree* tree) : tree_(tree) {}
    Tree(const Tree& other) : tree_(other.tree_ ? ts_tree_copy(other.tree_) : nullptr) {}
    Tree(Tree&& other) noexcept : tree_(other.tree_) { other.tree_ = nullptr; }
    Tree& operator=(Tree other) noexcept { std::swap(tree_, other.tree_); return *this; }
    ~Tree() { if (tree_) ts_tree_delete(tree_); }

    TSTree* get() const { return tree_; }
    explicit operator bool() const { return tree_ != nullptr; }
    TSNode root() const { return ts_tree_root_node(tree_); }
    void edit(const TSInputEdit& edit) { if (tree_) ts_tree_edit(tree_, &edit); }

private:
    TSTree* tree_ = nullptr;
};

struct ParserDeleter {
    void operator()(TSParser* parser) const { ts_parser_delete(parser); }
};
using Parser = std::unique_ptr<TSParser, ParserDeleter>;
Parser new_parser();

// Parses `text` read chunk by chunk from the rope. With a deadline (or a spent
// processor-time budget) the parse is abandoned at the first progress report past it (`cancelled` then set); `stop`
// abandons it the same way when it returns true.
struct ParseLimits {
    std::optional<std::chrono::steady_clock::time_point> deadline;
    // Processor time of the calling thread: a bound on the work of one parse that
    // a busy machine descheduling the thread does not eat into.
    std::optional<std::chrono::nanoseconds> cpu_budget;
    std::function<bool()> stop;
    // Keep a cancelled parse's progress in the parser: the next parse of the
    // same text with the same parser resumes it (the caller resets the parser
    // before parsing any other text).
    bool resumable = false;
};
// Processor time the calling thread has used.
std::chrono::nanoseconds thread_cpu_time();
Tree parse_rope(TSParser* parser, const platform::Rope& text, const Tree* old_tree,
                const ParseLimits& limits, bool* cancelled);

// The edit that replaces all of `old_text` by `new_text`.
TSInputEdit whole_text_edit(const platform::Rope& old_text, const platform::Rope& new_text);
TSPoint point_at(const platform::Rope& text, std::size_t offset);

// A compiled query, immutable once built and shared by reference.
class Query {
public:
    struct Property {
        std::string key;
        std::optional<std::string> value;
    };

    static platform::Result<std::shared_ptr<Query>> compile(const TSLanguage* language,
                                                            std::string_view source);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    const TSQuery* get() const { return query_; }
    std::uint32_t pattern_count() const;
    std::uint32_t start_byte_for_pattern(std::uint32_t pattern) const;
    std::optional<std::uint32_t> capture_index(std::string_view name) const;
    std::string_view capture_name(std::uint32_t index) const;
    const std::vector<Property>& properties(std::uint32_t pattern) const;
    bool has_property(std::uint32_t pattern, std::string_view key) const;
    // Evaluates the pattern's text predicates against the match's captured text.
    bool satisfies(const TSQueryMatch& match, const platform::Rope& text) const;

    // Disabling is only allowed while the query is still exclusively owned.
    void disable_pattern(std::uint32_t pattern);

private:
    struct Predicate;
    Query() = default;
    TSQuery* query_ = nullptr;
    std::vector<std::vector<Predicate>> predicates_;
    std::vector<std::vector<Property>> properties_;
};
using SharedQuery = std::shared_ptr<const Query>;

struct QueryCursorDeleter {
    void operator()(TSQueryCursor* cursor) const { ts_query_cursor_delete(cursor); }
};
using QueryCursor = std::unique_ptr<TSQueryCursor, QueryCursorDeleter>;
QueryCursor new_query_cursor();

// The text of a node, read from the rope.
std::string node_text(TSNode node, const platform::Rope& text);

}  // namespace highlighter
