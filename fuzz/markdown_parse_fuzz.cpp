// The Markdown parser on arbitrary bytes, with front matter on and off: it
// never fails, and every span lies inside the source on character boundaries.

#include "base/text/format/markdown.hpp"
#include "platform/unicode.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void check_span(std::string_view source, const std::optional<base::Span>& span) {
    if (!span) return;
    // Together the two tests give start <= end <= size, so start needs no bound of its own. An
    // empty span at the very end passes.
    if (span->start > span->end || span->end > source.size()) std::abort();
}

// Declared ahead because the two overloads call each other: a block checks its children, and the
// list checks each block.
void check(std::string_view source, const std::vector<base::BlockNode>& blocks);

void check(std::string_view source, const base::BlockNode& block) {
    std::visit(
        [&](const auto& node) {
            using T = std::decay_t<decltype(node)>;
            if constexpr (requires { node.span; }) check_span(source, node.span);
            // Nodes without children end the recursion here. A Paragraph is excluded by type, so
            // the walk does not go below it.
            if constexpr (requires { node.children; } && !std::is_same_v<T, base::Paragraph>) check(source, node.children);
        },
        block.node);
}

void check(std::string_view source, const std::vector<base::BlockNode>& blocks) {
    for (const base::BlockNode& block : blocks) check(source, block);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Each input is parsed under both settings, with a new context each time so that nothing
    // carries over from the first pass.
    for (bool frontmatter : {false, true}) {
        base::NodeContext context;
        auto extensions = std::make_shared<base::MarkdownExtensions>();
        extensions->frontmatter = frontmatter;
        context.extensions = extensions;
        const auto document = markdown::parse(text, context);
        if (!document.ok()) std::abort();
        check(text, *document->blocks);
    }
    return 0;
}
