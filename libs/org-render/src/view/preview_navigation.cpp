// Moving through the preview without the editor: a page, an end, and the
// targets of its footnote and internal links.
#include "org_render/org_preview.hpp"

#include "base/text/text_view_state.hpp"
#include "org_core/link_resolver.hpp"
#include "org_core/org_ops/lines.hpp"
#include "text_lines.hpp"

#include <algorithm>
#include <string>
#include <type_traits>
#include <variant>

namespace preview {

namespace {

using base::BlockNode;

// Moves the rendered preview by a page, to either end, or to the block a link points at. For a
// link, scroll_to_link_target hands the parsed blocks and the shown note's text to
// link_target_block. Footnote links are answered by searching the blocks for the opposite link.
// Internal links are resolved in the org text, whose headings are then counted and matched by
// position with the heading blocks. So blocks and text must come from the same note, and both must
// number headings alike.
bool paragraph_links_to(const base::Paragraph& paragraph, std::string_view url) {
    for (const base::InlineNode& run : paragraph.children) {
        if (run.image && run.image->link && base::text_of(run.image->link->url) == url) return true;
        for (const base::RangeMark& m : run.marks)
            if (m.mark.link && base::text_of(m.mark.link->url) == url) return true;
    }
    return false;
}

bool block_links_to(const BlockNode& block, std::string_view url) {
    return std::visit(
        [&](const auto& node) -> bool {
            using T = std::decay_t<decltype(node)>;
            if constexpr (std::is_same_v<T, base::Paragraph>) {
                return paragraph_links_to(node, url);
            } else if constexpr (std::is_same_v<T, BlockNode::Heading>) {
                return paragraph_links_to(node.paragraph, url);
            } else if constexpr (std::is_same_v<T, BlockNode::Table>) {
                // A table counts as one block, so a link in a late row still yields the index of
                // the whole table.
                for (const base::TableRow& row : node.rows)
                    for (const base::TableCell& cell : row)
                        if (paragraph_links_to(cell.paragraph, url)) return true;
                return false;
            } else if constexpr (requires { node.children; }) {
                // Any other node type with a children member is searched depth first; the caller
                // still gets the index of the outermost block.
                for (const BlockNode& child : node.children)
                    if (block_links_to(child, url)) return true;
                return false;
            } else {
                return false;
            }
        },
        block.node);
}

// The line closing an inline task shows no heading.
bool is_inline_task_end(std::string_view line, std::size_t level) {
    // Fifteen stars followed by " END" pass, while "* END" at level 1 stays an ordinary heading.
    return level >= 15 && lines::trim(line.substr(level)) == "END";
}

// How many headings the text has up to `offset`'s line, that line included:
// the target's section is the heading counted last.
std::size_t headings_through(std::string_view text, std::size_t offset) {
    std::size_t count = 0;
    lines::BlockTracker blocks;
    // A line counts when it starts at or before the offset. In "* A\nx\n* B\n" offset 4 gives 1
    // and offset 6, the start of "* B", gives 2.
    for (std::size_t start = 0; start <= offset && start < text.size();) {
        const std::size_t nl = text.find('\n', start);
        const std::size_t end = nl == std::string_view::npos ? text.size() : nl;
        const std::string_view line = text.substr(start, end - start);
        // The tracker sees the lines in order from the start of the text, since a starred line
        // inside a verbatim block must not count as a heading.
        if (!blocks.verbatim(line))
            if (const auto level = org_ops::org_heading_level(line); level && !is_inline_task_end(line, *level)) ++count;
        // Without this stop npos + 1 would wrap to 0 and the scan would begin again.
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return count;
}

std::string decoded_blanks(std::string_view s) {
    std::string out(s);
    // Only "%20" is decoded; other escapes stay as written. A blank cannot form a new "%20", so
    // searching from the front again still ends.
    for (std::size_t at; (at = out.find("%20")) != std::string::npos;) out.replace(at, 3, " ");
    return out;
}

}  // namespace

std::optional<std::size_t> block_with_link(const std::vector<const base::BlockNode*>& blocks, std::string_view url) {
    // Null entries are skipped but keep their place, so the result can index the list directly.
    // The first match wins, which takes a footnote used several times back to its first reference.
    for (std::size_t i = 0; i < blocks.size(); ++i)
        if (blocks[i] && block_links_to(*blocks[i], url)) return i;
    return std::nullopt;
}

std::optional<std::size_t> link_target_block(const std::vector<const base::BlockNode*>& blocks,
                                             std::string_view org_text, std::string_view url) {
    constexpr std::string_view footnote = "org-fnote://", internal = "org-internal://";
    if (url.starts_with(footnote)) {
        // A reference links to its definition and the definition back to it.
        const std::string_view rest = url.substr(footnote.size());
        if (rest.starts_with("def/")) return block_with_link(blocks, std::string(footnote) + "ref/" + std::string(rest.substr(4)));
        if (rest.starts_with("ref/")) return block_with_link(blocks, std::string(footnote) + "def/" + std::string(rest.substr(4)));
        return std::nullopt;
    }
    if (!url.starts_with(internal)) return std::nullopt;
    const auto at = link_resolver::resolve_internal_link(org_text, decoded_blanks(url.substr(internal.size())));
    if (!at) return std::nullopt;
    // The heading of the target's section, counted among the preview's headings.
    const std::size_t wanted = headings_through(org_text, *at);
    // The target lies before the first heading, so the preview goes to its first block.
    if (wanted == 0) return 0;
    std::size_t seen = 0;
    // The short circuit advances seen on heading blocks alone: with wanted 2 and blocks paragraph,
    // heading, paragraph, heading, the result is 3. Headings nested in other blocks are not
    // counted.
    for (std::size_t i = 0; i < blocks.size(); ++i)
        if (blocks[i] && blocks[i]->is<BlockNode::Heading>() && ++seen == wanted) return i;
    return std::nullopt;
}

void OrgPreview::scroll(PreviewScroll how, Cx& cx) {
    view_state_->update(cx.app(), [&](base::TextViewState& s, base::TextViewState::Cx& scx) {
        base::ListState& list = s.list_state();
        // A page is the height in view less a line, so the reader keeps their place.
        const float page = std::max(40.0f, list.viewport_bounds().size.height - 40.0f);
        // A viewport 600 high moves by 560. Below 80 the floor of 40 applies, which also keeps a
        // height of zero from reversing the direction.
        switch (how) {
            case PreviewScroll::PageUp: list.scroll_by(-page); break;
            case PreviewScroll::PageDown: list.scroll_by(page); break;
            case PreviewScroll::Top: list.set_logical_scroll_top({}); break;
            // The full content height is at least the distance to the end from any position.
            case PreviewScroll::Bottom: list.scroll_by(list.content_size().height); break;
        }
        scx.notify();
    });
    cx.notify();
}

bool OrgPreview::scroll_to_link_target(std::string_view url, Cx& cx) {
    const base::TextViewState& s = view_state_->read(cx.app());
    // The text is that of the rendering on screen, not of a newer request still converting, so its
    // headings line up with these blocks.
    const std::optional<std::size_t> block = link_target_block(s.blocks(), shown_text(), url);
    if (!block) return false;
    // This notify also reaches the observer that runs finish_jump, which clears its waiting jump
    // before calling here and so does not repeat it.
    view_state_->update(cx.app(), [&](base::TextViewState& st, base::TextViewState::Cx& scx) {
        st.list_state().set_logical_scroll_top({*block, 0});
        scx.notify();
    });
    cx.notify();
    return true;
}

}  // namespace preview
