/*
 * Keeps the sizes of a panel group and recomputes them when the panel count, the container or a
 * drag changes. Each panel's length is held twice, in sizes and in its panels entry, and the two
 * lists must stay equally long. Sizes start unmeasured, are filled in by panel_prepaint, and only
 * then can be scaled or dragged. The bool results tell the caller whether to notify.
 */
#include "base/resizable.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace resizable {

namespace {

[[noreturn]] void fatal(const char* message) {
    std::fprintf(stderr, "%s\n", message);
    std::abort();
}

}  // namespace

bool ResizableState::sync_panels_count(Axis new_axis, std::size_t count) {
    Axis old_axis = axis;
    axis = new_axis;
    if (panels.size() < count) {
        panels.resize(count, ResizablePanelState{});
        // New panels wait for their first prepaint to be measured; the existing ones keep their
        // sizes until then.
        sizes.resize(count, kUnmeasured);
        return adjust_to_container_size();
    }
    if (panels.size() == count) return old_axis != new_axis ? adjust_to_container_size() : false;
    // Panels are dropped from the end, and the rest then grow in proportion to fill the container.
    panels.resize(count);
    sizes.resize(count);
    return adjust_to_container_size();
}

bool ResizableState::adjust_to_container_size() {
    float container = extent(bounds);
    if (container == 0) return false;
    // One unmeasured panel would make the shares wrong, so scaling waits until all have a size.
    for (const auto& p : panels)
        if (!p.size) return false;
    float total = 0;
    for (float s : sizes) total += s;
    if (!std::isfinite(total) || !(total > 0)) return false;
    for (std::size_t j = 0; j < sizes.size(); ++j) {
        // Keeps the proportions: 100 and 200 in a container of 600 become 200 and 400.
        sizes[j] = container * (sizes[j] / total);
        if (j < panels.size()) panels[j].size = sizes[j];
    }
    return true;
}

// Gives panel ix the requested size and settles the difference with its neighbours. The last panel
// has no handle after it and is refused.
bool ResizableState::resize_panel_at_handle(std::size_t ix, float requested) {
    std::vector<float> old = sizes;
    if (ix + 1 >= sizes.size()) return false;
    float container = extent(bounds);
    for (std::size_t j = 0; j < sizes.size() && j < panels.size(); ++j) sizes[j] = extent(panels[j].bounds);
    float delta = requested - old[ix];
    if (delta == 0) return false;

    auto min_of = [&](std::size_t j) { return j < panels.size() ? panels[j].size_range.min : SizeRange{}.min; };
    SizeRange range = ix < panels.size() ? panels[ix].size_range : SizeRange{};
    // std::clamp is undefined when the lower bound exceeds the upper one, so this stops first.
    if (!(range.min <= range.max)) fatal("assertion failed: min <= max");
    float new_size = std::clamp(requested, range.min, range.max);

    std::vector<float> next = old;
    next[ix] = new_size;
    if (delta > 0) {
        // The nearest following panel gives first, each down to its minimum.
        float remaining = new_size - old[ix];
        // With three panels of 200, minimums of 100 and 350 requested for the first, the second
        // gives 100 and the third 50, leaving 350, 100 and 150.
        for (std::size_t j = ix + 1; j < next.size() && remaining > 0; ++j) {
            float take = std::min(std::max(next[j] - min_of(j), 0.0f), remaining);
            next[j] -= take;
            remaining -= take;
        }
    } else {
        // Dragged past the minimum: the earlier panels give up the rest.
        float overflow = new_size - requested;
        for (std::size_t j = ix; j-- > 0 && overflow > 0;) {
            float take = std::min(std::max(next[j] - min_of(j), 0.0f), overflow);
            next[j] -= take;
            overflow -= take;
        }
        // The next panel gains what was really freed. With three panels of 200 and minimums of
        // 100, dragging the second to 50 leaves it at 100, takes 50 from the first and gives the
        // third 150.
        next[ix + 1] += (old[ix] - requested) - overflow;
    }
    float total = 0;
    for (float s : next) total += s;
    // Growth that the later panels could not cover is taken back: 350 and 100 in a container of
    // 400 become 300 and 100.
    if (total > container) next[ix] = std::max(next[ix] - (total - container), range.min);
    for (std::size_t j = 0; j < next.size() && j < panels.size(); ++j) panels[j].size = next[j];
    sizes = std::move(next);
    return true;
}

bool ResizableState::container_prepaint(Bounds laid_out) {
    bool changed = extent(laid_out) != extent(bounds);
    bounds = laid_out;
    return changed && adjust_to_container_size();
}

bool ResizableState::panel_prepaint(std::size_t ix, Bounds laid_out, SizeRange range) {
    if (ix >= sizes.size() || ix >= panels.size()) return false;
    // Only a change is news: a notify here redraws the window, which
    // prepaints the panel again.
    bool changed = false;
    // The first layout supplies the starting size; later ones update only the bounds and the
    // range.
    if (sizes[ix] == kUnmeasured) {
        sizes[ix] = extent(laid_out);
        panels[ix].size = sizes[ix];
        changed = true;
    }
    ResizablePanelState& p = panels[ix];
    if (p.bounds != laid_out || p.size_range.min != range.min || p.size_range.max != range.max) changed = true;
    p.bounds = laid_out;
    p.size_range = range;
    return changed;
}

bool ResizableState::drag_move(Point pointer) {
    if (!resizing) return false;
    std::size_t ix = *resizing;
    if (ix + 1 >= panels.size() || panels.size() != sizes.size()) return false;
    const Bounds& b = panels[ix].bounds;
    // The wanted size is the distance from the panel's leading edge to the pointer: left 100 and
    // pointer 340 ask for 240.
    float requested = axis == Axis::Horizontal ? pointer.x - b.left() : pointer.y - b.top();
    return resize_panel_at_handle(ix, requested);
}

bool ResizableState::drag_end() {
    if (!resizing) return false;
    resizing.reset();
    return true;
}

PanelFlex panel_flex(std::optional<float> initial_size, std::optional<float> recorded, SizeRange range) {
    PanelFlex f;
    if (!initial_size) {
        f.shrink = 1;
    } else {
        f.basis = *initial_size;
        // A nonzero initial size is held rigid until a size is recorded, so the first measurement
        // finds just that size.
        if (*initial_size != 0 && !recorded) {
            f.grow = 0;
            f.shrink = 0;
        }
    }
    // Limits the recorded size as well: 50 in a range of 100 to 300 gives a basis of 100.
    if (recorded) f.basis = std::max(range.min, std::min(*recorded, range.max));
    return f;
}

}  // namespace resizable
