// The conversion pipeline: front matter, the CommonMark parse, the passes for
// the constructs the parser lacks, the event stream, the Org emitter.

#include "org_core/md_import.hpp"
#include "md_import/md_tree.hpp"
#include "md_import/text_util.hpp"
#include "platform/arena_resource.hpp"
#include "platform/front_matter.hpp"

namespace md_import {

std::string markdown_to_org(std::string_view markdown) {
    if (markdown.empty()) return {};
    // Ill-formed bytes become U+FFFD before anything reads the text.
    std::string valid;
    if (!platform::unicode::is_valid_utf8(markdown)) {
        valid = platform::unicode::to_valid_utf8_lossy(markdown);
        markdown = valid;
    }
    if (markdown.starts_with("\xEF\xBB\xBF")) markdown.remove_prefix(3);

    OrgEmitter emitter;
    const platform::text::FrontMatterSplit front_matter = platform::text::split_front_matter(markdown);
    if (front_matter.found) {
        Event start;
        start.kind = EventKind::Start;
        start.construct = Construct::FrontMatter;
        start.front_matter = front_matter.style == platform::text::FrontMatterStyle::Toml ? FrontMatterStyle::Toml
                                                                                   : FrontMatterStyle::Yaml;
        emitter.handle(start);
        Event text;
        text.kind = EventKind::Text;
        text.text = std::string(front_matter.content);
        emitter.handle(text);
        Event end = start;
        end.kind = EventKind::End;
        emitter.handle(end);
        markdown = front_matter.rest;
    }

    // The document tree lives in the arena, declared first so that it goes last.
    platform::ArenaResource tree_memory;
    MdNode document = parse_commonmark(markdown, &tree_memory);
    apply_alerts(document);
    apply_definition_lists(document);
    strip_heading_attributes(document);
    apply_inline_extras(document);
    for_each_event(document, [&emitter](const Event& event) { emitter.handle(event); });
    std::string org = emitter.finish();
    // The parser can cut a character when it gives up on odd brackets; the
    // result is valid UTF-8 whatever happens inside it.
    if (!platform::unicode::is_valid_utf8(org)) org = platform::unicode::to_valid_utf8_lossy(org);
    return org;
}

bool is_markdown_file(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    const std::string extension = ascii_lower(std::string_view(name).substr(dot + 1));
    return extension == "md" || extension == "markdown";
}

}  // namespace md_import
