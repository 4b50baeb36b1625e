// hl-dump: prints a file with the highlight captures of each styled segment.
//   hl-dump <language> <file>
// One line per segment: "start..end capture text", the text escaped; plain
// segments show "-" as their capture. Injection layers are listed first; with
// HL_DUMP_TREE set in the environment the parse tree is printed too. "org" is
// registered as the Org editor registers it (our Org syntax layer).

#include "component/highlighter/highlighter.hpp"
#include "component/highlighter/language_name.hpp"
#include "component/highlighter/registry.hpp"

#include "org_editor/org_highlight.hpp"
#include "platform/log.hpp"

#include <fmt/format.h>

#include "component/highlighter/capture_name_resolver.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

namespace {

using NameResolver = highlighter::CaptureNameResolver;

std::string escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else if (c == '\\') out += "\\\\";
        else out += c;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: hl-dump <language> <file>\n");
        return 2;
    }
    platform::log::set_sink([](platform::log::Level level, std::string_view target, std::string_view message) {
        std::cerr << platform::log::level_name(level) << " " << target << ": " << message << "\n";
    });
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "hl-dump: cannot read %s\n", argv[2]);
        return 1;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();

    org_highlight::register_language();
    std::string language = argv[1];
    if (!component::LanguageRegistry::singleton().contains(language)) language = component::language_name(language);
    auto highlighter = highlighter::SyntaxHighlighter::make(language);
    platform::Rope rope(text);
    highlighter.update(std::nullopt, rope);
    std::cout << "language " << highlighter.language() << "\n";
    if (std::getenv("HL_DUMP_TREE") && highlighter.tree()) {
        char* tree = ts_node_string(highlighter.tree()->root());
        std::cout << tree << "\n";
        std::free(tree);
    }
    for (const auto& layer : highlighter.injection_layers()) {
        std::cout << fmt::format("layer {} {}..{} ({} ranges)\n", layer.language, layer.start_byte, layer.end_byte,
                                 layer.ranges.size());
    }
    NameResolver resolver;
    for (const auto& [range, style] : highlighter.styles({0, rope.len()}, resolver)) {
        std::cout << fmt::format("{}..{} {} {}\n", range.start, range.end, resolver.name_of(style, "-"),
                                 escaped(rope.slice_string(range.start, range.end)));
    }
    return 0;
}
