#include "org_syntax/parser.hpp"

#include <algorithm>
#include <limits>

#include "elements.hpp"

namespace org_syntax {

namespace {

// Room for the nodes up front: growing a vector of a million nodes copies it
// and touches fresh pages several times over. Prose gives about one node per
// three bytes; every line adds a few of its own (an item or a row is half a
// dozen). Huge texts reserve the prose estimate only, so the reservation
// never dwarfs the text.
std::size_t expected_nodes(std::size_t bytes, std::size_t lines) {
    const std::size_t prose = bytes / 3 + 16;
    if (bytes > (std::size_t{64} << 20)) return prose;
    return prose + 6 * lines;
}

}  // namespace

Tree parse(std::string_view text, const Config& config) {
    // Offsets are 32-bit; larger texts are cut (a 4 GiB note is no note).
    if (text.size() >= std::numeric_limits<std::uint32_t>::max()) text = text.substr(0, std::numeric_limits<std::uint32_t>::max() - 1);
    NodeTable nodes;
    detail::ElementParser parser(text, config, nodes);
    nodes.reserve(expected_nodes(text.size(), parser.line_count()));
    parser.run();
    return Tree(std::string(text), std::move(nodes));
}

}  // namespace org_syntax
