/*
 * Adapts a component code block highlighter to the base layer's signature, converting the block on
 * the way in and the styled ranges on the way out.
 */
#include "component/text/rich_text_highlighter.hpp"

#include <optional>
#include <string>

namespace component::text {

base::CodeBlockHighlighter rich_text_code_block_highlighter(CodeBlockHighlighter highlighter) {
    // Passes "no highlighter" on as null instead of wrapping it in a function that would
    // dereference it.
    if (!highlighter) return nullptr;
    return std::make_shared<const base::CodeBlockHighlighterFn>([highlighter](const base::CodeBlock& block) {
        // This local keeps the shared text alive until the loop below has finished.
        const base::SharedText code = block.code();
        std::optional<std::string_view> lang;
        if (block.lang) lang = std::string_view(*block.lang);
        base::CodeBlockHighlights out;
        for (const auto& [range, style] : (*highlighter)(CodeBlockSource{lang, base::text_of(code)}))
            out.push_back({base::ByteRange{range.start, range.end}, style});
        return out;
    });
}

}  // namespace component::text
