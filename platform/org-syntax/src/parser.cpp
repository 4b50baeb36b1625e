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

Config with_document_options(std::string_view text, Config config) {
    constexpr std::string_view key = "#+options:";
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] != '#') continue;
        line.remove_prefix(first);
        if (line.size() < key.size() ||
            !std::equal(key.begin(), key.end(), line.begin(), [](char k, char c) { return k == (c >= 'A' && c <= 'Z' ? c + 32 : c); }))
            continue;
        line.remove_prefix(key.size());
        // Options are blank-separated "name:value" pairs.
        while (!line.empty()) {
            const std::size_t start = line.find_first_not_of(" \t\r");
            if (start == std::string_view::npos) break;
            line.remove_prefix(start);
            const std::size_t stop = line.find_first_of(" \t\r");
            const std::string_view option = line.substr(0, stop);
            line.remove_prefix(stop == std::string_view::npos ? line.size() : stop);
            if (option == "^:nil") {
                config.sub_superscripts = false;
            } else if (option == "^:{}") {
                config.sub_superscripts = true;
                config.braced_scripts_only = true;
            } else if (option == "^:t") {
                config.sub_superscripts = true;
                config.braced_scripts_only = false;
            }
        }
    }
    return config;
}

}  // namespace org_syntax
