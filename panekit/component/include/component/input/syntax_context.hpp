#pragma once
// Whether a byte offset of a code editor's text lies in code, in a string or
// in a comment, from a tree-sitter parse of the whole text.
//
// One provider serves one editor. It keeps the last text it parsed and its
// tree, so queries on an unchanged text cost a lookup in the tree. A parse is
// given 5 ms of the clock (the thread's processor time unless a test injects
// another): past that it is abandoned, the query answers Code, and the next
// query on the same text carries on where it stopped, while a changed text
// starts afresh. So typing never waits more than one budget, and even a text
// too long for one budget gets its tree over a few keystrokes.
//
// UI thread only; a query must not start another from inside itself.

#include <chrono>
#include <functional>
#include <optional>
#include <string_view>

#include "base/input/editor/providers.hpp"
#include "component/highlighter/tree_sitter.hpp"
#include "platform/rope.hpp"

namespace component {

class TreeSitterSyntaxContext final : public input::SyntaxContextProvider {
public:
    using Clock = std::function<std::chrono::nanoseconds()>;
    static constexpr std::chrono::nanoseconds kParseBudget = std::chrono::milliseconds(5);

    // `parser` has its grammar set already.
    explicit TreeSitterSyntaxContext(highlighter::Parser parser, Clock clock = {});

    input::SyntaxContext context_at(const platform::Rope& text, std::size_t offset) const override;

    // The context a node kind stands for, on its lower-cased name: template
    // substitutions and interpolations are code, then "comment", then
    // "string" anywhere in the name; none for every other kind.
    static std::optional<input::SyntaxContext> classify(std::string_view kind);

    // How many parses ran to their end (for tests of the cache).
    std::size_t parses_finished() const { return parses_finished_; }

private:
    // The tree of `text`, parsing it when it is not the cached one; null when
    // the parse ran out of time or failed.
    const highlighter::Tree* tree_for(const platform::Rope& text) const;

    mutable highlighter::Parser parser_;
    Clock clock_;
    struct Cache {
        platform::Rope text;
        highlighter::Tree tree;
    };
    mutable std::optional<Cache> cache_;
    // The text whose parse was cut off and is kept in the parser for resuming.
    mutable std::optional<platform::Rope> interrupted_;
    mutable std::size_t parses_finished_ = 0;
    mutable bool busy_ = false;
};

}  // namespace component
