#pragma once
// Scrollbar geometry and visibility as plain state plus time inputs.
//
// The overlay element feeds these functions with the handle's offset and
// sizes, the theme and the clock each frame; everything that decides what is
// drawn, where a drag or a track click scrolls to and when the bars fade lives
// here. Lengths are logical pixels; offsets are 0 at the start and negative
// when scrolled.

#include "base/theme.hpp"
#include "platform/geometry.hpp"
#include "platform/time.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace scrollbar {

using Instant = platform::time::SystemTime;
using Duration = std::chrono::nanoseconds;
using platform::Bounds;
using platform::Point;
using platform::Size;

enum class ScrollbarAxis : std::uint8_t { Vertical = 0, Horizontal = 1 };
enum class AxisSetting : std::uint8_t { Vertical = 0, Horizontal = 1, Both = 2 };

// The interface a scrollbar drives.
class ScrollbarHandle {
public:
    virtual ~ScrollbarHandle() = default;
    virtual Bounds viewport_bounds() const = 0;
    virtual Point offset() const = 0;
    virtual void set_offset(Point offset) = 0;
    virtual Size content_size() const = 0;
    virtual void start_drag() {}
    virtual void end_drag() {}
};

struct ScrollbarTween {
    Instant start{};
    Duration duration{0};
    float from = 0;
    float to = 0;

    // Progress in 0..1 (1 when it does not animate).
    float progress(Instant now) const;
    bool animates(Instant now) const { return progress(now) < 1.0f; }
    template <class Ease>
    float value(Instant now, Ease e) const {
        if (from == to || duration.count() <= 0) return to;
        float p = progress(now);
        if (p >= 1.0f) return to;
        return from + (to - from) * e(p);
    }
};

struct VisibilityAnimation {
    ScrollbarTween opacity;
    ScrollbarTween slide;  // 1 in place, 0 pushed out by one bar thickness
    bool slides = false;

    struct Sample {
        float opacity;
        float slide;
        bool animating;
    };
    Sample sample(Instant now) const;
};

struct ThumbWidthTween {
    ScrollbarTween tween;
    bool started = false;
};

struct ScrollbarStateInner {
    Instant last_update{};
    VisibilityAnimation visibility;
    ThumbWidthTween vertical_thumb_width;
    ThumbWidthTween horizontal_thumb_width;
    std::optional<Instant> last_scroll_time;
    Point drag_position;
    Point last_scroll_offset;
    bool hide_scheduled = false;
    std::optional<ScrollbarAxis> hovered_axis;
    std::optional<ScrollbarAxis> hovered_on_thumb;
    std::optional<ScrollbarAxis> dragged_axis;

    // A copy with `hovered_on_thumb` replaced; pointing at a thumb keeps the
    // bar up unless the bar is hidden and nothing is dragged.
    ScrollbarStateInner with_hovered_on_thumb(std::optional<ScrollbarAxis> axis, Instant now,
                                              float sampled_opacity) const;
};

// The durations and show mode in force for one frame.
struct Timings {
    base::ScrollbarShow show = base::ScrollbarShow::Scrolling;
    Duration hide_delay{std::chrono::seconds(2)};
    Duration fade_in{0};
    Duration fade_out{0};
    Duration thumb_transition{0};
    bool slide = false;
    bool slide_on_thumb_hover = false;

    static Timings from_theme(const base::Theme& theme, std::optional<base::ScrollbarShow> show, bool reduced_motion);
};

// What a frame's visibility step decided.
struct VisibilityFrame {
    bool target_visible = false;
    VisibilityAnimation::Sample sample{};
    bool request_frame = false;
    // When set, a hide task should wake the view after this long.
    std::optional<Duration> schedule_hide_after;
};

// Steps 4 to 9 of a prepaint: notes a changed offset, picks the target,
// (re)starts the fade and decides on frames and the hide task.
VisibilityFrame update_visibility(ScrollbarStateInner& state, const Timings& timings, Point offset, Instant now);

// The hide task fired: the next prepaint will find the delay passed.
inline void hide_task_fired(ScrollbarStateInner& state) { state.hide_scheduled = false; }

// Steps the animated thumb thickness towards `width`; returns the drawn
// thickness and whether it still runs.
struct ThumbWidthStep {
    float drawn;
    bool animating;
};
ThumbWidthStep advance_thumb_width(ThumbWidthTween& t, float width, Duration transition, Instant now);

// The resolved look of a thumb.
struct ThumbLook {
    base::Background fill;
    float width = 6;
    float inset = 4;
    float radius = 0;
    float min_length = 48;
};

enum class InteractionState : std::uint8_t { Idle, Hover, ThumbHover, Active };
InteractionState interaction_state(const ScrollbarStateInner& state, ScrollbarAxis axis);

// Element preset of the state → element idle → theme preset of the state →
// theme idle → built-in.
ThumbLook resolve_thumb(const base::ScrollbarPresets<base::ScrollbarThumbPreset>& element,
                        const base::ScrollbarPresets<base::ScrollbarThumbPreset>& theme, InteractionState state,
                        base::Hsla foreground);
base::Hsla resolve_track_background(const base::ScrollbarPresets<base::ScrollbarTrackPreset>& element,
                                    const base::ScrollbarPresets<base::ScrollbarTrackPreset>& theme,
                                    InteractionState state);
float resolve_thickness(const base::ScrollbarPresets<base::ScrollbarTrackPreset>& element,
                        const base::ScrollbarPresets<base::ScrollbarTrackPreset>& theme);

// Geometry of one bar.
struct AxisGeometry {
    ScrollbarAxis axis;
    Bounds track;
    Bounds thumb_hit;
    Bounds thumb_paint;
    float content = 0;    // s
    float container = 0;  // c
    float visible_length = 0;  // v
    float end_margin = 0;  // m
    float thickness = 0;   // t
};

// None when the content fits along the axis. `drawn_width` is the animated
// thumb thickness d.
std::optional<AxisGeometry> axis_geometry(ScrollbarAxis axis, AxisSetting setting, Bounds area, Point offset,
                                          Size content, float thickness, float inset, float min_length,
                                          float drawn_width);

// The axes that may get a bar, in drawing order.
std::vector<ScrollbarAxis> axes(AxisSetting setting);

// The offset a track click at `pointer` scrolls to (maps onto the whole
// content length, clamped into range).
Point track_click_offset(const AxisGeometry& g, Point pointer, Point current);
// The offset a thumb drag with the pointer at `pointer` and the grab point
// `drag_position` scrolls to.
Point drag_offset(const AxisGeometry& g, Point pointer, Point drag_position, Point current);
// Minimum time between drag updates for `max_fps` (0 counts as 1).
Duration drag_interval(std::uint32_t max_fps);
// Whether a drag move may apply `next`: more than 1 pixel away and the interval passed.
bool drag_update_due(Point current, Point next, Instant last_update, Instant now, std::uint32_t max_fps);
// The thumb's corner radius for drawing.
float corner_radius(float theme_radius_md, float resolved_radius, Bounds thumb_paint);

}  // namespace scrollbar
