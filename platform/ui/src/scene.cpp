/*
 * Builds vector paths and records a scene as a flat list of primitives, each stored with the mask
 * and opacity in force when it was inserted. Pushes and pops affect only later inserts, so they
 * must bracket the primitives they are meant for. A revision mark plus a short list of edits tells
 * how the list has changed: inserting or clearing starts a new revision, while replacing a range
 * normally adds one edit to the current revision.
 */
#include "platform/scene.hpp"

#include <algorithm>
#include <atomic>
#include <iterator>

namespace platform {

PathBuilder& PathBuilder::move_to(Point p) {
    commands_.push_back({PathCommand::Kind::move_to, p, {}, {}});
    return *this;
}
PathBuilder& PathBuilder::line_to(Point p) {
    commands_.push_back({PathCommand::Kind::line_to, p, {}, {}});
    return *this;
}
PathBuilder& PathBuilder::curve_to(Point c1, Point c2, Point to) {
    commands_.push_back({PathCommand::Kind::curve_to, to, c1, c2});
    return *this;
}
PathBuilder& PathBuilder::close() {
    commands_.push_back({PathCommand::Kind::close, {}, {}, {}});
    return *this;
}

namespace {

// Revisions and edit ids from one count, so that no two scenes share one.
std::uint64_t next_scene_mark() {
    static std::atomic<std::uint64_t> last{0};
    // Relaxed ordering is enough, as only the uniqueness of the number matters and no other data
    // is published through the counter.
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Edits kept before a scene starts a new revision; painters then compare the
// whole scene once.
constexpr std::size_t max_edits = 64;

}  // namespace

void Scene::start_revision() {
    revision_ = next_scene_mark();
    edits_.clear();
}

void Scene::clear() {
    items_.clear();
    masks_.clear();
    opacities_.clear();
    start_revision();
}

void Scene::insert(Primitive p) {
    items_.push_back({std::move(p), current_mask(), current_opacity()});
    start_revision();
}

void Scene::replace(std::size_t first, std::size_t count, std::vector<Primitive> primitives, std::optional<Bounds> mask,
                    float opacity) {
    // Out-of-range requests are clamped: with 5 items, first 3 and count 4, count becomes 2. Three
    // primitives would then overwrite items 3 and 4 and insert one at 5.
    first = std::min(first, items_.size());
    count = std::min(count, items_.size() - first);
    const auto at = items_.begin() + static_cast<std::ptrdiff_t>(first);
    // An identical replacement leaves both the revision and the edits alone, so it does not
    // register as a change.
    if (count == primitives.size() &&
        std::equal(primitives.begin(), primitives.end(), at, [&](const Primitive& p, const SceneItem& it) {
            return it.primitive == p && it.mask == mask && it.opacity == opacity;
        }))
        return;
    // With 64 edits already kept, this replacement is not recorded as an edit; the new revision
    // covers it.
    if (edits_.size() >= max_edits) start_revision();
    else edits_.push_back({first, count, primitives.size(), next_scene_mark()});
    const std::size_t shared = std::min(count, primitives.size());
    for (std::size_t i = 0; i < shared; ++i) at[static_cast<std::ptrdiff_t>(i)] = {std::move(primitives[i]), mask, opacity};
    if (count > shared) {
        items_.erase(at + static_cast<std::ptrdiff_t>(shared), at + static_cast<std::ptrdiff_t>(count));
        return;
    }
    std::vector<SceneItem> more;
    more.reserve(primitives.size() - shared);
    for (std::size_t i = shared; i < primitives.size(); ++i) more.push_back({std::move(primitives[i]), mask, opacity});
    // The overwrites above happen in place, so `at` is still valid here.
    items_.insert(at + static_cast<std::ptrdiff_t>(shared), std::make_move_iterator(more.begin()),
                  std::make_move_iterator(more.end()));
}

void Scene::push_mask(Bounds mask) {
    std::optional<Bounds> m = mask;
    if (auto cur = current_mask()) {
        // Each stack entry is already cut by the masks around it, so a pop restores the outer mask
        // without recomputing. Disjoint masks still push an entry, which keeps pushes and pops
        // paired.
        m = cur->intersect(mask);
        if (!m) m = Bounds{mask.origin, {0, 0}};  // nothing shows
    }
    masks_.push_back(m);
}

void Scene::pop_mask() {
    if (!masks_.empty()) masks_.pop_back();
}

void Scene::push_opacity(float opacity) {
    float cur = opacities_.empty() ? 1.0f : opacities_.back();
    // Stored as a running product: 0.5 pushed inside 0.5 gives 0.25.
    opacities_.push_back(cur * opacity);
}

void Scene::pop_opacity() {
    if (!opacities_.empty()) opacities_.pop_back();
}

void Scene::push_layer(Bounds bounds) { insert(LayerMark{true, bounds}); }
void Scene::pop_layer() { insert(LayerMark{false, {}}); }

std::string Scene::text() const {
    std::string out;
    for (auto& it : items_)
        if (auto* g = std::get_if<GlyphRun>(&it.primitive)) {
            if (!out.empty()) out += '\n';
            out += g->text;
        }
    return out;
}

}  // namespace platform
