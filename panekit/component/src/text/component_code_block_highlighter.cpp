#include "component/text/code_block_highlighter.hpp"

#include "component/highlighter/registry.hpp"

#include <string>
#include <unordered_map>

namespace component::text {

namespace {

using highlighter::SyntaxHighlighter;

// One highlighter per language tag and thread, holding the last block it saw.
std::unordered_map<std::string, SyntaxHighlighter>& code_block_highlighters() {
    thread_local std::unordered_map<std::string, SyntaxHighlighter> cache;
    return cache;
}

highlighter::StyledSegments highlight_block(const CodeBlockSource& block, const HighlightTheme& theme,
                                            std::chrono::nanoseconds budget) {
    if (!block.lang) return {};
    auto& cache = code_block_highlighters();
    const std::string tag(*block.lang);
    auto found = cache.find(tag);
    if (found == cache.end()) found = cache.emplace(tag, SyntaxHighlighter::make(tag)).first;
    // A language registered after the tag was first seen gets its highlighter now.
    auto config = LanguageRegistry::singleton().language(tag);
    if (config && found->second.language() != config->name) found->second = SyntaxHighlighter::make(tag);

    SyntaxHighlighter& h = found->second;
    platform::Rope code(block.code);
    TSInputEdit edit = highlighter::whole_text_edit(h.text(), code);
    if (!h.update(edit, code, budget)) {
        // Out of time: start the next block of this tag from a clean state, since the
        // stale tree and layers describe another text.
        found->second = SyntaxHighlighter::make(tag);
        return {{{0, block.code.size()}, {}}};
    }
    return h.styles({0, block.code.size()}, theme);
}

}  // namespace

CodeBlockHighlighter component_code_block_highlighter(SharedHighlightTheme theme) {
    if (!theme) return nullptr;
    return std::make_shared<const CodeBlockHighlighterFn>(
        [theme](const CodeBlockSource& block) { return highlight_block(block, *theme, code_block_parse_budget); });
}

}  // namespace component::text
