/*
 * Draws a fixed HTML document in a window of its own and records where its blocks lie. The
 * document is parsed before the window is opened and then belongs to a view entity. Each drawing
 * takes the current theme, renders the blocks one by one and notes their boxes as they are laid
 * out. A canvas placed after the page then writes the boxes and two colours to the state file, if
 * a path was given and something has changed.
 */
#include "rich_text_section.hpp"
#include "gallery/section.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

#include <fmt/format.h>

#include "base/text/format/html.hpp"
#include "base/text/render.hpp"
#include "base/theme.hpp"
#include "component/root.hpp"
#include "component/text/rich_text_highlighter.hpp"
#include "component/theme/theme.hpp"
#include "platform/canvas.hpp"
#include "platform/div.hpp"
#include "platform/sdl_platform.hpp"
#include "platform/text.hpp"

namespace gallery {

namespace rich_text {

using namespace platform;

// The fixture has five blocks: heading, paragraph, list, code and table. write_state names them by
// position, so adding or moving a block here means changing the indices there.
constexpr const char* fixture = R"(<h1>Rich text</h1>
<p>Text with <b>bold</b>, <i>italic</i>, <code>inline code</code> and a <a href="https://example.org">link</a>, wrapped to the width of the page.</p>
<ul><li>&#x2611; Draw the blocks</li><li>&#x2610; Copy them as Markdown</li></ul>
<pre data-line-start="98"><code class="language-rust">fn main() {
    println!("hello");
}
</code></pre>
<table><tr><th>Block</th><th>Drawn as</th></tr><tr><td>heading</td><td>larger text</td></tr><tr><td>list</td><td>markers and boxes</td></tr><tr><td>code</td><td>numbered lines</td></tr><tr><td>table</td><td>striped rows</td></tr></table>)";

// Holds the parsed document and what has to last from one drawing to the next: the highlighter
// with its theme, the recorded boxes and the last text written.
struct RichTextView {
    base::ParsedDocument document;
    base::NodeContext context;
    // The theme the present highlighter was made for; render compares it with the active one.
    component::SharedHighlightTheme highlighted_with;
    std::vector<Bounds> blocks;
    // An empty path turns the state file off. `written` holds the last contents, so an unchanged
    // drawing costs no file access.
    std::string state_path, written;

    void write_state() {
        // The lines below use indices 0 to 4, so fewer than five blocks must stop here.
        if (state_path.empty() || blocks.size() < 5) return;
        std::string s = fmt::format("heading={}\nparagraph={}\nlist={}\ncode={}\ntable={}\ncode_background={}\nborder={}\n",
                                    box_text(blocks[0]), box_text(blocks[1]), box_text(blocks[2]), box_text(blocks[3]), box_text(blocks[4]),
                                    hex_text(context.style.code_background), hex_text(context.style.border));
        if (s == written) return;
        // The text goes to a temporary file that is then renamed, so that a test reading the path
        // does not meet a half-written file. The file has to be closed before the renaming, since
        // closing flushes the text.
        std::ofstream out(state_path + ".tmp");
        out << s;
        out.close();
        std::rename((state_path + ".tmp").c_str(), state_path.c_str());
        written = s;
    }

    AnyElement render(Window& window, Context<RichTextView>& cx) {
        const auto& theme = component::Theme::global(cx.app());
        // One highlighter adapter per highlight theme, so each block is highlighted once.
        if (theme.highlight_theme != highlighted_with) {
            // The theme is remembered together with the new highlighter; without this the
            // highlighter would be made again at every drawing.
            highlighted_with = theme.highlight_theme;
            context.code_block_highlighter = component::text::rich_text_code_block_highlighter(
                component::text::component_code_block_highlighter(theme.highlight_theme));
        }
        const base::Theme base_theme = base::Theme::global(cx.app());
        // Taken from the theme each time, so a change of colours or of dark mode shows at the next
        // drawing.
        context.style = base::TextViewStyle::from_colors(base_theme.tokens.colors, base_theme.mode == base::ThemeMode::Dark);
        // Has to come after the assignment above, which replaces the whole style. It tints the
        // table with the primary colour at 8 percent opacity.
        context.style.table_background = base_theme.tokens.colors.primary.opacity(0.08f);
        // The parser keeps the fixture's blocks in one root division; each is drawn as
        // that division would draw it, wrapped so the test learns where it lies.
        const auto& top = *document.blocks;
        // A null root means that the document is not a single division, and its top blocks are
        // then drawn as they are.
        const auto* root = top.size() == 1 ? top[0].get<base::BlockNode::Div>() : nullptr;
        const std::vector<base::BlockNode>& shown = root ? root->children : top;
        // Makes room before the callbacks below store their boxes by index.
        blocks.resize(shown.size());
        Div page = div().flex_col().w(px(640));
        for (std::size_t i = 0; i < shown.size(); ++i) {
            base::BlockRenderOptions options;
            options.ix = i;
            // With five blocks this is true for index 4 alone.
            options.is_last = i + 1 == shown.size();
            // The callback keeps the index by value, because it runs after the loop has moved on.
            page = std::move(page).child(div()
                                             .on_prepaint([this, i](Bounds b, Window&, App&) { blocks[i] = b; })
                                             .child(base::render_block(shown[i], options, context, window, cx.app())));
        }
        // The canvas is the last child and has only the job of calling write_state, once the
        // blocks before it have stored their boxes.
        return div()
            .size_full()
            .p(px(24))
            .text_size(14)
            .text_color(theme.colors.foreground)
            .child(std::move(page))
            .child(canvas(nullptr, [this](Bounds, Window&, App&) { write_state(); }));
    }
};

}  // namespace rich_text

// Returns 1 when the fixture cannot be parsed or the window cannot be opened, with the message on
// the error stream, and 0 after a normal run.
int run_rich_text_section(platform::SdlPlatform& sdl, const std::string& state_path) {
    using namespace rich_text;
    App& app = sdl.app();
    auto parsed = html::parse(fixture);
    if (!parsed) {
        std::fprintf(stderr, "%s\n", parsed.error().message().c_str());
        return 1;
    }
    // The document is moved out of the parse result into the view, so `parsed` must not be used
    // for it afterwards.
    auto section = app.new_entity<RichTextView>([&](Context<RichTextView>&) {
        RichTextView s;
        s.document = std::move(*parsed);
        s.state_path = state_path;
        return s;
    });
    NativeWindowOptions options;
    options.window.size = {720, 600};
    options.window.title = "Quorvel rich text";
    options.origin = Point{0, 0};
    auto window = sdl.open_window(options, component::Root::window_root(section));
    if (!window) {
        std::fprintf(stderr, "%s\n", window.error().message().c_str());
        return 1;
    }
    // Does not return until the platform's loop ends; the view and the window are set up before it
    // starts.
    sdl.run();
    return 0;
}

}  // namespace gallery
