/*
 * Works out which parts of a surface must be repainted when a scene changes. Each scene item that
 * paints something is summarised as its index, a hash of its content and the pixels it may touch.
 * Two summaries can be compared by damaged_rects, or one brought up to date from a list of edits
 * by apply_scene_edits; both hand the old and new reaches of what changed to the same merging
 * step. Reaches are estimated generously, because one that is too small would leave stale pixels
 * on screen.
 */
#include "platform/frame_damage.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace platform {

PixelRect PixelRect::united(const PixelRect& o) const {
    // An empty rectangle must not count, or its origin would stretch the union.
    if (empty()) return o;
    if (o.empty()) return *this;
    int l = std::min(x, o.x), t = std::min(y, o.y);
    return {l, t, std::max(right(), o.right()) - l, std::max(bottom(), o.bottom()) - t};
}

PixelRect PixelRect::intersected(const PixelRect& o) const {
    int l = std::max(x, o.x), t = std::max(y, o.y);
    int r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
    // Rectangles that only touch share no pixels and give the empty one.
    if (r <= l || b <= t) return {};
    return {l, t, r - l, b - t};
}

namespace {

// FNV-1a over the fields fed to it, one at a time (never over padded structs).
class Hasher {
public:
    void bytes(const void* p, std::size_t n) {
        auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) h_ = (h_ ^ b[i]) * 0x100000001b3ull;
    }
    void u64(std::uint64_t v) {
        // Whole words at a time: glyph lists make up most of what is hashed.
        h_ = (h_ ^ v) * 0x100000001b3ull;
        // Multiplication carries changes only towards higher bits, so the high half is folded back
        // down to let them affect the low bits too.
        h_ ^= h_ >> 29;
    }
    // Compares bits, not values: 0.0 and -0.0 hash differently, which at worst repaints something
    // unchanged.
    void f(float v) { u64(std::bit_cast<std::uint32_t>(v)); }
    void str(std::string_view s) {
        // The length goes first, so that "ab" then "c" does not feed the same bytes as "a" then
        // "bc".
        u64(s.size());
        bytes(s.data(), s.size());
    }
    void point(Point p) { f(p.x), f(p.y); }
    void bounds(Bounds b) { point(b.origin), f(b.size.width), f(b.size.height); }
    void color(Hsla c) { f(c.h), f(c.s), f(c.l), f(c.a); }
    void corners(const Corners<float>& c) { f(c.top_left), f(c.top_right), f(c.bottom_right), f(c.bottom_left); }
    void background(const Background& b) {
        if (auto g = b.gradient()) {
            // The leading 2 or 1 keeps a gradient apart from a solid colour.
            u64(2), f(g->angle), color(g->from.color), f(g->from.percentage), color(g->to.color), f(g->to.percentage);
        } else {
            u64(1), color(b.solid().value_or(Hsla{}));
        }
    }
    std::uint64_t value() const { return h_; }

private:
    std::uint64_t h_ = 0xcbf29ce484222325ull;
};

void hash_primitive(Hasher& h, const Primitive& p) {
    // The kind goes in first, so that two kinds with equal fields get different keys. A field of a
    // primitive that affects how it looks must be fed in below, or a change to it goes unnoticed.
    h.u64(p.index());
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Quad>) {
                h.bounds(v.bounds), h.background(v.background), h.color(v.border_color), h.corners(v.corner_radii);
                h.f(v.border_widths.top), h.f(v.border_widths.right), h.f(v.border_widths.bottom), h.f(v.border_widths.left);
            } else if constexpr (std::is_same_v<T, Shadow>) {
                h.bounds(v.bounds), h.corners(v.corner_radii), h.color(v.color), h.point(v.offset);
                h.f(v.blur_radius), h.f(v.spread_radius);
            } else if constexpr (std::is_same_v<T, PathPrimitive>) {
                h.u64(v.commands.size());
                for (auto& c : v.commands) h.u64(static_cast<std::uint64_t>(c.kind)), h.point(c.to), h.point(c.control1), h.point(c.control2);
                // Whether an optional part is present is hashed before its content, so that a fill
                // alone and a stroke alone cannot read alike.
                h.u64(v.fill.has_value());
                if (v.fill) h.background(*v.fill);
                h.u64(v.stroke.has_value());
                if (v.stroke) h.color(*v.stroke);
                h.f(v.stroke_width);
            } else if constexpr (std::is_same_v<T, GlyphRun>) {
                h.point(v.origin), h.str(v.text), h.f(v.font_size), h.color(v.color);
                h.u64(v.glyphs.size());
                for (auto& g : v.glyphs) {
                    h.u64(g.index), h.f(g.x), h.f(g.advance);
                    // The lowest bit carries the emoji flag: font 3 gives 6 without it and 7 with
                    // it.
                    h.u64((static_cast<std::uint64_t>(g.font) << 1) | g.is_emoji);
                }
                h.u64(v.raster_glyphs.size());
                for (auto& g : v.raster_glyphs) {
                    h.u64((static_cast<std::uint64_t>(g.face) << 32) | g.glyph);
                    h.u64((static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(g.x)) << 32) |
                          std::bit_cast<std::uint32_t>(g.y));
                    h.u64(g.index);
                }
            } else if constexpr (std::is_same_v<T, UnderlinePrimitive>) {
                h.point(v.origin), h.f(v.width), h.f(v.thickness), h.color(v.color);
                h.u64((v.wavy ? 2u : 0u) | (v.strikethrough ? 1u : 0u));
            } else if constexpr (std::is_same_v<T, SvgPrimitive>) {
                h.bounds(v.bounds), h.str(v.path), h.str(v.data), h.u64(v.tint.has_value());
                if (v.tint) h.color(*v.tint);
                h.f(v.rotation_degrees);
            } else if constexpr (std::is_same_v<T, ImagePrimitive>) {
                h.bounds(v.bounds), h.str(v.source), h.corners(v.corner_radii), h.u64(v.grayscale);
            } else {
                h.u64(v.push), h.bounds(v.bounds);
            }
        },
        p);
}

struct Box {
    float l, t, r, b;
    Box grown(float by) const { return {l - by, t - by, r + by, b + by}; }
};

Box box_of(Bounds b) { return {b.left(), b.top(), b.right(), b.bottom()}; }

// What a primitive may paint, in logical pixels; none when it paints nothing.
std::optional<Box> reach_of(const Primitive& p) {
    return std::visit(
        [](const auto& v) -> std::optional<Box> {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Quad> || std::is_same_v<T, ImagePrimitive>) {
                if (v.bounds.size.width <= 0 || v.bounds.size.height <= 0) return std::nullopt;
                return box_of(v.bounds);
            } else if constexpr (std::is_same_v<T, Shadow>) {
                // The largest stacked box is grown by spread + blur / 2.
                float by = std::abs(v.spread_radius) + std::abs(v.blur_radius) + 1;
                return box_of(v.bounds.offset(v.offset)).grown(by);
            } else if constexpr (std::is_same_v<T, PathPrimitive>) {
                if (v.commands.empty()) return std::nullopt;
                // Starts inside out, so that the first point sets all four sides. If there is
                // none, left stays greater than right, and the path paints nothing.
                Box b{1e30f, 1e30f, -1e30f, -1e30f};
                auto see = [&](Point q) {
                    b.l = std::min(b.l, q.x), b.t = std::min(b.t, q.y), b.r = std::max(b.r, q.x), b.b = std::max(b.b, q.y);
                };
                for (auto& c : v.commands) {
                    if (c.kind == PathCommand::Kind::close) continue;
                    see(c.to);
                    // A Bézier curve stays within the hull of its end and control points, so
                    // including them is enough without solving for the extremes.
                    if (c.kind == PathCommand::Kind::curve_to) see(c.control1), see(c.control2);
                }
                if (b.l > b.r) return std::nullopt;
                // A mitred join reaches up to half the miter limit (10) line widths out.
                return b.grown(v.stroke ? std::abs(v.stroke_width) * 5 + 1 : 1);
            } else if constexpr (std::is_same_v<T, GlyphRun>) {
                if (v.glyphs.empty() || v.text.empty()) return std::nullopt;
                float l = 1e30f, r = -1e30f;
                for (auto& g : v.glyphs) l = std::min(l, g.x), r = std::max(r, g.x + g.advance);
                std::size_t stack = 1, run = 0;
                for (std::size_t i = 0; i < v.raster_glyphs.size(); ++i) {
                    auto& g = v.raster_glyphs[i];
                    l = std::min(l, g.x), r = std::max(r, g.x);
                    // Counts neighbouring raster glyphs with the same index, as when marks pile up
                    // on one character. Three in a row make a stack of 3, which adds 1.2 em above
                    // and below.
                    run = i > 0 && v.raster_glyphs[i - 1].index == g.index ? run + 1 : 1;
                    stack = std::max(stack, run);
                }
                float em = std::max(1.0f, std::abs(v.font_size));
                float marks = 0.6f * em * static_cast<float>(stack - 1);
                // Glyphs can reach outside their advance, so there is an em to spare at each side.
                // With size 10 and no stack, the box runs from 20 above the origin to 10 below it.
                return Box{v.origin.x + l - em, v.origin.y - 2 * em - marks, v.origin.x + r + em,
                           v.origin.y + em + marks};
            } else if constexpr (std::is_same_v<T, UnderlinePrimitive>) {
                if (v.width <= 0) return std::nullopt;
                float t = std::max(std::abs(v.thickness), 0.5f);
                // A wavy line of thickness 2 has amplitude 3, so its box spans from 6 above the
                // origin to 8 below.
                float amp = v.wavy ? std::max(1.0f, t * 1.5f) : 0.0f;
                return Box{v.origin.x - 1, v.origin.y - amp - t - 1, v.origin.x + v.width + 1, v.origin.y + amp + 2 * t + 1};
            } else if constexpr (std::is_same_v<T, SvgPrimitive>) {
                if (v.bounds.size.width <= 0 || v.bounds.size.height <= 0) return std::nullopt;
                // Any rotation stays inside the circle through the corners.
                Point c = v.bounds.center();
                // A picture of 30 by 40 has a diagonal of 50, so the box reaches 25 from the
                // centre each way.
                float half = std::hypot(v.bounds.size.width, v.bounds.size.height) / 2;
                return Box{c.x - half, c.y - half, c.x + half, c.y + half};
            } else {
                return std::nullopt;
            }
        },
        p);
}

PixelRect to_pixels(Box b, float scale, int width, int height) {
    // One device pixel more on each side for antialiased edges.
    auto lo = [&](float v) { return static_cast<long long>(std::floor(std::clamp(v * scale, -1e9f, 1e9f))) - 1; };
    auto hi = [&](float v) { return static_cast<long long>(std::ceil(std::clamp(v * scale, -1e9f, 1e9f))) + 1; };
    long long l = std::max(0LL, lo(b.l)), t = std::max(0LL, lo(b.t));
    long long r = std::min<long long>(width, hi(b.r)), bt = std::min<long long>(height, hi(b.b));
    // What lies wholly off the surface ends up empty, and summarise_item then drops it.
    if (r <= l || bt <= t) return {};
    return {static_cast<int>(l), static_cast<int>(t), static_cast<int>(r - l), static_cast<int>(bt - t)};
}


// Item `i` of a scene as painted, or none when it paints nothing.
std::optional<PaintedItem> summarise_item(const SceneItem& item, std::size_t i, int width, int height, float scale) {
    if (item.opacity <= 0 || std::holds_alternative<LayerMark>(item.primitive)) return std::nullopt;
    auto reach = reach_of(item.primitive);
    if (!reach) return std::nullopt;
    if (item.mask) {
        Box m = box_of(*item.mask);
        reach = Box{std::max(reach->l, m.l), std::max(reach->t, m.t), std::min(reach->r, m.r), std::min(reach->b, m.b)};
        if (reach->r <= reach->l || reach->b <= reach->t) return std::nullopt;
    }
    PixelRect px = to_pixels(*reach, scale, width, height);
    if (px.empty()) return std::nullopt;
    Hasher h;
    hash_primitive(h, item.primitive);
    // Mask and opacity belong to the key, since a change in either alters the pixels. The index
    // does not, so that an item which only shifts along the list still matches its old self.
    h.u64(item.mask.has_value());
    if (item.mask) h.bounds(*item.mask);
    h.f(item.opacity);
    return PaintedItem{i, h.value(), px};
}

// The damaged reaches as the rectangles to repaint.
std::vector<PixelRect> damage_to_repaint(std::vector<PixelRect> damage, int width, int height, std::size_t max_rects) {
    if (damage.empty()) return {};
    PixelRect surface{0, 0, width, height};
    // Damage is clipped first, so that the areas compared below count only pixels of the surface.
    for (auto& r : damage) r = r.intersected(surface);
    auto merged = merge_rects(std::move(damage), max_rects);
    long long covered = 0;
    PixelRect all;
    for (auto& r : merged) covered += r.area(), all = all.united(r);
    // Past most of the surface, one rectangle paints faster than several; it
    // still leaves out what lies around them all (a scroll keeps the menu bar).
    if (covered * 10 >= surface.area() * 7) return {all};
    return merged;
}

}  // namespace

std::vector<PaintedItem> summarise_scene(const Scene& scene, int width, int height, float scale) {
    std::vector<PaintedItem> out;
    // Items that paint nothing are left out, so indices rise but may have gaps. The binary
    // searches in apply_scene_edits depend on that rising order.
    out.reserve(scene.items().size());
    const auto& items = scene.items();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (auto p = summarise_item(items[i], i, width, height, scale)) out.push_back(*p);
    return out;
}

// Updates the summary in place. The scene must already hold the result of all the edits, while
// each edit's indices count from the list as the edits before it left it. Entries that no edit
// touches keep their key and reach, so size and scale must be those they were made with.
std::vector<PixelRect> apply_scene_edits(std::vector<PaintedItem>& summary, const Scene& scene,
                                         std::span<const SceneEdit> edits, int width, int height, float scale,
                                         std::size_t max_rects) {
    std::vector<PixelRect> damage;
    // The items an edit puts in stand as empty entries until all edits are
    // applied: a later edit may move or replace them.
    const auto by_item = [](const PaintedItem& p, std::size_t i) { return p.item < i; };
    for (const SceneEdit& e : edits) {
        auto lo = std::lower_bound(summary.begin(), summary.end(), e.first, by_item);
        auto hi = std::lower_bound(lo, summary.end(), e.first + e.removed, by_item);
        // A placeholder from an earlier edit has an empty reach and adds no damage, as it was
        // never on screen.
        for (auto it = lo; it != hi; ++it)
            if (!it->reach.empty()) damage.push_back(it->reach);
        // Moves later entries to their new index: with 2 removed and 1 inserted at 3, item 5
        // becomes item 4. Subtracting first cannot go below zero, since these items lie past the
        // removed range.
        for (auto it = hi; it != summary.end(); ++it) it->item = it->item - e.removed + e.inserted;
        std::vector<PaintedItem> put(e.inserted);
        for (std::size_t k = 0; k < e.inserted; ++k) put[k].item = e.first + k;
        auto at = summary.erase(lo, hi);
        summary.insert(at, put.begin(), put.end());
    }
    const auto& items = scene.items();
    std::erase_if(summary, [&](PaintedItem& p) {
        // Only placeholders are empty, because summarise_item never returns an empty reach. They
        // are filled in from the finished scene or, if the item paints nothing, erased.
        if (!p.reach.empty()) return false;
        auto fresh = p.item < items.size() ? summarise_item(items[p.item], p.item, width, height, scale) : std::nullopt;
        if (!fresh) return true;
        p = *fresh;
        damage.push_back(p.reach);
        return false;
    });
    return damage_to_repaint(std::move(damage), width, height, max_rects);
}

std::vector<PixelRect> merge_rects(std::vector<PixelRect> rects, std::size_t max_rects) {
    // At least one rectangle must be allowed, since the last loop could not join its way down to
    // zero.
    max_rects = std::max<std::size_t>(1, max_rects);
    // Joined when the union covers at most a quarter more than the two do:
    // neighbouring lines of text become one band, far-apart ones do not.
    auto worth_joining = [](const PixelRect& a, const PixelRect& b) {
        // Two strips of 100 by 10 with a gap of 2 have a union of 2200 against 2000 and are
        // joined; with a gap of 10 it is 3000, and they stay apart.
        return a.united(b).area() * 4 <= (a.area() + b.area()) * 5;
    };
    std::vector<PixelRect> out;
    constexpr std::size_t working_set = 16;
    // Needs at least two rectangles in the list, which both callers ensure by their size tests.
    auto join_cheapest = [&] {
        std::size_t bi = 0, bj = 1;
        long long best = -1;
        for (std::size_t i = 0; i < out.size(); ++i)
            for (std::size_t j = i + 1; j < out.size(); ++j) {
                long long cost = out[i].united(out[j]).area() - out[i].area() - out[j].area();
                if (best < 0 || cost < best) best = cost, bi = i, bj = j;
            }
        out[bi] = out[bi].united(out[bj]);
        // The second index is always the larger, so erasing it does not move the joined rectangle.
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(bj));
    };
    for (const auto& r : rects) {
        if (r.empty()) continue;
        PixelRect cur = r;
        // A join may make the rectangle worth joining with others in turn.
        for (bool joined = true; joined;) {
            joined = false;
            for (std::size_t i = 0; i < out.size(); ++i) {
                if (out[i].intersects(cur) || worth_joining(out[i], cur)) {
                    cur = cur.united(out[i]);
                    out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
                    joined = true;
                    // The erase shifts the list and cur has grown, so the search starts again from
                    // the front.
                    break;
                }
            }
        }
        out.push_back(cur);
        // Holding the list to 16 bounds the pair search for each rectangle, however many come in.
        // The limit asked for is applied only at the end.
        if (out.size() > working_set) join_cheapest();
    }
    while (out.size() > max_rects) join_cheapest();
    return out;
}

// Order matters because later items paint over earlier ones: an item that changed its place among
// the others is repainted even if its content is the same. Both summaries must be made with the
// same size and scale, as the keys cover neither.
std::vector<PixelRect> damaged_rects(const std::vector<PaintedItem>& before, const std::vector<PaintedItem>& after,
                                     int width, int height, std::size_t max_rects) {
    // Pair every new primitive with the earliest unpaired old one of the same
    // content, then keep the longest run of pairs in the same order in both.
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> old_at;
    old_at.reserve(before.size());
    for (std::size_t j = before.size(); j-- > 0;) old_at[before[j].key].push_back(j);  // back() is the earliest
    std::vector<long long> partner(after.size(), -1);
    for (std::size_t i = 0; i < after.size(); ++i) {
        auto it = old_at.find(after[i].key);
        if (it == old_at.end() || it->second.empty()) continue;
        // Each old item is handed out once, so duplicates pair up one to one and any surplus
        // counts as damage.
        partner[i] = static_cast<long long>(it->second.back());
        it->second.pop_back();
    }
    // Longest strictly increasing subsequence of the partners (patience sort).
    std::vector<std::size_t> tails;  // indices into `after`
    std::vector<long long> previous(after.size(), -1);
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (partner[i] < 0) continue;
        // Entry k of tails ends a run of k + 1 pairs with the smallest partner found so far.
        // Partners 2, 0, 1 leave the run 0, 1, and the item paired with 2 is repainted.
        auto pos = std::lower_bound(tails.begin(), tails.end(), partner[i],
                                    [&](std::size_t t, long long v) { return partner[t] < v; });
        // Links each item to the one before it in its run, since tails itself may mix items of
        // different runs.
        if (pos != tails.begin()) previous[i] = static_cast<long long>(*(pos - 1));
        if (pos == tails.end()) tails.push_back(i);
        else *pos = i;
    }
    std::vector<bool> kept_new(after.size(), false), kept_old(before.size(), false);
    // Walks the longest run backwards from its last item; -1 marks the start.
    for (long long i = tails.empty() ? -1 : static_cast<long long>(tails.back()); i >= 0; i = previous[static_cast<std::size_t>(i)]) {
        kept_new[static_cast<std::size_t>(i)] = true;
        kept_old[static_cast<std::size_t>(partner[static_cast<std::size_t>(i)])] = true;
    }
    std::vector<PixelRect> damage;
    // A changed item adds its new reach here and its old one below: the first to draw it, the
    // second to uncover what it hid.
    for (std::size_t i = 0; i < after.size(); ++i)
        if (!kept_new[i]) damage.push_back(after[i].reach);
    for (std::size_t j = 0; j < before.size(); ++j)
        if (!kept_old[j]) damage.push_back(before[j].reach);
    return damage_to_repaint(std::move(damage), width, height, max_rects);
}

}  // namespace platform
