// Paragraphs as Markdown: the selected part (grouped as the renderer groups
// runs: a group ends at an image or a tag pill and is read against that
// run's state, the trailing group against the paragraph's) and the whole.
#include "base/text/copy.hpp"

#include <algorithm>

#include "text/copy/clamp.hpp"

namespace base {

namespace {

struct Wrapper {
    std::string open, close;
};

// The wrappers of one mark, nested innermost first: code, italic, bold,
// strike-through, underline, highlight, link.
Wrapper wrapper_of(const TextMark& m, bool underline_and_title) {
    Wrapper w;
    auto wrap = [&](const std::string& open, const std::string& close) {
        w.open = open + w.open;
        w.close += close;
    };
    if (m.code) wrap("`", "`");
    if (m.italic) wrap("*", "*");
    if (m.bold) wrap("**", "**");
    if (m.strikethrough) wrap("~~", "~~");
    if (m.underline && underline_and_title) wrap("<u>", "</u>");
    if (m.highlight) wrap("==", "==");
    if (m.link) {
        std::string close = "](" + text_of(m.link->url);
        if (underline_and_title && m.link->title) close += " \"" + *m.link->title + "\"";
        wrap("[", close + ")");
    }
    return w;
}

// Writes text[a, b) of one run with its marks: each byte once, each mark's
// wrappers opened where its clipped range starts and closed where it ends.
// A mark that ends under another one still open closes it first and opens
// it again after.
void write_marked(const std::string& text, const std::vector<RangeMark>& marks, std::size_t a, std::size_t b,
                  bool underline_and_title, std::string& out) {
    struct Clip {
        std::size_t start, end;
        Wrapper wrapper;
    };
    // Most runs carry no mark that writes anything, or one: those need no cuts.
    auto writes = [&](const RangeMark& m) {
        const TextMark& k = m.mark;
        return std::max(m.range.start, a) < std::min(m.range.end, b) &&
               (k.code || k.italic || k.bold || k.strikethrough || (k.underline && underline_and_title) || k.highlight ||
                k.link);
    };
    const RangeMark* only = nullptr;
    std::size_t writing = 0;
    for (const auto& m : marks)
        if (writes(m)) ++writing, only = &m;
    if (writing == 0) {
        out.append(text, a, b - a);
        return;
    }
    if (writing == 1) {
        const std::size_t s = std::max(only->range.start, a), e = std::min(only->range.end, b);
        const Wrapper w = wrapper_of(only->mark, underline_and_title);
        out.append(text, a, s - a);
        out += w.open;
        out.append(text, s, e - s);
        out += w.close;
        out.append(text, e, b - e);
        return;
    }
    std::vector<Clip> clips;
    for (const auto& m : marks) {
        if (!writes(m)) continue;
        clips.push_back({std::max(m.range.start, a), std::min(m.range.end, b), wrapper_of(m.mark, underline_and_title)});
    }
    // Outer marks first: earlier start, then longer.
    std::stable_sort(clips.begin(), clips.end(), [](const Clip& x, const Clip& y) {
        return x.start != y.start ? x.start < y.start : x.end > y.end;
    });
    std::vector<std::size_t> cuts{a, b};
    for (const auto& c : clips) cuts.push_back(c.start), cuts.push_back(c.end);
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

    std::vector<std::size_t> open;  // indexes into clips, outermost first
    std::size_t next = 0;
    for (std::size_t k = 0; k < cuts.size(); ++k) {
        std::size_t p = cuts[k];
        // Close what ends here, reopening what was opened inside it.
        std::vector<std::size_t> reopen;
        while (std::any_of(open.begin(), open.end(), [&](std::size_t i) { return clips[i].end <= p; })) {
            std::size_t top = open.back();
            open.pop_back();
            out += clips[top].wrapper.close;
            if (clips[top].end > p) reopen.push_back(top);
        }
        for (auto it = reopen.rbegin(); it != reopen.rend(); ++it) {
            out += clips[*it].wrapper.open;
            open.push_back(*it);
        }
        while (next < clips.size() && clips[next].start == p) {
            out += clips[next].wrapper.open;
            open.push_back(next++);
        }
        if (k + 1 < cuts.size()) out.append(text, p, cuts[k + 1] - p);
    }
}

std::string image_markdown(const ImageNode& image) {
    std::string out = "![" + text_of(image.alt) + "](" + text_of(image.src);
    if (image.title) out += " \"" + *image.title + "\"";
    return out + ")";
}

}  // namespace

EmitResult emit_run(const InlineState& state, const std::vector<GroupRun>& runs, std::vector<std::string>& pending_images,
                    std::string& out) {
    EmitResult result;
    StateView v = read_state(state);
    if (!v.selection || v.selection->empty()) return result;
    // The group's text is the runs' texts; the state holds it as the renderer wrote it.
    std::size_t group_len = 0;
    for (const auto& r : runs) group_len = std::max(group_len, r.offset + text_of(r.run->text).size());
    std::size_t s = std::min(v.selection->start, group_len), e = std::min(v.selection->end, group_len);
    result.starts_at_zero = s == 0;
    result.reaches_end = e == group_len;
    bool first = true;
    for (const auto& r : runs) {
        const std::string& text = text_of(r.run->text);
        std::size_t ra = r.offset, rb = r.offset + text.size();
        if (rb <= s || ra >= e) continue;
        if (first) {
            if (s == 0)
                for (const auto& img : pending_images) out += img;
            pending_images.clear();
            first = false;
        }
        std::size_t a = std::max(s, ra) - ra, b = std::min(e, rb) - ra;
        write_marked(text, r.run->marks, a, b, true, out);
        result.wrote = true;
    }
    return result;
}

std::string selected_source(const Paragraph& paragraph) {
    std::string out;
    std::vector<std::string> pending;
    std::vector<GroupRun> group;
    group.reserve(paragraph.children.size());
    std::size_t offset = 0;
    bool previous_copied = true;  // the first image follows a copied one
    for (const auto& run : paragraph.children) {
        if (run.image || run.tag) {
            const bool group_empty = offset == 0;
            EmitResult r = run.state ? emit_run(*run.state, group, pending, out) : EmitResult{};
            if (run.image) {
                bool copied = (group_empty && previous_copied) || (r.wrote && r.reaches_end);
                if (copied) pending.push_back(image_markdown(*run.image));
                else pending.clear();
                previous_copied = copied;
            }
            group.clear();
            offset = 0;
            continue;
        }
        group.push_back({&run, offset});
        offset += text_of(run.text).size();
    }
    EmitResult last = paragraph.state ? emit_run(*paragraph.state, group, pending, out) : EmitResult{};
    if (previous_copied && !last.wrote && !out.empty())
        for (const auto& img : pending) out += img;
    return out;
}

std::string to_markdown(const Paragraph& paragraph) {
    std::string out;
    for (const auto& run : paragraph.children) {
        const std::string& text = text_of(run.text);
        write_marked(text, run.marks, 0, text.size(), false, out);
        if (run.image) out += image_markdown(*run.image);
    }
    return out + "\n\n";
}

}  // namespace base
