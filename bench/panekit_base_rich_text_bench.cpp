// Rich text parsing on a background thread: the preview's HTML of generated Org
// files (64 KB and 880 KB of Org) through html::parse, the same through the
// two-parse reference, and 1 MB of Markdown through markdown::parse (the
// documents' freeing left out); the HTML and Markdown libraries' own parses of
// the same texts beside them, freeing their trees included.
// Drawing and copying with the real text system: measuring a paragraph of
// 2,000 characters with links and code spans; one frame of a view window of
// the generated 1 MB note's HTML (the first 60 blocks built, laid out and
// painted, nothing changed since the last frame); a frame of a 500-row,
// 5-column table in scroll mode after a sideways scroll; a frame of a 3-row,
// 5,000-column table in the preview's columns; copying the whole
// selected 1 MB Markdown document as Markdown.
#include <benchmark/benchmark.h>
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>
#include <gumbo.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/text/copy.hpp"
#include "base/text/format/html.hpp"
#include "base/text/format/markdown.hpp"
#include "base/text/inline_flow.hpp"
#include "base/text/render.hpp"
#include "generated_org.hpp"
#include "org_syntax/html.hpp"
#include "platform/div.hpp"
#include "platform/pango_text_system.hpp"
#include "platform/test_app.hpp"

namespace panekit_base_rich_text_bench {
namespace {

const std::string& preview_html(std::size_t org_size) {
    static std::string small = org_syntax::org_to_html(generated_org(64 << 10));
    static std::string large = org_syntax::org_to_html(generated_org(880 << 10));
    return org_size == (64u << 10) ? small : large;
}

void BM_HtmlParse(benchmark::State& state) {
    const std::string& html = preview_html(static_cast<std::size_t>(state.range(0)));
    // Freeing the document is its holder's work, not the parse's: it is left out.
    std::optional<decltype(html::parse(html))> document;
    for (auto _ : state) {
        document.emplace(html::parse(html));
        benchmark::DoNotOptimize(*document);
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
}
BENCHMARK(BM_HtmlParse)->Arg(64 << 10)->Arg(880 << 10)->Unit(benchmark::kMillisecond);

// The HTML library's own parse of the same text, for comparison.
void BM_HtmlLibraryParse(benchmark::State& state) {
    const std::string& html = preview_html(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size());
        benchmark::DoNotOptimize(output);
        gumbo_destroy_output(&kGumboDefaultOptions, output);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
}
BENCHMARK(BM_HtmlLibraryParse)->Arg(64 << 10)->Arg(880 << 10)->Unit(benchmark::kMillisecond);

void BM_HtmlParseReparsed(benchmark::State& state) {
    const std::string& html = preview_html(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(html::parse_reparsed(html));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
}
BENCHMARK(BM_HtmlParseReparsed)->Arg(64 << 10)->Arg(880 << 10)->Unit(benchmark::kMillisecond);

std::string generated_markdown(std::size_t size) {
    static const char* const sections[] = {
        "# Heading with *emphasis* and `code`\n\nA paragraph with **bold**, a [link](https://example.org \"t\"), "
        "an autolink https://example.org/x and ~strike~.\nA second line with a footnote[^1].\n\n",
        "- [ ] task one\n- [x] task two\n  1. nested\n  2. items\n\n> A quote\n> over two lines.\n\n",
        "| Name | Value |\n|:-----|------:|\n| a | 1.5 |\n| b | 2 |\n\n```python\ndef f(x):\n    return x * 2\n```\n\n",
        "Inline <b>html</b> and an image ![alt](image.png).\n\n<div><p>block html</p></div>\n\n---\n\n",
    };
    std::string out;
    for (std::size_t i = 0; out.size() < size; ++i) out += sections[i % std::size(sections)];
    return out + "\n[^1]: The footnote.\n";
}

void BM_MarkdownParse(benchmark::State& state) {
    const std::string markdown = generated_markdown(static_cast<std::size_t>(state.range(0)));
    std::optional<platform::Result<base::ParsedDocument>> document;
    for (auto _ : state) {
        base::NodeContext context;
        document.emplace(markdown::parse(markdown, context));
        benchmark::DoNotOptimize(*document);
        state.PauseTiming();
        document.reset();  // as for HTML, the document's freeing is left out
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * markdown.size()));
}
BENCHMARK(BM_MarkdownParse)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// The Markdown library's own parse of the same text with the same options and
// extensions, its allocator and freeing the tree included, for comparison.
void BM_MarkdownLibraryParse(benchmark::State& state) {
    const std::string markdown = generated_markdown(static_cast<std::size_t>(state.range(0)));
    cmark_gfm_core_extensions_ensure_registered();
    for (auto _ : state) {
        cmark_parser* parser = cmark_parser_new(CMARK_OPT_DEFAULT | CMARK_OPT_FOOTNOTES | CMARK_OPT_VALIDATE_UTF8);
        for (const char* name : {"autolink", "strikethrough", "table", "tasklist"})
            if (cmark_syntax_extension* extension = cmark_find_syntax_extension(name))
                cmark_parser_attach_syntax_extension(parser, extension);
        cmark_parser_feed(parser, markdown.data(), markdown.size());
        cmark_node* root = cmark_parser_finish(parser);
        benchmark::DoNotOptimize(root);
        cmark_node_free(root);
        cmark_parser_free(parser);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * markdown.size()));
}
BENCHMARK(BM_MarkdownLibraryParse)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

std::shared_ptr<platform::TextSystem> pango() {
    static std::shared_ptr<platform::TextSystem> ts = [] {
        platform::register_bundled_fonts();
        return platform::make_pango_text_system();
    }();
    return ts;
}

void BM_MeasureParagraph(benchmark::State& state) {
    std::string text;
    base::HighlightRanges highlights;
    base::InlineHighlight code, link;
    code.size = 0.875f;
    code.font_family = "IBM Plex Mono";
    code.style.background_color = platform::hsla(0, 0, 0.96f, 1);
    link.style.color = platform::hsla(0.6f, 1, 0.4f, 1);
    link.style.underline = platform::UnderlineStyle{};
    for (int i = 0; text.size() < 2000; ++i) {
        text += "Some words of the paragraph run on ";
        if (i % 2 == 0) {
            highlights.push_back({{text.size(), text.size() + 11}, code});
            text += "inline_code";
        } else {
            highlights.push_back({{text.size(), text.size() + 9}, link});
            text += "a link to";
        }
        text += " and more text after it. ";
    }
    base::MeasureItem item;
    item.text = base::share_text(text);
    item.highlights = highlights;
    item.is_text = true;
    base::FlowMetrics metrics;
    metrics.style.font_family = "IBM Plex Sans";
    metrics.style.font_size = 14;
    auto ts = pango();
    for (auto _ : state) benchmark::DoNotOptimize(base::measure_inline_flow({item}, metrics, *ts, 640.0f));
    state.counters["chars"] = static_cast<double>(text.size());
}
BENCHMARK(BM_MeasureParagraph)->Unit(benchmark::kMicrosecond);

struct Page {
    platform::TestApp t;
    base::ParsedDocument document;
    base::NodeContext context;
    std::unique_ptr<platform::Window> window;
    std::size_t first = 0, count = 0;

    Page(base::ParsedDocument doc, std::size_t n, base::NodeContext ctx = {}, platform::Size size = {900, 1600})
        : document(std::move(doc)), context(std::move(ctx)), count(n) {
        t.app.set_text_system(pango());
        platform::WindowOptions options;
        options.size = size;
        window = t.open_window(
            [this](platform::Window& w, platform::App& app) {
                auto render = base::render_root(document, context);
                platform::Div column = platform::div().w(platform::px(860)).flex_col().text_size(14).font_family("IBM Plex Sans");
                for (std::size_t i = first; i < first + count && i < document.blocks->size(); ++i)
                    column = std::move(column).child(render(i, w, app));
                return platform::AnyElement(std::move(column));
            },
            options);
        frame();
    }
    void frame() {
        window->refresh();
        window->draw();
    }
};

base::ParsedDocument note_html() {
    auto doc = html::parse(org_syntax::org_to_html(generated_org(1 << 20)));
    if (!doc) return {};
    // The parser keeps the blocks in one root division; the view shows its children.
    const auto& top = *doc->blocks;
    if (const auto* root = top.size() == 1 ? top[0].get<base::BlockNode::Div>() : nullptr)
        doc->blocks = std::make_shared<const std::vector<base::BlockNode>>(root->children);
    return std::move(*doc);
}

void BM_PreviewFrame(benchmark::State& state) {
    Page page(note_html(), 60);
    for (auto _ : state) page.frame();
    state.counters["blocks"] = static_cast<double>(page.document.blocks->size());
}
BENCHMARK(BM_PreviewFrame)->Unit(benchmark::kMillisecond);

void BM_TableScrollFrame(benchmark::State& state) {
    base::Table table;
    table.span = base::Span{0, 1};
    for (int r = 0; r < 500; ++r) {
        auto& row = table.rows.emplace_back();
        for (int c = 0; c < 5; ++c)
            row.push_back(base::TableCell{base::Paragraph("row " + std::to_string(r) + " column " + std::to_string(c) +
                                                          (c == 2 ? " with a longer text in it" : ""))});
    }
    base::ParsedDocument doc;
    doc.blocks = std::make_shared<const std::vector<base::BlockNode>>(std::vector<base::BlockNode>{table});
    base::NodeContext context;
    context.style.table.overflow_x = platform::Overflow::scroll;
    context.style.table_cell.text.white_space = platform::WhiteSpace::nowrap;
    Page page(std::move(doc), 1, context, {600, 800});
    page.frame();
    float dx = -3;
    const std::uint64_t before = page.window->frame_count();
    for (auto _ : state) {
        // The wheel event marks the window dirty; the scroll draws the frame itself.
        page.window->simulate_scroll({200, 100}, platform::ScrollDelta{{dx, 0}, false});
        dx = -dx;
    }
    state.counters["frames"] = benchmark::Counter(static_cast<double>(page.window->frame_count() - before),
                                                  benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TableScrollFrame)->Unit(benchmark::kMillisecond);

// A frame of the preview of a table of 3 rows and 5,000 columns (the
// preview's proportional columns, rows measured in the first frame): only the
// cells in view are built.
void BM_WideTablePreviewFrame(benchmark::State& state) {
    base::Table table;
    table.span = base::Span{0, 1};
    for (int r = 0; r < 3; ++r) {
        auto& row = table.rows.emplace_back();
        for (int c = 0; c < 5000; ++c) row.push_back(base::TableCell{base::Paragraph("c" + std::to_string(c))});
    }
    base::ParsedDocument doc;
    doc.blocks = std::make_shared<const std::vector<base::BlockNode>>(std::vector<base::BlockNode>{table});
    Page page(std::move(doc), 1, {}, {900, 700});
    page.frame();
    for (auto _ : state) page.frame();
}
BENCHMARK(BM_WideTablePreviewFrame)->Unit(benchmark::kMillisecond);

void select_everything(const base::BlockNode& block);
void select_paragraph(const base::Paragraph& p) {
    auto all = [](const base::SharedInlineState& s) {
        if (s) s->set_selection(base::ByteRange{0, base::text_of(s->text()).size()});
    };
    for (const auto& run : p.children) all(run.state);
    all(p.state);
}
void select_everything(const base::BlockNode& block) {
    std::visit(
        [](const auto& node) {
            using T = std::decay_t<decltype(node)>;
            if constexpr (std::is_same_v<T, base::Paragraph>) select_paragraph(node);
            else if constexpr (std::is_same_v<T, base::BlockNode::Heading>) select_paragraph(node.paragraph);
            else if constexpr (requires { node.children; }) {
                for (const auto& c : node.children) select_everything(c);
            } else if constexpr (std::is_same_v<T, base::CodeBlock>) {
                node.state->set_selection(base::ByteRange{0, base::text_of(node.state->text()).size()});
            } else if constexpr (std::is_same_v<T, base::Table>) {
                for (const auto& row : node.rows)
                    for (const auto& cell : row) select_paragraph(cell.paragraph);
            }
        },
        block.node);
}

void BM_CopyMarkdown(benchmark::State& state) {
    const std::string source = generated_markdown(1 << 20);
    base::NodeContext parse_context;
    auto doc = markdown::parse(source, parse_context);
    if (!doc) {
        state.SkipWithError("parse failed");
        return;
    }
    // Drawn once (fake text system) so the states hold their texts, then all selected.
    platform::TestApp t;
    base::NodeContext context;
    auto window = t.open_window([&](platform::Window& w, platform::App& app) {
        auto render = base::render_root(*doc, context);
        platform::Div column = platform::div().w(platform::px(800)).flex_col();
        for (std::size_t i = 0; i < doc->blocks->size(); ++i) column = std::move(column).child(render(i, w, app));
        return platform::AnyElement(std::move(column));
    });
    t.run_until_parked();
    for (const auto& b : *doc->blocks) select_everything(b);
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string copied = base::children_text(*doc->blocks, base::TextKind::SelectedSource);
        bytes = copied.size();
        benchmark::DoNotOptimize(copied);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CopyMarkdown)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace panekit_base_rich_text_bench
