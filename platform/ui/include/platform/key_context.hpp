#pragma once

// Key contexts and their predicates. An element declares a context such as
// "Input" or "Editor mode=full"; a binding's predicate is matched against the
// context path from the window root to the focused element:
//   Input            the innermost context has the identifier
//   mode == full     the innermost context has the key with that value (!= too)
//   !a, a && b, a || b, (a)
//   Workspace > Input  a context with Input lies directly below one with Workspace

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"

namespace platform {

struct KeyContext {
    std::vector<std::string> identifiers;
    std::map<std::string, std::string> values;

    // "Editor mode=full" → identifier Editor, key mode with value full.
    static Result<KeyContext> parse(std::string_view text);
    bool contains(std::string_view identifier) const;
    bool empty() const { return identifiers.empty() && values.empty(); }
};

class ContextPredicate {
public:
    static Result<ContextPredicate> parse(std::string_view text);
    // Whether the predicate holds at the innermost context of `path`.
    bool eval(const std::vector<KeyContext>& path) const;
    // The depth (1 = outermost) of the deepest prefix of `path` at which the
    // predicate holds, 0 when it holds nowhere.
    std::size_t match_depth(const std::vector<KeyContext>& path) const;
    const std::string& source() const { return source_; }

    struct Node;

private:
    std::shared_ptr<const Node> root_;
    std::string source_;
};

}  // namespace platform
