/*
 * Parses key contexts such as "Editor mode=full" and predicates such as "Editor && mode == full",
 * and evaluates the second against a path of the first, outermost context first. Parser descends
 * from the loosest operator, ">", through "||" and "&&" to the unary forms, and builds a tree of
 * shared constant nodes. A null node means failure and travels up through each level, while the
 * message waits in error. Evaluation works on a prefix of the path, so match_depth can try shorter
 * and shorter prefixes.
 */
#include "platform/key_context.hpp"

#include <cctype>

namespace platform {

namespace {

bool is_ident_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':' || c == '.' || c == '-';
}

}  // namespace

Result<KeyContext> KeyContext::parse(std::string_view text) {
    KeyContext ctx;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '=') ++i;
        std::string name(text.substr(start, i - start));
        if (i < text.size() && text[i] == '=') {
            // A value runs to the next space and may be empty, as in "mode=". A name given twice
            // keeps its last value, and "=full" is an error.
            std::size_t vstart = ++i;
            while (i < text.size() && text[i] != ' ') ++i;
            if (name.empty()) return Error("Invalid key context \"" + std::string(text) + "\"");
            ctx.values[name] = std::string(text.substr(vstart, i - vstart));
        } else {
            ctx.identifiers.push_back(std::move(name));
        }
    }
    return ctx;
}

bool KeyContext::contains(std::string_view identifier) const {
    for (auto& id : identifiers)
        if (id == identifier) return true;
    // A name that has a value also counts as present, so "mode" matches "mode=full".
    return values.count(std::string(identifier)) > 0;
}

struct ContextPredicate::Node {
    enum Kind { identifier, equal, not_equal, negate, all, any, child } kind;
    std::string a, b;
    std::shared_ptr<const Node> left, right;

    // Evaluated at the innermost context of path[0..len).
    bool eval(const std::vector<KeyContext>& path, std::size_t len) const {
        // With no context left nothing holds but a negation: "!Editor" is true on an empty path.
        if (len == 0) return kind == negate ? !left->eval(path, len) : false;
        const KeyContext& ctx = path[len - 1];
        switch (kind) {
            case identifier: return ctx.contains(a);
            case equal: {
                auto it = ctx.values.find(a);
                return it != ctx.values.end() && it->second == b;
            }
            case not_equal: {
                auto it = ctx.values.find(a);
                // A name that is not set at all counts as not equal.
                return it == ctx.values.end() || it->second != b;
            }
            case negate: return !left->eval(path, len);
            case all: return left->eval(path, len) && right->eval(path, len);
            case any: return left->eval(path, len) || right->eval(path, len);
            case child:
                if (!right->eval(path, len)) return false;
                // The left side may hold at any ancestor, not just the nearest: "a > c" matches
                // the path a, b, c, because k = 2 fails at b and k = 1 succeeds at a.
                for (std::size_t k = len - 1; k > 0; --k)
                    if (left->eval(path, k)) return true;
                return false;
        }
        return false;
    }
};

namespace {

using NodePtr = std::shared_ptr<const ContextPredicate::Node>;
using Node = ContextPredicate::Node;

struct Parser {
    std::string_view s;
    std::size_t i = 0;
    std::string error;

    void skip() {
        while (i < s.size() && s[i] == ' ') ++i;
    }
    bool eat(std::string_view tok) {
        // Spaces are skipped even when the token is not there, which is harmless because the
        // grammar ignores them between tokens.
        skip();
        if (s.substr(i, tok.size()) == tok) {
            i += tok.size();
            return true;
        }
        return false;
    }
    NodePtr make(Node::Kind k, NodePtr l = nullptr, NodePtr r = nullptr, std::string a = {}, std::string b = {}) {
        auto n = std::make_shared<Node>();
        n->kind = k;
        n->left = std::move(l);
        n->right = std::move(r);
        n->a = std::move(a);
        n->b = std::move(b);
        return n;
    }
    std::string ident() {
        skip();
        std::size_t start = i;
        while (i < s.size() && is_ident_char(s[i])) ++i;
        return std::string(s.substr(start, i - start));
    }
    // child := or ('>' or)*
    NodePtr parse_child() {
        auto l = parse_or();
        // Chains group to the left: "a > b > c" is (a > b) > c, so c is tested at the innermost
        // context and b somewhere above it, with a above that.
        while (l && eat(">")) {
            auto r = parse_or();
            if (!r) return nullptr;
            l = make(Node::child, l, r);
        }
        return l;
    }
    NodePtr parse_or() {
        auto l = parse_and();
        while (l && eat("||")) {
            auto r = parse_and();
            if (!r) return nullptr;
            l = make(Node::any, l, r);
        }
        return l;
    }
    NodePtr parse_and() {
        auto l = parse_unary();
        while (l && eat("&&")) {
            auto r = parse_unary();
            if (!r) return nullptr;
            l = make(Node::all, l, r);
        }
        return l;
    }
    NodePtr parse_unary() {
        skip();
        // A "!" that begins "!=" is left alone, so "!=x" fails for want of a name instead of being
        // read as a negation.
        if (i < s.size() && s[i] == '!' && s.substr(i, 2) != "!=") {
            ++i;
            auto inner = parse_unary();
            return inner ? make(Node::negate, inner) : nullptr;
        }
        if (eat("(")) {
            auto inner = parse_child();
            if (!inner || !eat(")")) return fail("missing \")\"");
            return inner;
        }
        auto name = ident();
        if (name.empty()) return fail("expected an identifier");
        if (eat("==")) {
            auto v = ident();
            if (v.empty()) return fail("expected a value after \"==\"");
            return make(Node::equal, nullptr, nullptr, name, v);
        }
        if (eat("!=")) {
            auto v = ident();
            if (v.empty()) return fail("expected a value after \"!=\"");
            return make(Node::not_equal, nullptr, nullptr, name, v);
        }
        return make(Node::identifier, nullptr, nullptr, name);
    }
    NodePtr fail(std::string_view why) {
        // The first message wins, being the closest to the cause: in "(a &&" the missing
        // identifier is reported, not the bracket that fails after it.
        if (error.empty()) error = std::string(why);
        return nullptr;
    }
};

}  // namespace

Result<ContextPredicate> ContextPredicate::parse(std::string_view text) {
    Parser p;
    p.s = text;
    auto root = p.parse_child();
    p.skip();
    // A valid start is not enough: "a b" parses a and then fails on the leftover "b".
    if (root && p.i != text.size()) root = p.fail("unexpected \"" + std::string(text.substr(p.i)) + "\"");
    if (!root) return Error("Invalid context predicate \"" + std::string(text) + "\": " + p.error);
    ContextPredicate out;
    out.root_ = root;
    out.source_ = std::string(text);
    return out;
}

bool ContextPredicate::eval(const std::vector<KeyContext>& path) const { return root_->eval(path, path.size()); }

std::size_t ContextPredicate::match_depth(const std::vector<KeyContext>& path) const {
    // The longest matching prefix is the deepest context. The result is a length, so 0 is free to
    // mean no match, and an empty path gives 0 even for a negation.
    for (std::size_t len = path.size(); len > 0; --len)
        if (root_->eval(path, len)) return len;
    return 0;
}

}  // namespace platform
