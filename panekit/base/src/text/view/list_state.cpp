#include "base/text/list_state.hpp"

#include "base/virtual_list_element.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace base {

using platform::App;
using platform::Bounds;
using platform::Point;
using platform::Size;
using platform::Window;

struct ListState::Inner {
    std::size_t count = 0;
    float overdraw = 1000;
    std::vector<float> heights;   // per item: measured, or the last height known, or an estimate
    std::vector<char> measured;
    std::vector<char> known;      // `heights` holds a height this item once had
    std::optional<std::chrono::microseconds> budget = std::chrono::microseconds(4000);
    std::vector<float> origins;   // running sum of heights, count + 1 entries
    std::optional<float> measured_width;
    ListScrollTop top;
    Bounds viewport;
    virtual_list::IndexRange built;
    std::size_t measured_last_frame = 0;

    float content() const { return origins.empty() ? 0 : origins.back(); }
    void rebuild_origins() {
        origins.assign(count + 1, 0);
        // Items never measured count as the mean of those that were.
        float sum = 0;
        std::size_t n = 0;
        for (std::size_t i = 0; i < count; ++i)
            if (known[i]) sum += heights[i], ++n;
        const float estimate = n ? sum / static_cast<float>(n) : 0;
        for (std::size_t i = 0; i < count; ++i) origins[i + 1] = origins[i] + (known[i] ? heights[i] : estimate);
    }
    float top_px() const {
        if (top.item_ix >= count || origins.size() != count + 1) return 0;
        return origins[top.item_ix] + top.offset_in_item;
    }
    void set_top_px(float px) {
        float max_px = std::max(0.0f, content() - viewport.size.height);
        px = std::isfinite(px) ? std::clamp(px, 0.0f, max_px) : 0.0f;
        if (count == 0 || origins.size() != count + 1) {
            top = {};
            return;
        }
        // The last item whose origin lies at or above px.
        auto it = std::upper_bound(origins.begin(), origins.begin() + static_cast<std::ptrdiff_t>(count), px);
        std::size_t ix = it == origins.begin() ? 0 : static_cast<std::size_t>(it - origins.begin()) - 1;
        top = {ix, px - origins[ix]};
    }
};

ListState::ListState(std::size_t count, float overdraw) : inner_(std::make_shared<Inner>()) {
    inner_->overdraw = overdraw;
    reset(count);
}

std::size_t ListState::item_count() const { return inner_->count; }

void ListState::reset(std::size_t count) {
    Inner& s = *inner_;
    s.count = count;
    s.heights.assign(count, 0);
    s.measured.assign(count, 0);
    s.known.assign(count, 0);
    s.rebuild_origins();
    if (s.top.item_ix >= count) s.top = {};
}

void ListState::remeasure() {
    std::fill(inner_->measured.begin(), inner_->measured.end(), 0);
}

void ListState::set_measure_budget(std::optional<std::chrono::microseconds> budget) { inner_->budget = budget; }

bool ListState::all_measured() const {
    return std::all_of(inner_->measured.begin(), inner_->measured.end(), [](char m) { return m != 0; });
}

void ListState::scroll_by(float dy) { inner_->set_top_px(inner_->top_px() + dy); }

ListScrollTop ListState::logical_scroll_top() const { return inner_->top; }

void ListState::set_logical_scroll_top(ListScrollTop top) {
    inner_->top = top.item_ix < inner_->count ? top : ListScrollTop{};
}

float ListState::scroll_px() const { return inner_->top_px(); }
float ListState::overdraw() const { return inner_->overdraw; }

std::optional<Bounds> ListState::bounds_for_item(std::size_t ix) const {
    const Inner& s = *inner_;
    if (ix >= s.count || !s.measured[ix] || s.origins.size() != s.count + 1) return std::nullopt;
    return Bounds{{s.viewport.origin.x, s.viewport.origin.y + s.origins[ix] - s.top_px()},
                  {s.viewport.size.width, s.heights[ix]}};
}

virtual_list::IndexRange ListState::built_range() const { return inner_->built; }
std::size_t ListState::measured_last_frame() const { return inner_->measured_last_frame; }

Bounds ListState::viewport_bounds() const { return inner_->viewport; }
Point ListState::offset() const { return {0, -inner_->top_px()}; }
void ListState::set_offset(Point offset) { inner_->set_top_px(-offset.y); }
Size ListState::content_size() const { return {inner_->viewport.size.width, inner_->content()}; }

MeasuredList::MeasuredList(platform::ElementId id, ListState state, ListItemRenderer render)
    : id_(std::move(id)), state_(std::move(state)), render_(std::move(render)) {}

platform::LayoutId MeasuredList::request_layout(Window& window, App&) {
    platform::Style style;
    style.width = platform::percent(100);
    style.height = platform::percent(100);
    return window.request_layout(style, {});
}

void MeasuredList::prepaint(Bounds bounds, Window& window, App& app) {
    window.push_element_id(id_);
    ListState::Inner& s = state_.inner();
    s.viewport = bounds;
    items_.clear();
    s.measured_last_frame = 0;
    const float width = bounds.size.width;
    if (!s.measured_width || *s.measured_width != width) {
        std::fill(s.measured.begin(), s.measured.end(), 0);
        s.measured_width = width;
    }
    // An item is measured by building it and laying it out at the list's width.
    // The items shown are laid out where they stand and kept for painting; the
    // others are dropped again.
    auto build = [&](std::size_t i, float y) -> platform::AnyElement {
        window.push_element_id(platform::ElementId("item", i));
        platform::AnyElement element = render_ ? render_(i, window, app) : platform::empty_element();
        float height = 0;
        if (element) {
            platform::LayoutId id = element.request_layout(window, app);
            window.compute_layout(id, {width, bounds.size.height}, {bounds.origin.x, bounds.origin.y + y});
            height = std::max(0.0f, window.layout_bounds(id).size.height);
        }
        window.pop_element_id();
        if (!s.measured[i]) ++s.measured_last_frame;
        s.heights[i] = std::isfinite(height) ? height : 0;
        s.measured[i] = 1;
        s.known[i] = 1;
        return element;
    };
    // From the top item down through the view and the overdraw below, then up
    // through the overdraw above: measured first, so they stand where they belong.
    std::vector<platform::AnyElement> below, above;
    std::size_t start = std::min(s.top.item_ix, s.count), end = start;
    if (start < s.count) {
        float y = -s.top.offset_in_item;
        for (; end < s.count && y < bounds.size.height + s.overdraw; ++end) {
            below.push_back(build(end, y));
            y += s.heights[end];
        }
        float up = -s.top.offset_in_item;
        while (start > 0 && -up < s.overdraw) {
            --start;
            // An item's top depends on its own height: laid out where its
            // last known height puts it, and again only if that changed.
            const float known = s.known[start] ? s.heights[start] : 0;
            platform::AnyElement element = build(start, up - known);
            up -= s.heights[start];
            if (element && s.heights[start] != known) {
                window.push_element_id(platform::ElementId("item", start));
                window.compute_layout(element.layout_id(), {width, bounds.size.height},
                                      {bounds.origin.x, bounds.origin.y + up});
                window.pop_element_id();
            }
            above.push_back(std::move(element));
        }
    }
    // Then the rest, within the frame's budget; a long document is measured
    // over a few frames instead of holding one up.
    const auto started = std::chrono::steady_clock::now();
    bool pending = false;
    std::size_t rest = 0;  // at least one item a frame, so the measuring ends
    for (std::size_t i = 0; i < s.count; ++i) {
        if (s.measured[i]) continue;
        if (rest++ > 0 && s.budget && std::chrono::steady_clock::now() - started > *s.budget) {
            pending = true;
            break;
        }
        (void)build(i, 0);
    }
    if (s.measured_last_frame > 0 || s.origins.size() != s.count + 1) s.rebuild_origins();
    if (pending) window.refresh();
    // The content may have shrunk below the view: the next frame starts from the clamped top.
    const ListScrollTop before = s.top;
    s.set_top_px(s.top_px());
    if (s.top != before) window.refresh();

    hitbox_ = window.insert_hitbox(bounds);
    s.built = {start, end};
    first_ = start;
    window.push_content_mask(bounds);
    for (std::size_t k = above.size(); k-- > 0;) items_.push_back(std::move(above[k]));
    for (auto& element : below) items_.push_back(std::move(element));
    std::size_t i = start;
    for (auto& element : items_) {
        window.push_element_id(platform::ElementId("item", i++));
        element.prepaint(window, app);
        window.pop_element_id();
    }
    window.pop_content_mask();
    window.pop_element_id();
}

void MeasuredList::paint(Bounds bounds, Window& window, App& app) {
    window.push_element_id(id_);
    ListState state = state_;
    float line = window.text_style().line_height_px();
    window.on_mouse_event<platform::ScrollWheelEvent>(
        [hb = hitbox_, state, line](const platform::ScrollWheelEvent& e, platform::DispatchPhase ph, Window& w,
                                    App&) mutable {
            if (ph != platform::DispatchPhase::bubble || !w.is_hitbox_hovered(hb)) return;
            float before = state.scroll_px();
            state.scroll_by(-e.delta.pixels(line).y);
            if (state.scroll_px() != before) {
                w.refresh();
                w.stop_propagation();
            }
        });
    virtual_list::paint_items(items_, first_, bounds, window, app);
    window.pop_element_id();
}

}  // namespace base
