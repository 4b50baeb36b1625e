/*
 * Sizes and places a tree of boxes by block, grid and flex rules. Children are requested before
 * their parent, then compute_layout runs, and bounds can be read until clear. It goes down the
 * tree in three steps: layout finds sizes from offers of room, remembering answers and not looking
 * inside boxes whose size is already fixed; settle lays out the insides that were skipped or were
 * last laid out for another offer; finish turns positions relative to the parent into absolute
 * ones. The recursion runs from layout through layout_fresh and layout_children back to layout,
 * and pass_ tells which remembered sizes are current.
 */
#include "platform/layout.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace platform {

namespace {

// The resolved edges of a box. Sizes in this engine include padding and border, which ph and pv
// add up for the two axes; margins lie outside and are handled by the parent.
struct Box {
    Edges<float> margin, padding, border;
    float ph() const { return padding.left + padding.right + border.left + border.right; }
    float pv() const { return padding.top + padding.bottom + border.top + border.bottom; }
};

// Padding and margin percentages refer to the containing width, as on the web.
Box box_of(const Style& s, std::optional<float> pct_w, float rem) {
    // An auto length, or a percentage without a base, counts as zero here.
    auto r = [&](Length l) { return l.resolve(pct_w, rem).value_or(0.0f); };
    Box b;
    b.margin = {r(s.margin_top), r(s.margin_right), r(s.margin_bottom), r(s.margin_left)};
    b.padding = {r(s.padding_top), r(s.padding_right), r(s.padding_bottom), r(s.padding_left)};
    b.border = s.border_widths();
    return b;
}

}  // namespace

LayoutEngine::Node& LayoutEngine::new_node(LayoutId& id) {
    id = static_cast<LayoutId>(used_);
    // Slots below used_ are taken again after a clear, so nodes_ grows only when a tree is larger
    // than those before it.
    if (used_ == nodes_.size()) nodes_.emplace_back();
    Node& n = nodes_[used_++];
    // A reused slot still holds an earlier node. Its style is the one field not reset here,
    // because both callers assign it.
    n.children.clear();
    n.measure = nullptr;
    n.parent = UINT32_MAX;
    n.position = {};
    n.size = {};
    n.content = {};
    n.absolute = {};
    n.pass = 0;
    n.memo.clear();
    n.laid.reset();
    n.wanted.reset();
    return n;
}

const LayoutEngine::Node& LayoutEngine::node_at(LayoutId id) const {
    // Slots from used_ upwards may exist but hold nodes from before the last clear.
    if (id >= used_) throw std::out_of_range("layout node");
    return nodes_[id];
}

LayoutId LayoutEngine::request_layout(const Style& style, std::vector<LayoutId> children) {
    LayoutId id = 0;
    Node& n = new_node(id);
    // The ids index nodes_ directly, so the children must already have been requested since the
    // last clear.
    for (auto c : children) nodes_[c].parent = id;
    n.style = style;
    n.children = std::move(children);
    return id;
}

LayoutId LayoutEngine::request_measured_layout(const Style& style, MeasureFn measure) {
    LayoutId id = 0;
    Node& n = new_node(id);
    n.style = style;
    n.measure = std::move(measure);
    return id;
}

void LayoutEngine::clear() {
    // What the measures hold (text layouts, caches) is let go now, not when a slot is reused.
    for (std::size_t i = 0; i < used_; ++i) nodes_[i].measure = nullptr;
    // The slots themselves are kept for the next tree, and earlier ids become invalid.
    used_ = 0;
}

void LayoutEngine::compute_layout(LayoutId root, Size available, float rem_size, Point origin) {
    rem_ = rem_size;
    Avail a;
    a.avail_w = available.width;
    a.avail_h = available.height;
    // The root has no parent, so its percentages refer to the available size.
    a.pct_w = available.width;
    a.pct_h = available.height;
    // A new pass number makes all remembered sizes stale at once; layout drops them when it first
    // reaches a node.
    ++pass_;
    layout(root, a);
    // Has to come before finish, since boxes skipped by layout do not have the final positions of
    // their children yet.
    settle(root);
    // No parent places the root, so its position is zeroed and origin alone decides where it goes.
    nodes_[root].position = {};
    finish(root, origin);
}

void LayoutEngine::finish(LayoutId id, Point origin) {
    Node& n = nodes_[id];
    n.absolute = origin + n.position;
    // A relatively positioned box keeps its place in the flow and is drawn
    // shifted by its insets (left over right, top over bottom; percentages,
    // which need the parent's size here, are not applied).
    if (n.style.position == Position::relative) {
        if (auto l = n.style.left.resolve(std::nullopt, rem_))
            n.absolute.x += *l;
        else if (auto r = n.style.right.resolve(std::nullopt, rem_))
            n.absolute.x -= *r;
        if (auto t = n.style.top.resolve(std::nullopt, rem_))
            n.absolute.y += *t;
        else if (auto b = n.style.bottom.resolve(std::nullopt, rem_))
            n.absolute.y -= *b;
    }
    // Children start from the shifted corner, so the whole subtree moves with its box: with origin
    // x 10, position x 5 and left 3, they are placed from x 18.
    for (auto c : n.children) finish(c, n.absolute);
}

Bounds LayoutEngine::layout_bounds(LayoutId id) const {
    // The corner is final only after compute_layout, because finish is what writes it.
    const Node& n = node_at(id);
    return {n.absolute, n.size};
}

Size LayoutEngine::content_size(LayoutId id) const { return node_at(id).content; }

namespace {

bool is_percent(const Length& l) { return l.unit == Length::Unit::percent; }

// Whether a box resolves any length of its own against the percentage base.
bool uses_percentages(const Style& s) {
    // Insets and flex basis are missing because the parent resolves them, and gaps because they
    // refer to the box's own content size. None of these reads the base given in the offer.
    for (const Length* l : {&s.width, &s.height, &s.min_width, &s.min_height, &s.max_width, &s.max_height, &s.margin_top,
                            &s.margin_right, &s.margin_bottom, &s.margin_left, &s.padding_top, &s.padding_right,
                            &s.padding_bottom, &s.padding_left})
        if (is_percent(*l)) return true;
    return false;
}

}  // namespace

// An offer with what cannot change the result left out, so that offers
// differing only there share one memory: a box without percentages ignores
// their base; a container ignores the room below (its height comes from its
// content or is fixed); a box whose width is fixed ignores the room beside it.
LayoutEngine::Avail LayoutEngine::offer_key(LayoutId id, const Avail& a) const {
    const Node& n = nodes_[id];
    Avail k = a;
    if (!uses_percentages(n.style)) k.pct_w.reset(), k.pct_h.reset();
    // A measured box is told the room on both axes, so both stay in its key.
    if (n.measure) return k;
    k.avail_h.reset();
    if (a.forced_w || !n.style.width.is_auto()) {
        // A box 120 wide gives the same result in a room of 200 or 300, so both offers get one
        // key. A percentage width is excepted unless forced, because without a base it counts as
        // auto and the room matters again.
        if (!is_percent(n.style.width) || a.forced_w) k.avail_w = 0, k.shrink_w = false;
    }
    return k;
}

Size LayoutEngine::layout(LayoutId id, const Avail& offer) {
    Node& n = nodes_[id];
    // First visit in this pass: what was remembered belongs to an earlier one.
    if (n.pass != pass_) {
        n.pass = pass_;
        n.memo.clear();
        n.laid.reset();
    }
    const Avail a = offer_key(id, offer);
    // Noted before any early return, so that settle sees the last offer even when its size came
    // from memory.
    n.wanted = offer;
    // The size is written back on a hit, because an offer tried in between may have left another
    // one in the node.
    for (const Memo& m : n.memo)
        if (m.offer == a) return n.size = m.size;
    // A size the offer fixes on both axes needs no look inside; what is
    // inside is laid out at the end if this offer is the last one.
    if (auto fixed = determined_size(id, offer)) {
        n.memo.push_back({a, *fixed});
        return n.size = *fixed;
    }
    // Reached when the size depends on content, or when the box is not displayed.
    Size size = layout_fresh(id, offer);
    nodes_[id].memo.push_back({a, size});
    return size;
}

// Gives the size that layout_fresh would reach when both axes are known from the offer or the
// style, and nothing otherwise. The order of limits must stay the same as in clamp_w and clamp_h,
// or a box would change size once settle lays it out.
std::optional<Size> LayoutEngine::determined_size(LayoutId id, const Avail& a) const {
    const Style& s = nodes_[id].style;
    if (s.display == Display::none) return std::nullopt;  // its children are emptied by a fresh pass
    auto res = [&](Length l, std::optional<float> base) { return l.resolve(base, rem_); };
    std::optional<float> w = a.forced_w ? a.forced_w : res(s.width, a.pct_w);
    std::optional<float> h = a.forced_h ? a.forced_h : res(s.height, a.pct_h);
    if (!w || !h) return std::nullopt;
    Box box = box_of(s, a.pct_w, rem_);
    float cw = *w, chh = *h;
    // The minimum is applied after the maximum and so wins: a maximum of 100 with a minimum of 150
    // gives 150.
    if (auto mx = res(s.max_width, a.pct_w)) cw = std::min(cw, *mx);
    if (auto mn = res(s.min_width, a.pct_w)) cw = std::max(cw, *mn);
    if (auto mx = res(s.max_height, a.pct_h)) chh = std::min(chh, *mx);
    if (auto mn = res(s.min_height, a.pct_h)) chh = std::max(chh, *mn);
    // A box is never smaller than its own padding and border.
    return Size{std::max(cw, box.ph()), std::max(chh, box.pv())};
}

void LayoutEngine::settle(LayoutId id) {
    Node& n = nodes_[id];
    // Nodes that this pass did not reach, and the insides of hidden boxes, have nothing to lay
    // out.
    if (n.pass != pass_ || n.style.display == Display::none) return;
    // The inside is done again if it never was in this pass, or if it was last done for an offer
    // with a different key. An example is a box tried at its natural height and then given its
    // stretched height from memory.
    if (n.wanted && (!n.laid || !(offer_key(id, *n.laid) == offer_key(id, *n.wanted)))) layout_fresh(id, *n.wanted);
    // Parents go first, because laying one out again may leave its children with new offers.
    for (auto c : nodes_[id].children) settle(c);
}

Size LayoutEngine::layout_fresh(LayoutId id, const Avail& a) {
    // Records which offer the inside now reflects; settle compares it with the last one wanted.
    nodes_[id].laid = a;
    const Style& s = nodes_[id].style;
    if (s.display == Display::none) {
        nodes_[id].size = {};
        nodes_[id].content = {};
        // Sizes and positions left from an earlier display of the children are wiped.
        for (auto c : nodes_[id].children) nodes_[c].size = {}, nodes_[c].position = {};
        return {};
    }
    Box box = box_of(s, a.pct_w, rem_);
    auto res = [&](Length l, std::optional<float> base) { return l.resolve(base, rem_); };
    auto clamp_w = [&](float w) {
        if (auto mx = res(s.max_width, a.pct_w)) w = std::min(w, *mx);
        if (auto mn = res(s.min_width, a.pct_w)) w = std::max(w, *mn);
        return std::max(w, box.ph());
    };
    auto clamp_h = [&](float h) {
        if (auto mx = res(s.max_height, a.pct_h)) h = std::min(h, *mx);
        if (auto mn = res(s.min_height, a.pct_h)) h = std::max(h, *mn);
        return std::max(h, box.pv());
    };
    // A forced size takes precedence over the style, but the limits below still apply to it.
    std::optional<float> w = a.forced_w ? a.forced_w : res(s.width, a.pct_w);
    std::optional<float> h = a.forced_h ? a.forced_h : res(s.height, a.pct_h);
    if (w) w = clamp_w(*w);
    if (h) h = clamp_h(*h);

    if (nodes_[id].measure) {
        // A measured box fills the offered width unless it is asked to shrink to its content.
        if (!w && !a.shrink_w) w = clamp_w(a.avail_w);
        // The measure deals in content sizes, so padding and border come off before the call and
        // go back on after it.
        std::optional<float> kw = w ? std::optional<float>(*w - box.ph()) : std::nullopt;
        std::optional<float> kh = h ? std::optional<float>(*h - box.pv()) : std::nullopt;
        // Without a height in the offer the room below is unlimited.
        Size room{std::max(0.0f, a.avail_w - box.ph()),
                  a.avail_h ? std::max(0.0f, *a.avail_h - box.pv()) : INFINITY};
        Size c = nodes_[id].measure(kw, kh, room);
        // The measured size is used only on an axis that was not known beforehand.
        if (!w) w = clamp_w(c.width + box.ph());
        if (!h) h = clamp_h(c.height + box.pv());
        nodes_[id].size = {*w, *h};
        nodes_[id].content = c;
        return nodes_[id].size;
    }

    // Stays unset while the height depends on content; children's percentage heights then count as
    // auto.
    std::optional<float> ch = h ? std::optional<float>(std::max(0.0f, *h - box.pv())) : std::nullopt;
    // Child positions are relative to the outer corner of this box, so they begin past its border
    // and padding.
    Point content_origin{box.padding.left + box.border.left, box.padding.top + box.border.top};
    // Shrinking to fit takes a trial run. With 20 of padding and a room of 300, content 150 wide
    // gives a box of 170, and content 500 wide is held to 300.
    if (!w && a.shrink_w) {
        Size measured = layout_children(id, std::max(0.0f, a.avail_w - box.ph()), ch, true, content_origin);
        w = clamp_w(std::min(measured.width + box.ph(), std::max(a.avail_w, box.ph())));
    }
    if (!w) w = clamp_w(a.avail_w);
    // This run, at the final width, leaves the positions that count and overwrites those of the
    // trial.
    Size used = layout_children(id, std::max(0.0f, *w - box.ph()), ch, false, content_origin);
    if (!h) h = clamp_h(used.height + box.pv());
    Node& n = nodes_[id];
    n.size = {*w, *h};

    // Absolute children, now that the padding box is known.
    for (auto c : n.children) {
        if (nodes_[c].style.display == Display::none || nodes_[c].style.position != Position::absolute) continue;
        // The position passed in is the static one that layout_children left; it serves on an axis
        // without insets.
        place_absolute(id, c, nodes_[c].position, n.size);
    }
    // The scrollable extent: the farthest child edge plus the end padding.
    Size extent{};
    for (auto c : nodes_[id].children) {
        const Node& k = nodes_[c];
        if (k.style.display == Display::none) continue;
        Box kb = box_of(k.style, *w - box.ph(), rem_);
        // Positions already include the padding and border at the start, so only those at the end
        // are added below. A child reaching to 140 with 10 of end padding makes the content 150
        // wide.
        extent.width = std::max(extent.width, k.position.x + k.size.width + kb.margin.right);
        extent.height = std::max(extent.height, k.position.y + k.size.height + kb.margin.bottom);
    }
    // Content that is smaller than the box reports the size of the box, which leaves nothing to
    // scroll.
    nodes_[id].content = {std::max(extent.width + box.padding.right + box.border.right, nodes_[id].size.width),
                          std::max(extent.height + box.padding.bottom + box.border.bottom, nodes_[id].size.height)};
    return nodes_[id].size;
}

void LayoutEngine::place_absolute(LayoutId parent, LayoutId child, Point static_pos, Size parent_size) {
    const Style& ps = nodes_[parent].style;
    Edges<float> pb = ps.border_widths();
    // Insets and percentages of an absolute child refer to the parent's padding box, which is its
    // size without the borders.
    float pw = parent_size.width - pb.left - pb.right;
    float ph = parent_size.height - pb.top - pb.bottom;
    const Style& s = nodes_[child].style;
    Box box = box_of(s, pw, rem_);
    auto l = s.left.resolve(pw, rem_), r = s.right.resolve(pw, rem_);
    auto t = s.top.resolve(ph, rem_), b = s.bottom.resolve(ph, rem_);
    Avail a;
    a.pct_w = pw;
    a.pct_h = ph;
    a.avail_w = pw - box.margin.left - box.margin.right - l.value_or(0) - r.value_or(0);
    a.avail_h = ph - box.margin.top - box.margin.bottom - t.value_or(0) - b.value_or(0);
    a.shrink_w = true;
    // Opposite insets stretch an auto size: in a padding box 200 wide, left 10 and right 30
    // without margins force a width of 160.
    if (l && r && s.width.is_auto()) a.forced_w = a.avail_w;
    if (t && b && s.height.is_auto()) a.forced_h = *a.avail_h;
    Size sz = layout(child, a);
    Point p = static_pos;
    // Left wins over right when both are given. With only right 30, a child 50 wide in a
    // borderless parent of 200 lands at x 120.
    if (l) p.x = pb.left + *l + box.margin.left;
    else if (r) p.x = parent_size.width - pb.right - *r - box.margin.right - sz.width;
    if (t) p.y = pb.top + *t + box.margin.top;
    else if (b) p.y = parent_size.height - pb.bottom - *b - box.margin.bottom - sz.height;
    nodes_[child].position = p;
}

// Places the children within a content box cw wide and returns the size they take up. With
// measuring set, the run only serves to find a natural width. Positions are counted from origin.
Size LayoutEngine::layout_children(LayoutId id, float cw, std::optional<float> ch, bool measuring, Point origin) {
    // Laying out adds no nodes, so references into nodes_ stay valid.
    const Style& s = nodes_[id].style;
    const std::vector<LayoutId>& children = nodes_[id].children;
    // Nested calls run while the lists of the outer ones are still in use, so each depth has its
    // own scratch. Holding it by pointer keeps the outer references valid when scratch_ grows.
    if (depth_ == scratch_.size()) scratch_.push_back(std::make_unique<Scratch>());
    Scratch& scratch = *scratch_[depth_];
    struct Depth {
        std::size_t& d;
        // Lowers the depth again on each way out, including an exception from a measure.
        ~Depth() { --d; }
    } depth{++depth_};
    std::vector<LayoutId>& items = scratch.items;
    items.clear();
    for (auto c : children) {
        const Style& cs = nodes_[c].style;
        if (cs.display == Display::none) {
            // Goes through layout so that the hidden child and its children get their sizes
            // zeroed.
            layout(c, Avail{});
            nodes_[c].position = {};
            continue;
        }
        if (cs.position == Position::absolute) {
            Box cb = box_of(cs, cw, rem_);
            // Static position: the content box start; block layout moves it to
            // where the child would have flowed.
            nodes_[c].position = {origin.x + cb.margin.left, origin.y + cb.margin.top};
            continue;
        }
        items.push_back(c);
    }

    auto child_avail = [&](const Edges<float>& margin) {
        Avail a;
        a.avail_w = cw - margin.left - margin.right;
        if (ch) a.avail_h = *ch - margin.top - margin.bottom;
        // While the box measures its content, a width in percent of it is
        // circular: it counts as auto then, and resolves on the final pass.
        if (!measuring) a.pct_w = cw;
        // Unset when this box's height is not known yet, so a child's percentage height counts as
        // auto.
        a.pct_h = ch;
        return a;
    };

    if (s.display == Display::block) {
        float y = 0, max_w = 0;
        for (auto c : children) {
            Box cb = box_of(nodes_[c].style, cw, rem_);
            if (nodes_[c].style.display == Display::none) continue;
            if (nodes_[c].style.position == Position::absolute) {
                // An absolute child is put where the flow has got to, but does not advance y.
                nodes_[c].position = {origin.x + cb.margin.left, origin.y + y + cb.margin.top};
                continue;
            }
            Avail a = child_avail(cb.margin);
            // While measuring, a child must report its natural width. If it filled the room
            // instead, the box would come out as wide as the offer.
            a.shrink_w = measuring;
            Size sz = layout(c, a);
            nodes_[c].position = {origin.x + cb.margin.left, origin.y + y + cb.margin.top};
            // Vertical margins of neighbours add up; they do not collapse.
            y += cb.margin.top + sz.height + cb.margin.bottom;
            max_w = std::max(max_w, cb.margin.left + sz.width + cb.margin.right);
        }
        return {max_w, y};
    }

    if (s.display == Display::grid) {
        int cols = std::max(1, s.grid_cols);
        float gx = s.gap_x.resolve(cw, rem_).value_or(0), gy = s.gap_y.resolve(ch, rem_).value_or(0);
        // Columns share what the gaps leave: a width of 320 with 3 columns and gaps of 10 gives
        // (320 - 20) / 3 = 100 each.
        float colw = std::max(0.0f, (cw - gx * (cols - 1)) / cols);
        float y = 0;
        for (std::size_t row = 0; row * cols < items.size(); ++row) {
            std::size_t first = row * cols, last = std::min(items.size(), first + cols);
            float row_h = 0;
            // A first sweep finds the row's height from its tallest item, margins included.
            for (std::size_t i = first; i < last; ++i) {
                LayoutId c = items[i];
                Box cb = box_of(nodes_[c].style, colw, rem_);
                Avail a = child_avail(cb.margin);
                a.avail_w = colw - cb.margin.left - cb.margin.right;
                // Percentages in a cell refer to its column, and unlike elsewhere they apply while
                // measuring too.
                a.pct_w = colw;
                if (nodes_[c].style.width.is_auto()) a.forced_w = a.avail_w;
                Size sz = layout(c, a);
                row_h = std::max(row_h, sz.height + cb.margin.top + cb.margin.bottom);
            }
            for (std::size_t i = first; i < last; ++i) {
                LayoutId c = items[i];
                Box cb = box_of(nodes_[c].style, colw, rem_);
                // The second sweep stretches items of auto height to the row, which could not be
                // done before the whole row was measured.
                if (nodes_[c].style.height.is_auto()) {
                    Avail a = child_avail(cb.margin);
                    a.avail_w = colw - cb.margin.left - cb.margin.right;
                    a.pct_w = colw;
                    a.forced_w = nodes_[c].style.width.is_auto() ? std::optional<float>(a.avail_w) : std::nullopt;
                    a.forced_h = row_h - cb.margin.top - cb.margin.bottom;
                    layout(c, a);
                }
                float x = static_cast<float>(i - first) * (colw + gx);
                nodes_[c].position = {origin.x + x + cb.margin.left, origin.y + y + cb.margin.top};
            }
            // The gap goes between rows, so none follows the last.
            y += row_h + (last < items.size() ? gy : 0);
        }
        // The full width is reported even while measuring, so a grid that shrinks to fit still
        // takes all the room offered.
        return {cw, y};
    }

    // Flex.
    const bool row = s.flex_direction == FlexDirection::row;
    std::optional<float> main_size = row ? std::optional<float>(cw) : ch;
    // A row that is being measured has no main size yet, which turns off wrapping, growing and
    // shrinking and leaves the items at their natural widths.
    if (measuring && row) main_size.reset();
    std::optional<float> cross_size = row ? ch : std::optional<float>(cw);
    float gap_main = (row ? s.gap_x : s.gap_y).resolve(row ? std::optional<float>(cw) : ch, rem_).value_or(0);
    float gap_cross = (row ? s.gap_y : s.gap_x).resolve(row ? ch : std::optional<float>(cw), rem_).value_or(0);

    using Item = FlexItem;
    std::vector<Item>& flex_items = scratch.flex_items;
    flex_items.clear();
    for (auto c : items) {
        const Style& cs = nodes_[c].style;
        const Box cb = box_of(cs, cw, rem_);
        Item it{c, cb.margin};
        it.mm = row ? it.margin.left + it.margin.right : it.margin.top + it.margin.bottom;
        it.cm = row ? it.margin.top + it.margin.bottom : it.margin.left + it.margin.right;
        // The starting size is the flex basis, else the width or height along the main axis, else
        // the size of the content.
        std::optional<float> basis = cs.flex_basis.resolve(main_size, rem_);
        if (!basis) basis = (row ? cs.width : cs.height).resolve(main_size, rem_);
        if (!basis) {
            Avail a = child_avail(it.margin);
            a.shrink_w = row || measuring;
            // An item that may not shrink keeps its whole content width, even
            // past the line (what a horizontally scrolled content relies on).
            if (row && cs.flex_shrink == 0) a.avail_w = std::numeric_limits<float>::infinity();
            if (!row) {
                Align al = cs.align_self.value_or(s.align_items);
                // A stretched column item is measured at its final width, since the height of
                // wrapped text depends on it.
                if (al == Align::stretch && cs.width.is_auto() && !measuring) a.forced_w = cw - it.cm;
            }
            Size sz = layout(c, a);
            basis = row ? sz.width : sz.height;
        }
        // The item's own min and max bound its main size.
        auto mn = (row ? cs.min_width : cs.min_height).resolve(main_size, rem_);
        auto mx = (row ? cs.max_width : cs.max_height).resolve(main_size, rem_);
        float v = *basis;
        // Limiting the size here lets line breaking work with sizes the items can really have.
        if (mx) v = std::min(v, *mx);
        if (mn) v = std::max(v, *mn);
        it.main = v;
        flex_items.push_back(it);
    }

    // Break into lines.
    auto& lines = scratch.lines;
    lines.clear();
    {
        std::size_t start = 0;
        float used = 0;
        for (std::size_t i = 0; i < flex_items.size(); ++i) {
            float add = flex_items[i].main + flex_items[i].mm + (i > start ? gap_main : 0);
            // With 100 of room, a gap of 10 and items of 40, two items use 90 and the third would
            // make 140, so it starts a new line. The first item of a line is never moved, even if
            // too large, and the small tolerance absorbs rounding.
            if (s.flex_wrap && main_size && i > start && used + add > *main_size + 0.001f) {
                lines.push_back({start, i});
                start = i;
                used = flex_items[i].main + flex_items[i].mm;
            } else {
                used += add;
            }
        }
        // An empty box still gets one empty line, so the code below runs for it too and can give
        // it a known cross size.
        if (start < flex_items.size() || lines.empty()) lines.push_back({start, flex_items.size()});
    }

    float cross_pos = 0, max_main = 0;
    for (std::size_t li = 0; li < lines.size(); ++li) {
        auto [first, last] = lines[li];
        std::size_t count = last - first;
        float used = 0;
        for (std::size_t i = first; i < last; ++i) used += flex_items[i].main + flex_items[i].mm;
        // The count is unsigned, so an empty line must not reach count - 1.
        used += gap_main * (count > 0 ? count - 1 : 0);
        if (main_size && count > 0) {
            // Resolve flexible lengths: distribute the free space among the
            // items not yet frozen; an item that its min or max clamps is
            // frozen at that size and the rest is shared again.
            std::vector<float>& base = scratch.base;
            std::vector<float>& target = scratch.target;
            std::vector<char>& frozen = scratch.frozen;
            base.assign(count, 0);
            target.assign(count, 0);
            frozen.assign(count, 0);
            for (std::size_t k = 0; k < count; ++k) base[k] = target[k] = flex_items[first + k].main;
            // Growing or shrinking is decided once per line and kept for the later rounds.
            bool growing = *main_size - used > 0;
            // A round that leads to another has frozen at least one item, so count + 1 rounds are
            // enough.
            for (std::size_t round = 0; round <= count; ++round) {
                float free = *main_size - gap_main * static_cast<float>(count - 1);
                float total = 0;
                for (std::size_t k = 0; k < count; ++k) {
                    const Item& it = flex_items[first + k];
                    const Style& cs = nodes_[it.id].style;
                    free -= it.mm + (frozen[k] ? target[k] : base[k]);
                    // Shrinking is weighted by size: items of 300 and 100 that are 80 too wide in
                    // total give up 60 and 20 at equal shrink factors.
                    if (!frozen[k]) total += growing ? cs.flex_grow : cs.flex_shrink * base[k];
                }
                // Nothing flexible is left or nothing remains to share; this also keeps the
                // division below away from zero.
                if (total <= 0 || free == 0) break;
                bool clamped = false;
                for (std::size_t k = 0; k < count; ++k) {
                    if (frozen[k]) continue;
                    const Style& cs = nodes_[flex_items[first + k].id].style;
                    float share = growing ? cs.flex_grow : cs.flex_shrink * base[k];
                    float v = std::max(0.0f, base[k] + free * share / total);
                    auto mn = (row ? cs.min_width : cs.min_height).resolve(main_size, rem_);
                    auto mx = (row ? cs.max_width : cs.max_height).resolve(main_size, rem_);
                    float c = v;
                    if (mx) c = std::min(c, *mx);
                    if (mn) c = std::max(c, *mn);
                    target[k] = c;
                    // Two empty items that grow equally in 300 get 150 each. If the first may not
                    // pass 100 it is frozen there, and the next round gives the second the
                    // remaining 200.
                    if (c != v) {
                        frozen[k] = 1;
                        clamped = true;
                    }
                }
                if (!clamped) break;
            }
            for (std::size_t k = 0; k < count; ++k) flex_items[first + k].main = target[k];
        }
        // Lay out at the final main size to learn each cross size.
        auto lay = [&](Item& it, std::optional<float> forced_cross) {
            Avail a = child_avail(it.margin);
            if (row) {
                a.forced_w = it.main;
                a.avail_w = it.main;
                // Without a forced cross size the item takes its own natural one.
                a.forced_h = forced_cross;
            } else {
                a.forced_h = it.main;
                a.avail_h = it.main;
                a.forced_w = forced_cross;
                // A column item that is not stretched is only as wide as its content.
                a.shrink_w = true;
            }
            Size sz = layout(it.id, a);
            it.cross = row ? sz.height : sz.width;
        };
        auto stretched = [&](const Item& it) {
            const Style& cs = nodes_[it.id].style;
            // Stretching applies only to an auto cross size; a set width or height is respected.
            return cs.align_self.value_or(s.align_items) == Align::stretch && (row ? cs.height : cs.width).is_auto();
        };
        // A single line of a known cross size is that size: its stretched
        // items are laid out at it at once, since measuring their content
        // first would only learn a size the stretch then throws away.
        const bool cross_known = lines.size() == 1 && cross_size && !measuring;
        float line_cross = 0;
        for (std::size_t i = first; i < last; ++i) {
            Item& it = flex_items[i];
            if (cross_known && stretched(it)) lay(it, std::max(0.0f, *cross_size - it.cm));
            else lay(it, std::nullopt);
            line_cross = std::max(line_cross, it.cross + it.cm);
        }
        // The line keeps the size of the box even if an item is larger, and alignment is reckoned
        // against it.
        if (cross_known) line_cross = *cross_size;
        for (std::size_t i = first; i < last; ++i) {
            Item& it = flex_items[i];
            // Now that the largest item has set the line, the stretched ones are laid out again:
            // of items 20 and 50 high, the first becomes 50.
            if (stretched(it) && !cross_known) lay(it, std::max(0.0f, line_cross - it.cm));
        }
        // Main-axis placement.
        float final_used = gap_main * (count > 0 ? count - 1 : 0);
        for (std::size_t i = first; i < last; ++i) final_used += flex_items[i].main + flex_items[i].mm;
        // With an unknown main size nothing is free, and justification has no effect.
        float free = main_size ? *main_size - final_used : 0;
        float pos = 0, between = gap_main;
        // Spacing never goes negative, while end and center use the raw value, so overflowing
        // items stick out before the start or on both sides.
        float spread = std::max(0.0f, free);
        switch (s.justify_content) {
            case Justify::start: break;
            case Justify::end: pos = free; break;
            case Justify::center: pos = free / 2; break;
            case Justify::space_between:
                if (count > 1) between += spread / static_cast<float>(count - 1);
                break;
            case Justify::space_around:
                // With 60 free and 3 items, this adds 20 between items and 10 at each end. Evenly
                // spaced they would get 15 everywhere, and with space only between them 30.
                if (count > 0) {
                    between += spread / static_cast<float>(count);
                    pos = spread / static_cast<float>(count) / 2;
                }
                break;
            case Justify::space_evenly:
                between += spread / static_cast<float>(count + 1);
                pos = spread / static_cast<float>(count + 1);
                break;
        }
        for (std::size_t i = first; i < last; ++i) {
            Item& it = flex_items[i];
            const Style& cs = nodes_[it.id].style;
            Align al = cs.align_self.value_or(s.align_items);
            float room = line_cross - it.cross - it.cm;
            // Stretched and start-aligned items sit at the line's start. The offset can be
            // negative when an item is larger than its line.
            float cross_off = al == Align::end ? room : al == Align::center ? room / 2 : 0;
            float m_start = row ? it.margin.left : it.margin.top;
            float c_start = row ? it.margin.top : it.margin.left;
            float mpos = pos + m_start, cpos = cross_pos + cross_off + c_start;
            // Up to here the code speaks of main and cross axes; this turns them back into x and
            // y.
            nodes_[it.id].position = row ? Point{origin.x + mpos, origin.y + cpos} : Point{origin.x + cpos, origin.y + mpos};
            pos += it.main + it.mm + between;
        }
        // The longest line decides the main size, and it is also what a trial run reports as the
        // natural width of a row.
        max_main = std::max(max_main, final_used);
        cross_pos += line_cross + (li + 1 < lines.size() ? gap_cross : 0);
    }
    return row ? Size{max_main, cross_pos} : Size{cross_pos, max_main};
}

}  // namespace platform
