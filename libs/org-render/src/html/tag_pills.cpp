// Heading tag pills. Each record goes to the first heading of its level whose
// text holds its title, as a search from the start would find it, pills
// inserted by earlier records included; the headings are indexed once and the
// titles matched in one pass per level, so many headings stay linear.
#include "html_passes.hpp"

#include <algorithm>
#include <array>
#include <map>

#include "org_render/html_helpers.hpp"

namespace preview {

namespace {

constexpr std::size_t none = static_cast<std::size_t>(-1);

// Multi-pattern search (Aho–Corasick) over bytes. Children are kept as
// sibling lists (most nodes have one), the root's as a table.
class TitleMatcher {
public:
    explicit TitleMatcher(const std::vector<std::string_view>& patterns) {
        std::size_t total = 1;
        for (std::string_view p : patterns) total += p.size();
        nodes_.reserve(total);
        nodes_.emplace_back();
        root_.fill(0);
        for (std::size_t p = 0; p < patterns.size(); ++p) {
            std::size_t n = 0;
            for (unsigned char c : patterns[p]) {
                std::size_t next = child(n, c);
                if (next == 0) {
                    next = nodes_.size();
                    nodes_.push_back(Node{});
                    nodes_[next].byte = c;
                    if (n == 0) {
                        root_[c] = next;
                    } else {
                        nodes_[next].sibling = nodes_[n].first_child;
                        nodes_[n].first_child = next;
                    }
                }
                n = next;
            }
            nodes_[n].pattern = p;
        }
        // Breadth-first failure links; `output` is the nearest node on the
        // failure chain that ends a pattern.
        std::vector<std::size_t> queue;
        queue.reserve(nodes_.size());
        for (std::size_t c = 0; c < 256; ++c)
            if (root_[c] != 0) queue.push_back(root_[c]);
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const std::size_t n = queue[head];
            const std::size_t f = nodes_[n].fail;
            nodes_[n].output = nodes_[f].pattern != none ? f : nodes_[f].output;
            for (std::size_t x = nodes_[n].first_child; x != 0; x = nodes_[x].sibling) {
                nodes_[x].fail = step(nodes_[n].fail, nodes_[x].byte);
                queue.push_back(x);
            }
        }
    }

    // Calls found(pattern) for every pattern occurrence in the text.
    template <class F>
    void search(std::string_view text, F&& found) const {
        std::size_t n = 0;
        for (unsigned char c : text) {
            n = step(n, c);
            for (std::size_t o = nodes_[n].pattern != none ? n : nodes_[n].output; o != none && o != 0;
                 o = nodes_[o].output)
                found(nodes_[o].pattern);
        }
    }

private:
    struct Node {
        std::size_t first_child = 0;
        std::size_t sibling = 0;
        std::size_t fail = 0;
        std::size_t output = none;
        std::size_t pattern = none;
        unsigned char byte = 0;
    };

    std::size_t child(std::size_t n, unsigned char c) const {
        if (n == 0) return root_[c];
        for (std::size_t x = nodes_[n].first_child; x != 0; x = nodes_[x].sibling)
            if (nodes_[x].byte == c) return x;
        return 0;
    }
    // The state after reading c in state n.
    std::size_t step(std::size_t n, unsigned char c) const {
        while (true) {
            const std::size_t next = child(n, c);
            if (next != 0 || n == 0) return next;
            n = nodes_[n].fail;
        }
    }

    std::vector<Node> nodes_;
    std::array<std::size_t, 256> root_{};
};

struct HeadingSpan {
    std::size_t inner_start = 0;
    std::size_t close = 0;  // offset of "</hN>"
};

// The "<hN>" … "</hN>" spans of one level, in order, up to the first opening
// tag without a closing one (a search that reaches it gives up).
std::vector<HeadingSpan> heading_spans(std::string_view html, std::size_t level) {
    const std::string open = "<h" + std::to_string(level) + ">";
    const std::string close = "</h" + std::to_string(level) + ">";
    std::vector<HeadingSpan> out;
    std::size_t pos = 0;
    std::size_t next_close = 0;
    bool close_known = false;
    while (true) {
        const std::size_t at = html.find(open, pos);
        if (at == std::string_view::npos) break;
        const std::size_t inner = at + open.size();
        if (!close_known || (next_close != std::string_view::npos && next_close < inner)) {
            next_close = html.find(close, inner);
            close_known = true;
        }
        if (next_close == std::string_view::npos) break;
        out.push_back({inner, next_close});
        pos = at + 1;
    }
    return out;
}

}  // namespace

std::string insert_tag_pills(std::string_view html, const std::vector<HeadingTagRecord>& records,
                             const tags::TagFaces& faces) {
    if (records.empty()) return std::string(html);
    // Pills per tag and per record.
    std::map<std::string_view, std::string> tag_pills;
    std::vector<std::string> pills(records.size());
    for (std::size_t r = 0; r < records.size(); ++r) {
        for (const std::string& tag : records[r].tags) {
            auto [it, added] = tag_pills.try_emplace(tag);
            if (added) {
                const auto face = faces.find(tag);
                it->second = render_tag_pill(tag, face == faces.end() ? nullptr : &face->second);
            }
            pills[r] += it->second;
        }
    }
    // Where each record's pills go: (close offset, record) pairs.
    std::vector<std::pair<std::size_t, std::size_t>> inserts;
    for (std::size_t level = 1; level <= 6; ++level) {
        std::vector<std::size_t> level_records;
        for (std::size_t r = 0; r < records.size(); ++r)
            if (records[r].level == level) level_records.push_back(r);
        if (level_records.empty()) continue;
        const std::vector<HeadingSpan> spans = heading_spans(html, level);
        if (spans.empty()) continue;

        // Distinct titles, and the first heading whose own text holds each.
        std::map<std::string_view, std::size_t> title_ids;
        std::vector<std::string_view> titles;
        for (std::size_t r : level_records)
            if (title_ids.emplace(records[r].title, titles.size()).second) titles.push_back(records[r].title);
        std::vector<std::size_t> first_heading(titles.size(), none);
        const TitleMatcher matcher(titles);
        for (std::size_t h = 0; h < spans.size(); ++h) {
            const std::string_view inner = html.substr(spans[h].inner_start, spans[h].close - spans[h].inner_start);
            matcher.search(inner, [&](std::size_t t) {
                if (first_heading[t] == none) first_heading[t] = h;
            });
        }

        // Pills given to a heading become part of its text for later records.
        // A title without " <" can only be found inside one pill (a trimmed
        // title never ends in a blank, and every pill starts with " <"), so
        // for those it is enough to know, per title, the first heading holding
        // a pill that contains it. Titles with " <" are checked directly.
        std::map<std::string_view, std::vector<std::size_t>> titles_in_pill;
        std::vector<std::size_t> pill_heading(titles.size(), none);
        std::vector<std::string> added(spans.size());
        std::vector<std::size_t> pilled;
        for (std::size_t r : level_records) {
            const std::string& title = records[r].title;
            const std::size_t t = title_ids[title];
            std::size_t target = std::min(first_heading[t], pill_heading[t]);
            if (title.find(" <") != std::string::npos) {
                for (std::size_t h : pilled) {
                    if (h >= target) continue;
                    const std::size_t inner_len = spans[h].close - spans[h].inner_start;
                    const std::size_t tail = std::min(inner_len, title.size() - 1);
                    std::string text(html.substr(spans[h].close - tail, tail));
                    text += added[h];
                    if (text.find(title) != std::string::npos) target = h;
                }
            }
            if (target == none) continue;
            if (added[target].empty()) pilled.push_back(target);
            added[target] += pills[r];
            inserts.emplace_back(spans[target].close, r);
            for (const std::string& tag : records[r].tags) {
                const std::string& pill = tag_pills[tag];
                const auto emplaced = titles_in_pill.try_emplace(pill);
                std::vector<std::size_t>& contained = emplaced.first->second;
                if (emplaced.second) matcher.search(pill, [&](std::size_t found) { contained.push_back(found); });
                for (std::size_t found : contained) pill_heading[found] = std::min(pill_heading[found], target);
            }
        }
    }
    if (inserts.empty()) return std::string(html);
    std::stable_sort(inserts.begin(), inserts.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string out;
    out.reserve(html.size() + inserts.size() * 96);
    std::size_t pos = 0;
    for (const auto& [at, r] : inserts) {
        out += html.substr(pos, at - pos);
        out += pills[r];
        pos = at;
    }
    out += html.substr(pos);
    return out;
}

}  // namespace preview
