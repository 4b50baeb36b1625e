/*
 * Supplies the formula size and cache key, and keeps finished formula HTML in one map shared by
 * the whole process. Reads and writes lock the same mutex, and the oldest entries leave when the
 * map is over its limit.
 */
#include "org_render/latex_math.hpp"


#include <cmath>

namespace preview {

std::uint32_t math_size(float font_size) {
    if (!(font_size > 0)) return 8;  // negatives and NaN give 0, which the clamp lifts to 8
    const double rounded = std::round(static_cast<double>(font_size));
    if (rounded < 8) return 8;
    // Clamped before the cast, since converting an out-of-range double is undefined; 13.5 gives
    // 14, infinity gives 36.
    if (rounded > 36) return 36;
    return static_cast<std::uint32_t>(rounded);
}

std::string fragment_cache_key(std::string_view latex, bool display, std::uint32_t size, std::string_view color,
                               const std::optional<std::string>& equation_number) {
    return latex_render::formula_key(latex, display, size, color, equation_number, "typst-v1");
}

namespace fragment_html_cache {

Cache& CACHE() {
    static Cache cache;
    return cache;
}

// Returns a copy, as another thread may evict the entry once the lock is released.
std::optional<std::string> lookup(const std::string& key) {
    Cache& cache = CACHE();
    std::lock_guard lock(cache.mutex);
    auto it = cache.html.find(key);
    if (it == cache.html.end()) return std::nullopt;
    return it->second;
}

void insert(const std::string& key, std::string html) {
    Cache& cache = CACHE();
    std::lock_guard lock(cache.mutex);
    auto [it, added] = cache.html.insert_or_assign(key, std::move(html));
    // A replaced key keeps its old place, so `order` holds each key once.
    if (!added) return;
    cache.order.push_back(key);
    while (cache.html.size() > Cache::max_entries) {
        cache.html.erase(cache.order.front());
        cache.order.pop_front();
    }
}

}  // namespace fragment_html_cache

}  // namespace preview
