#include "org_syntax/parser.hpp"

#include <limits>

#include "elements.hpp"

namespace org_syntax {

Tree parse(std::string_view text, const Config& config) {
    // Offsets are 32-bit; larger texts are cut (a 4 GiB note is no note).
    if (text.size() >= std::numeric_limits<std::uint32_t>::max()) text = text.substr(0, std::numeric_limits<std::uint32_t>::max() - 1);
    std::vector<Node> nodes;
    nodes.reserve(text.size() / 3 + 16);  // about one node per three bytes of Org text
    detail::ElementParser parser(text, config, nodes);
    parser.run();
    return Tree(std::string(text), std::move(nodes));
}

}  // namespace org_syntax
