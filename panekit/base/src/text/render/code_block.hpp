#pragma once
// The code block's element: highlights from the cache, the optional
// line-number gutter, the block and its actions overlay.

#include "base/text/render.hpp"

namespace base {

platform::AnyElement render_code_block(const CodeBlock& code, BlockRenderOptions options, const NodeContext& context,
                                       platform::Window& window, platform::App& app);

// The highlights of the block for `highlighter`: the cached list when it was
// computed with this very highlighter, else a new call whose result (ranges
// within the code only) replaces the cache. The lock is not held while the
// highlighter runs.
CodeBlockHighlights cached_code_highlights(const CodeBlock& code, const CodeBlockHighlighter& highlighter);

}  // namespace base
