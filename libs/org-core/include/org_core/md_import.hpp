#pragma once
// Markdown import: Markdown text becomes Org text in one pass. The Markdown is
// read into a stream of events (start and end of a construct, text, code, math,
// HTML, breaks, rules, task markers); an OrgEmitter turns the events into Org
// text. The conversion never fails: every input gives an Org text.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace md_import {

// Markdown text → Org text. Empty or blank input gives the empty text; any
// other result ends with exactly one line feed.
std::string markdown_to_org(std::string_view markdown);

// The anchor a Markdown reader with the common heading ids gives a heading of
// this text: lower case, letters, digits, "-" and "_" kept, each blank a "-",
// the rest left out (a repeated one is numbered by its reader: "-1", "-2" …).
std::string heading_anchor(std::string_view text);

// True when the file name's extension (the text after its last ".", for a name
// that does not begin with that ".") is "md" or "markdown" in any ASCII case.
bool is_markdown_file(const std::filesystem::path& path);

// ---- The event stream ------------------------------------------------------

enum class EventKind {
    Start,              // a construct opens (see Construct)
    End,                // the innermost open construct closes
    Text,               // text; also the content of code blocks and front matter
    Code,               // inline code
    InlineMath,         // $...$
    DisplayMath,        // $$...$$
    Html,               // a piece of block HTML
    InlineHtml,
    FootnoteReference,  // text holds the label
    SoftBreak,
    HardBreak,
    Rule,               // horizontal rule
    TaskMarker,         // checked tells whether it is ticked
};

enum class Construct {
    Paragraph,
    Heading,            // level 1 to 6
    BlockQuote,         // alert tells its kind
    CodeBlock,          // fenced, text holds the info string
    HtmlBlock,
    List,               // ordered, start
    Item,
    FootnoteDefinition, // text holds the label
    DefinitionList,
    DefinitionTerm,
    Definition,
    Table,              // alignments
    TableHead,
    TableRow,
    TableCell,
    Emphasis,
    Strong,
    Strikethrough,
    Superscript,
    Subscript,
    Link,               // text holds the destination
    Image,              // text holds the destination
    FrontMatter,        // front_matter tells "---" (YAML) or "+++" (TOML)
};

enum class Alignment { None, Left, Center, Right };
enum class AlertKind { None, Note, Tip, Important, Warning, Caution };
enum class FrontMatterStyle { Yaml, Toml };

struct Event {
    EventKind kind = EventKind::Text;
    Construct construct = Construct::Paragraph;  // for Start and End
    std::string text;
    int level = 0;
    std::uint64_t start = 1;
    bool ordered = false;
    bool fenced = false;
    bool checked = false;
    bool wiki = false;  // for a Link: "[[Page]]", whose target is a page name
    AlertKind alert = AlertKind::None;
    FrontMatterStyle front_matter = FrontMatterStyle::Yaml;
    std::vector<Alignment> alignments;
};

// ---- The Org emitter -------------------------------------------------------

// The state of one conversion. Feed it every event in order, then take the
// Org text from finish().
class OrgEmitter {
public:
    void handle(const Event& event);
    // Appends the footnote definitions, trims trailing white space and ends
    // the text with one line feed (or gives the empty text).
    std::string finish();

    // Appends text to the innermost open capture (front matter, table cell,
    // footnote definition, image description, link text), else to the document.
    void push_text(std::string_view text);
    // A line feed unless the current output is empty or already ends with one.
    void ensure_newline();
    // When the last block asked for a blank line and the current output is not
    // empty, makes it end with an empty line and clears the request.
    void ensure_blank_line();
    // One table line: "| cell | cell |", each cell padded to its column width
    // following its column's alignment.
    void emit_table_row(const std::vector<std::string>& cells, const std::vector<std::size_t>& widths);

private:
    enum class CaptureKind { Metadata, Cell, Footnote, Image, Link };
    struct Capture {
        CaptureKind kind;
        std::string text;
        std::string target;        // link or image destination, footnote label
        bool saved_need_blank_line = false;
        FrontMatterStyle front_matter = FrontMatterStyle::Yaml;
        bool wiki = false;         // a link to a page name
    };
    struct ListLevel {
        std::uint64_t counter = 0;
        bool ordered = false;
    };

    std::string& sink();
    void start(const Event& event);
    void end(const Event& event);
    void begin_block();
    void end_image(Capture image);
    void end_link(Capture link);
    void write_table();
    bool in_capture(CaptureKind kind) const;
    // The Org link target for a Markdown destination: a path becomes a
    // "file:" link; "#anchor" a heading, settled in finish().
    std::string link_target(std::string_view target, bool wiki);
    void resolve_anchor_links();

    // An open list item: where its marker starts in its sink and how wide the
    // marker is; when it ends, its later lines are indented by that width, so
    // a block or a second paragraph inside it stays inside the Org item.
    struct OpenItem {
        const std::string* sink = nullptr;
        std::size_t start = 0;
        std::size_t width = 0;
    };

    std::string out_;
    std::vector<ListLevel> list_stack_;
    std::vector<OpenItem> open_items_;
    std::vector<std::string> quote_stack_;
    std::vector<Alignment> table_alignments_;
    std::vector<std::vector<std::string>> table_rows_;
    std::vector<std::string> current_row_;
    std::vector<Capture> captures_;
    std::vector<std::pair<std::string, std::string>> footnotes_;
    std::vector<std::string> anchors_;                          // of the "#anchor" links, by number
    std::unordered_map<std::string, std::string> heading_titles_;  // anchor -> Org title
    std::string heading_text_;                                  // the open heading's text, unmarked
    std::size_t heading_start_ = 0;                             // where its title starts in the sink
    bool need_blank_line_ = false;
    bool bare_scripts_ = false;  // text held "a_b" or "a^b", a script only to Org
    bool in_heading_ = false;
    bool in_code_block_ = false;
    bool at_code_line_start_ = true;
};

}  // namespace md_import
