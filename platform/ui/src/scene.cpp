#include "platform/scene.hpp"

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

void Scene::clear() {
    items_.clear();
    masks_.clear();
    opacities_.clear();
}

void Scene::insert(Primitive p) {
    float opacity = opacities_.empty() ? 1.0f : opacities_.back();
    items_.push_back({std::move(p), current_mask(), opacity});
}

void Scene::push_mask(Bounds mask) {
    std::optional<Bounds> m = mask;
    if (auto cur = current_mask()) {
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
