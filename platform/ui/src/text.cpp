#include "platform/text.hpp"

#include <algorithm>
#include <set>

#include "platform/app.hpp"
#include "platform/unicode.hpp"
#include "platform/window.hpp"

namespace platform {

struct Text::Layout {
    TextStyle style;
    std::vector<std::pair<std::size_t, std::size_t>> rows;  // byte ranges of the painted rows
};

Text::Text(std::string text) : text_(unicode::is_valid_utf8(text) ? std::move(text) : unicode::to_valid_utf8_lossy(text)) {}

namespace {
TextRun run_for(const TextStyle& s, std::size_t len) {
    TextRun r;
    r.len = len;
    r.font = s.font();
    r.color = s.color;
    r.background = s.background_color;
    r.underline = s.underline;
    r.strikethrough = s.strikethrough;
    return r;
}
}  // namespace

std::vector<TextRun> text_runs(std::string_view text, const TextStyle& base, const std::vector<TextHighlight>& highlights) {
    std::set<std::size_t> cuts{0, text.size()};
    for (auto& h : highlights) {
        cuts.insert(std::min(h.start, text.size()));
        cuts.insert(std::min(h.end, text.size()));
    }
    std::vector<TextRun> runs;
    for (auto it = cuts.begin(); std::next(it) != cuts.end(); ++it) {
        std::size_t a = *it, b = *std::next(it);
        if (a == b) continue;
        TextStyle s = base;
        for (auto& h : highlights)
            if (h.start <= a && h.end >= b) h.style.apply_to(s);
        runs.push_back(run_for(s, b - a));
    }
    return runs;
}

LayoutId Text::request_layout(Window& window, App& app) {
    layout_ = std::make_shared<Layout>();
    layout_->style = window.text_style();
    auto state = layout_;
    TextSystem* ts = &app.text_system();
    std::string text = text_;
    return window.request_measured_layout(Style{}, [state, ts, text](std::optional<float> known_w, std::optional<float>,
                                                                     Size available) {
        const TextStyle& s = state->style;
        float lh = s.line_height_px();
        float limit = known_w.value_or(available.width);
        bool wrap = s.white_space == WhiteSpace::normal;
        state->rows.clear();
        float max_w = 0;
        auto fid = ts->font_id(s.font());
        FontId id = fid ? *fid : 0;
        std::size_t start = 0;
        while (true) {
            std::size_t nl = text.find('\n', start);
            std::size_t end = nl == std::string::npos ? text.size() : nl;
            std::string_view line(text.data() + start, end - start);
            std::vector<std::size_t> cuts{0};
            if (wrap)
                for (auto& b : wrap_line(*ts, s.font(), s.font_size, {LineFragment::of_text(line)}, limit)) cuts.push_back(b.ix);
            cuts.push_back(line.size());
            for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
                state->rows.push_back({start + cuts[i], start + cuts[i + 1]});
                float w = 0;
                std::string_view row = line.substr(cuts[i], cuts[i + 1] - cuts[i]);
                for (std::size_t k = 0; k < row.size();) {
                    auto d = unicode::decode_at(row, k);
                    w += ts->advance(id, s.font_size, d.code_point);
                    k += std::max<std::size_t>(1, d.length);
                }
                max_w = std::max(max_w, w);
            }
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
        return Size{known_w.value_or(std::min(max_w, std::max(max_w, 0.0f))), lh * static_cast<float>(state->rows.size())};
    });
}

void Text::paint(Bounds bounds, Window& window, App& app) {
    if (!layout_) return;
    const TextStyle& s = layout_->style;
    float lh = s.line_height_px();
    auto runs = text_runs(text_, s, highlights_);
    for (std::size_t r = 0; r < layout_->rows.size(); ++r) {
        auto [a, b] = layout_->rows[r];
        std::string_view row(text_.data() + a, b - a);
        // The runs of this row.
        std::vector<TextRun> row_runs;
        std::size_t pos = 0;
        for (auto& run : runs) {
            std::size_t ra = pos, rb = pos + run.len;
            pos = rb;
            std::size_t ca = std::max(ra, a), cb = std::min(rb, b);
            if (ca >= cb) continue;
            TextRun piece = run;
            piece.len = cb - ca;
            row_runs.push_back(piece);
        }
        ShapedLine line = app.text_system().shape_line(row, s.font_size, row_runs);
        float x = bounds.origin.x;
        if (s.text_align == TextAlign::center) x += (bounds.size.width - line.width) / 2;
        else if (s.text_align == TextAlign::right) x += bounds.size.width - line.width;
        Point origin{x, bounds.origin.y + lh * static_cast<float>(r)};
        line.paint_background(origin, lh, window.paint_scene());
        line.paint(origin, lh, window.paint_scene());
    }
}

}  // namespace platform
