// Any input parses into a sound, lossless tree; the walk is balanced and the
// HTML writer finishes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "org_syntax/html.hpp"
#include "org_syntax/parser.hpp"
#include "org_syntax/traverse.hpp"

namespace {

struct Balance : org_syntax::Visitor {
    long depth = 0;
    // Returning `into` asks the walk to go down into the node's children, so depth follows the
    // nesting instead of counting top nodes alone.
    org_syntax::Walk enter(const org_syntax::Tree&, org_syntax::NodeId) override {
        ++depth;
        return org_syntax::Walk::into;
    }
    void leave(const org_syntax::Tree&, org_syntax::NodeId) override { --depth; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const org_syntax::Tree tree = org_syntax::parse(text);
    // An empty string means the tree is sound. This comes before the joining, the walk and the
    // writer, which all rely on a sound tree.
    const std::string fault = org_syntax::check_structure(tree);
    if (!fault.empty()) {
        std::fprintf(stderr, "unsound tree: %s\n", fault.c_str());
        std::abort();
    }
    std::string joined;
    // Joining the leaves in id order must give the input back, so a byte that is lost, repeated or
    // out of place shows up as a difference.
    for (org_syntax::NodeId i = 0; i < tree.size(); ++i)
        if (org_syntax::Tree::is_leaf_kind(tree.kind(i))) joined += tree.source(i);
    if (joined != text) std::abort();
    Balance balance;
    org_syntax::walk(tree, balance);
    // More enters than leaves end above zero, more leaves than enters below it.
    if (balance.depth != 0) std::abort();
    const std::string html = org_syntax::write_html(tree);
    if (html.size() < 13) std::abort();  // at least <main></main>
    return 0;
}
