// Cutting HTML into segments that parse alone as they parse in the whole text,
// and the parser that reuses the segments of its previous parse.
//
// The scan is a small tokenizer that only vouches for plain markup: start and
// end tags (attribute values quoted or not), character data and plain
// comments. Anything the HTML5 tree builder treats in a way that could reach
// past a cut (an element left open, a misnested end tag, raw-text and foreign
// elements, forms, templates, the document's own elements) makes it give up.

#include "base/text/format/html_segments.hpp"

#include "base/text/format/html.hpp"
#include "text/format/html/long_blocks.hpp"
#include "text/format/html/parse_blocks.hpp"
#include "text/gumbo_tree.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <optional>
#include <system_error>
#include <thread>

namespace html {

using base::BlockNode;
using rich_text_detail::is_html_space;

namespace {

constexpr std::size_t kMaxDepth = 200;

bool one_of(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Elements without content or end tag.
bool is_void(std::string_view name) {
    return one_of(name, {"area", "br", "col", "embed", "hr", "img", "input", "param", "source", "track", "wbr"});
}

// Elements whose tree-building rules may reach beyond their own subtree or
// whose content is not markup: their presence anywhere forbids cutting.
bool is_special(std::string_view name) {
    return one_of(name, {"html",    "head",    "body",    "frameset", "frame",    "template", "form",  "select",
                         "option",  "optgroup", "script", "style",    "textarea", "title",    "xmp",   "iframe",
                         "noembed", "noframes", "noscript", "plaintext", "svg",   "math",     "image", "isindex",
                         "keygen",  "menuitem", "command", "base",    "basefont", "bgsound",  "link",  "meta"});
}

// Elements that may stand on either side of a cut: each makes blocks of its
// own (the walk's pending paragraph is empty after it) and the minifier reads
// it as a block (its whitespace state starts afresh).
bool may_be_segment(std::string_view name) {
    return one_of(name, {"p",     "h1",    "h2",     "h3",     "h4",     "h5",     "h6",      "ul",
                         "ol",    "pre",   "table",  "hr",     "dl",     "div",    "section", "main",
                         "article", "aside", "header", "footer", "nav",  "figure", "figcaption", "address",
                         "details", "blockquote"});
}

// Containers the view opens up: their blocks are listed one by one, so
// cutting them changes nothing listed.
bool is_container(std::string_view name) { return one_of(name, {"div", "main", "section", "article"}); }

struct Frame {
    std::string name;
    std::size_t start = 0;       // where the start tag begins
    bool container = false;      // a container name without attributes
    bool only_blocks = true;     // every child may be a segment, and no text stands between
    std::vector<HtmlSegment> segments;  // the children as segments, containers cut where large
};

class Scanner {
public:
    Scanner(std::string_view html, std::size_t opened_container_bytes)
        : html_(html), opened_container_bytes_(opened_container_bytes) {}

    std::optional<std::vector<HtmlSegment>> run() {
        stack_.push_back(Frame{"", 0, true, true, {}});
        std::size_t at = 0;
        while (at < html_.size()) {
            const std::size_t lt = html_.find('<', at);
            text(html_.substr(at, (lt == std::string_view::npos ? html_.size() : lt) - at));
            if (lt == std::string_view::npos) break;
            const auto next = markup(lt);
            if (!next) return std::nullopt;
            at = *next;
        }
        if (stack_.size() != 1 || !stack_.back().only_blocks) return std::nullopt;
        return std::move(stack_.back().segments);
    }

private:
    void text(std::string_view t) {
        if (t.empty()) return;
        if (!std::all_of(t.begin(), t.end(), is_html_space)) stack_.back().only_blocks = false;
    }

    static bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

    std::string name_at(std::size_t& i) const {
        std::string name;
        while (i < html_.size() && !is_html_space(html_[i]) && html_[i] != '/' && html_[i] != '>') {
            name += lower(html_[i]);
            ++i;
        }
        return name;
    }

    // The position after the markup that starts at `lt`, or nothing to give up.
    std::optional<std::size_t> markup(std::size_t lt) {
        const std::size_t i = lt + 1;
        if (i >= html_.size()) return std::nullopt;
        const char c = html_[i];
        if (is_alpha(c)) return start_tag(lt);
        if (c == '/') return end_tag(lt);
        if (c == '!') return comment(lt);
        if (c == '?') return std::nullopt;
        // A "<" that starts no tag is text.
        stack_.back().only_blocks = false;
        return i;
    }

    std::optional<std::size_t> comment(std::size_t lt) {
        const std::string_view rest = html_.substr(lt);
        if (!rest.starts_with("<!--")) return std::nullopt;
        const std::string_view body = rest.substr(4);
        // "<!-->" and "<!--->" end at once, and "--!>" ends a comment too: rare
        // enough to leave to the whole parse.
        if (body.starts_with(">") || body.starts_with("->")) return std::nullopt;
        const std::size_t end = body.find("-->");
        if (end == std::string_view::npos) return std::nullopt;
        if (const std::size_t bang = body.find("--!>"); bang != std::string_view::npos && bang < end) return std::nullopt;
        return lt + 4 + end + 3;
    }

    std::optional<std::size_t> start_tag(std::size_t lt) {
        std::size_t i = lt + 1;
        std::string name = name_at(i);
        if (is_special(name)) return std::nullopt;
        bool attributes = false;
        bool self_closing = false;
        // Attributes: names, "=", values quoted or not; ">" ends the tag outside quotes.
        bool after_equals = false;
        while (true) {
            if (i >= html_.size()) return std::nullopt;
            const char ch = html_[i];
            if (ch == '>') break;
            if (is_html_space(ch)) {
                ++i;
                continue;
            }
            self_closing = false;
            if (ch == '/') {
                self_closing = true;
                ++i;
                continue;
            }
            attributes = true;
            if (ch == '"' || ch == '\'') {
                if (!after_equals) return std::nullopt;
                const std::size_t close = html_.find(ch, i + 1);
                if (close == std::string_view::npos) return std::nullopt;
                i = close + 1;
                after_equals = false;
                continue;
            }
            if (ch == '=') {
                after_equals = true;
                ++i;
                continue;
            }
            // A name or an unquoted value: up to whitespace, "=" or ">"; a
            // quote, "<" or "`" inside one is left to the whole parse.
            while (i < html_.size() && !is_html_space(html_[i]) && html_[i] != '>' && html_[i] != '=') {
                const char in = html_[i];
                if (in == '"' || in == '\'' || in == '<' || in == '`') return std::nullopt;
                // "/" ends an attribute name but belongs to an unquoted value.
                if (in == '/' && !after_equals) break;
                ++i;
            }
            after_equals = false;
        }
        const std::size_t end = i + 1;
        if (is_void(name)) {
            child(std::move(name), lt, end, {});
            return end;
        }
        // "<div/>" opens a div in HTML: not what the slash says, so not vouched for.
        if (self_closing) return std::nullopt;
        if (stack_.size() > kMaxDepth) return std::nullopt;
        // A second one of these inside the first closes the first, by rules
        // (the adoption agency) that reach up the tree.
        if (one_of(name, {"a", "nobr", "button"}) &&
            std::any_of(stack_.begin(), stack_.end(), [&](const Frame& f) { return f.name == name; }))
            return std::nullopt;
        const bool container = is_container(name) && !attributes;
        stack_.push_back(Frame{std::move(name), lt, container, true, {}});
        return end;
    }

    std::optional<std::size_t> end_tag(std::size_t lt) {
        std::size_t i = lt + 2;
        if (i >= html_.size() || !is_alpha(html_[i])) return std::nullopt;
        const std::string name = name_at(i);
        while (i < html_.size() && is_html_space(html_[i])) ++i;
        if (i >= html_.size() || html_[i] != '>') return std::nullopt;
        if (stack_.size() < 2 || stack_.back().name != name) return std::nullopt;
        const std::size_t end = i + 1;
        Frame frame = std::move(stack_.back());
        stack_.pop_back();
        const bool cut = frame.container && frame.only_blocks && !frame.segments.empty() &&
                         end - frame.start >= opened_container_bytes_;
        if (cut) {
            const std::string open = "<" + frame.name + ">";
            for (HtmlSegment& segment : frame.segments) segment.containers.insert(0, open);
            child(std::move(frame.name), frame.start, end, std::move(frame.segments));
        } else {
            child(std::move(frame.name), frame.start, end, {});
        }
        return end;
    }

    // A complete element [start, end) in the innermost open one; `inner` are
    // its segments when it is cut, else it is one segment itself.
    void child(std::string name, std::size_t start, std::size_t end, std::vector<HtmlSegment> inner) {
        Frame& parent = stack_.back();
        if (!parent.container) return;  // one segment whatever it holds
        if (!may_be_segment(name)) parent.only_blocks = false;
        if (!parent.only_blocks) {
            parent.segments.clear();
            return;
        }
        if (inner.empty()) {
            parent.segments.push_back(HtmlSegment{"", html_.substr(start, end - start)});
            return;
        }
        for (HtmlSegment& segment : inner) parent.segments.push_back(std::move(segment));
    }

    std::string_view html_;
    std::size_t opened_container_bytes_;
    std::vector<Frame> stack_;
};

// The end tags closing `containers`, innermost first.
std::string closing_tags(std::string_view containers) {
    std::string out;
    while (!containers.empty()) {
        const std::size_t open = containers.rfind('<');
        out += "</";
        out += containers.substr(open + 1);
        containers = containers.substr(0, open);
    }
    return out;
}

std::string key_of(const HtmlSegment& segment) {
    std::string key = std::to_string(segment.containers.size());
    key += ':';
    key += segment.containers;
    key += segment.text;
    return key;
}

}  // namespace

std::optional<std::vector<HtmlSegment>> cut_into_segments(std::string_view html, std::size_t opened_container_bytes) {
    return Scanner(html, opened_container_bytes).run();
}

struct SegmentParser::Entry {
    std::string key;
    std::shared_ptr<const std::vector<BlockNode>> blocks;  // as listed; none while still to be parsed
};

SegmentParser::SegmentParser(std::size_t opened_container_bytes) : opened_container_bytes_(opened_container_bytes) {}
SegmentParser::~SegmentParser() = default;
SegmentParser::SegmentParser(SegmentParser&&) noexcept = default;
SegmentParser& SegmentParser::operator=(SegmentParser&&) noexcept = default;

namespace {

// Written between segments parsed together: a paragraph of its own, as the
// segments are blocks of their own, whose text no segment has (checked).
constexpr std::string_view kSeparatorText = "\xEE\x80\x80segment\xEE\x80\x80";
constexpr std::string_view kSeparator = "<p>\xEE\x80\x80segment\xEE\x80\x80</p>";

// New segments are parsed in pieces of about this many bytes; a text with at
// least two pieces' worth of them is parsed on up to this many threads.
constexpr std::size_t kPieceBytes = 64 << 10;
constexpr std::size_t kMaxParseThreads = 4;

bool is_separator(const BlockNode& block) {
    const auto* paragraph = block.get<BlockNode::Paragraph>();
    return paragraph && paragraph->text() == kSeparatorText;
}

// The blocks with plain divisions opened up (base::list_opened_blocks) and
// long blocks in pieces, moved out of `blocks`.
void move_listed(std::vector<BlockNode>& blocks, std::vector<BlockNode>& out) {
    for (BlockNode& block : blocks) {
        if (auto* div = block.get<BlockNode::Div>(); div && !div->indented) move_listed(div->children, out);
        else push_listed_block(std::move(block), out);
    }
}

// The listed blocks of each of `segments` (alike containers), parsed in one go
// with separators between them when `together`, else one by one.
platform::Result<std::vector<std::vector<BlockNode>>> parse_segments(const std::vector<const HtmlSegment*>& segments,
                                                                   bool together) {
    const std::string& containers = segments.front()->containers;
    const std::string closing = closing_tags(containers);
    std::vector<std::vector<BlockNode>> out;
    if (together && segments.size() > 1) {
        std::string text = containers;
        for (std::size_t i = 0; i < segments.size(); ++i) {
            if (i > 0) text += kSeparator;
            text += segments[i]->text;
        }
        text += closing;
        auto blocks = parse_blocks(text);
        if (!blocks) return blocks.error();
        std::vector<BlockNode> listed;
        move_listed(*blocks, listed);
        out.emplace_back();
        for (BlockNode& block : listed) {
            if (is_separator(block)) out.emplace_back();
            else out.back().push_back(std::move(block));
        }
        if (out.size() == segments.size()) return out;
        out.clear();  // not as expected: each alone after all
    }
    for (const HtmlSegment* segment : segments) {
        auto blocks = parse_blocks(containers + std::string(segment->text) + closing);
        if (!blocks) return blocks.error();
        out.emplace_back();
        move_listed(*blocks, out.back());
    }
    return out;
}

}  // namespace

platform::Result<base::ParsedDocument> SegmentParser::parse(std::string_view html) {
    std::optional<std::vector<HtmlSegment>> segments = cut_into_segments(html, opened_container_bytes_);
    if (!segments || segments->size() < 2) {
        entries_.clear();
        last_segments_ = 0;
        last_parsed_ = 1;
        auto document = html::parse(html);
        if (document.ok() && document->blocks) {
            auto blocks = std::make_shared<std::vector<BlockNode>>(*document->blocks);
            split_long_blocks(*blocks);
            document->blocks = std::move(blocks);
        }
        return document;
    }
    // The segments met last time are taken over; the others are parsed, each
    // run of them alike in containers in one go.
    std::vector<std::unique_ptr<Entry>> taken(segments->size());
    for (std::size_t i = 0; i < segments->size(); ++i) {
        std::string key = key_of((*segments)[i]);
        if (auto found = entries_.find(key); found != entries_.end() && !found->second.empty()) {
            taken[i] = std::move(found->second.back());
            found->second.pop_back();
        } else {
            taken[i] = std::make_unique<Entry>();
            taken[i]->key = std::move(key);
        }
    }
    const bool together = html.find(kSeparatorText) == std::string_view::npos;
    // The runs to parse, up to a piece's length each.
    struct Run {
        std::size_t begin, end;
        std::optional<platform::Result<std::vector<std::vector<BlockNode>>>> blocks;
    };
    std::vector<Run> runs;
    std::size_t new_bytes = 0;
    for (std::size_t i = 0; i < segments->size();) {
        if (taken[i]->blocks) {
            ++i;
            continue;
        }
        std::size_t end = i + 1, bytes = (*segments)[i].text.size();
        while (end < segments->size() && !taken[end]->blocks &&
               (*segments)[end].containers == (*segments)[i].containers && bytes < kPieceBytes)
            bytes += (*segments)[end++].text.size();
        runs.push_back(Run{i, end, std::nullopt});
        new_bytes += bytes;
        i = end;
    }
    const auto parse_run = [&](Run& r) {
        std::vector<const HtmlSegment*> run;
        for (std::size_t j = r.begin; j < r.end; ++j) run.push_back(&(*segments)[j]);
        r.blocks = parse_segments(run, together);
    };
    // A text mostly new (a note shown for the first time) is parsed on a few
    // threads side by side: each run parses alone as in the whole text.
    std::atomic<std::size_t> next_run{0};
    const auto work = [&] {
        for (std::size_t r; (r = next_run.fetch_add(1)) < runs.size();) parse_run(runs[r]);
    };
    std::vector<std::thread> helpers;
    if (new_bytes >= 2 * kPieceBytes) {
        const std::size_t threads =
            std::min({kMaxParseThreads, runs.size(), std::max<std::size_t>(1, std::thread::hardware_concurrency())});
        try {
            for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(work);
        } catch (const std::system_error&) {
            // No thread to be had: this one parses what is left.
        }
    }
    work();
    for (std::thread& helper : helpers) helper.join();
    std::size_t parsed = 0;
    for (Run& r : runs) {
        if (!*r.blocks) return r.blocks->error();
        for (std::size_t j = r.begin; j < r.end; ++j)
            taken[j]->blocks = std::make_shared<const std::vector<BlockNode>>(std::move((**r.blocks)[j - r.begin]));
        parsed += r.end - r.begin;
    }
    decltype(entries_) next;
    base::ParsedDocument document;
    document.source = base::share_text(std::string(html));
    document.segments.reserve(taken.size());
    for (std::unique_ptr<Entry>& entry : taken) {
        document.segments.push_back(entry->blocks);
        const std::string_view stable_key = entry->key;
        next[stable_key].push_back(std::move(entry));
    }
    entries_ = std::move(next);
    last_segments_ = segments->size();
    last_parsed_ = parsed;
    return document;
}

}  // namespace html
