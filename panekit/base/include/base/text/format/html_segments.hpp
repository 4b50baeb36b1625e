#pragma once
// Parsing a long HTML text again after a small change without parsing all of
// it: the live preview of a large note sends a new text of megabytes after each
// keystroke, and all but one section of it is as it was.
//
// The text is cut into segments: the block elements (p, h1…h6, ul, ol, pre,
// table, section, …) that stand side by side, with no text between them, in
// plain containers (div, main, section or article without attributes, which
// the view opens up anyway). A container of at least `kOpenedContainerBytes`
// is cut into its children; a smaller one stays one segment. Each segment is
// parsed on its own, inside its containers' start and end tags, so it sees
// the ancestors it has in the whole text; a run of new segments in alike
// containers is parsed in one go, a separator paragraph between them, in
// pieces of some 64 KiB; a text with more new bytes than two pieces (a long
// note shown for the first time) has its pieces parsed on up to four threads
// side by side, which the parse waits for. A segment
// whose text and containers the previous parse met is not parsed again: the
// new document shares its blocks with the previous one (see
// `base::ParsedDocument::segments`), inline states, measured layouts and
// selections with them; a view that shows the new document clears what it
// selected before, as it would on fresh blocks.
//
// Guarantees: the blocks the document lists (`base::list_document_blocks`)
// equal those `html::parse` of the whole text lists.
// Cutting is refused, and the whole text parsed by `html::parse`, unless every
// tag is properly nested and closed (void elements aside) and no element with
// parsing rules of its own appears (script, style, textarea, form, svg, math,
// html, body, template, …), nor any comment but a plain `<!-- … -->`, nor
// nesting deeper than 200 elements: then the HTML5 parser's state is the same
// at every cut as at the start of the text, and each segment builds the same
// subtree alone as in the whole.
//
// A cut document's `blocks` is empty and its `segments` hold its blocks; its
// source is the input. Two segments with the same text get blocks of their own
// (never shared states). One parser per sequence of parses (a view's parse
// worker); not for two threads at once, but it may move between threads.

#include "base/text/document.hpp"
#include "platform/result.hpp"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace html {

class SegmentParser {
public:
    // Containers at least this long are cut into their children (tests cut
    // every one with 0).
    static constexpr std::size_t kOpenedContainerBytes = 4096;

    explicit SegmentParser(std::size_t opened_container_bytes = kOpenedContainerBytes);
    ~SegmentParser();
    SegmentParser(SegmentParser&&) noexcept;
    SegmentParser& operator=(SegmentParser&&) noexcept;

    platform::Result<base::ParsedDocument> parse(std::string_view html);

    // What the last parse did (tests, benchmarks): how many segments it cut the
    // text into (0: parsed whole), and how many of them it parsed.
    std::size_t last_segments() const { return last_segments_; }
    std::size_t last_parsed() const { return last_parsed_; }

    struct Entry;

private:
    // The segments of the last parse by their containers' start tags and text;
    // a text met twice has two entries.
    std::unordered_map<std::string_view, std::vector<std::unique_ptr<Entry>>> entries_;
    std::size_t opened_container_bytes_;
    std::size_t last_segments_ = 0;
    std::size_t last_parsed_ = 0;
};

// Where a text may be cut, as above: each segment's containers (their start
// tags, outermost first) and the segment's bytes. Nothing when the text may not
// be cut. Exposed for tests.
struct HtmlSegment {
    std::string containers;  // e.g. "<div><main>"
    std::string_view text;
};
std::optional<std::vector<HtmlSegment>> cut_into_segments(
    std::string_view html, std::size_t opened_container_bytes = SegmentParser::kOpenedContainerBytes);

}  // namespace html
