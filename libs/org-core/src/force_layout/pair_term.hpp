#pragma once
// The many-body term of one pair, shared by the exact and the tree passes so
// both compute a near pair the same way. Built without floating-point
// contraction, like every file of the layout.
#include <algorithm>
#include <cmath>
#include <cstddef>

namespace force_layout {

// The pull or push node k exerts on node j, as j receives it.
inline void pair_term(const float* xs, const float* ys, std::size_t j, std::size_t k, float c, float& tx, float& ty) {
    const float dx = xs[j] - xs[k];
    const float dy = ys[j] - ys[k];
    const float h = std::max(dx * dx + dy * dy, 1.0f);
    const float w = c / (h * sqrtf(h));
    tx = dx * w;
    ty = dy * w;
}

}  // namespace force_layout
