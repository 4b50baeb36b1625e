/*
 * Turns two macro field lists into matching pairs of structs, so a full style and its optional
 * counterpart cannot drift apart: `Style` with `StyleRefinement`, and `TextStyle` with
 * `TextStyleRefinement`. Refinements are merged with `refine`, then `apply_to` lays the outcome
 * over a full style, or `to_style` lays it over the defaults. Lengths stay symbolic through all of
 * this. They become pixels in `Length::resolve`, once the base for percentages and the rem size
 * are known.
 */
#pragma once

// Element style. `Style` holds every field with its default; a
// `StyleRefinement` holds optional fields, and refining applies the set ones
// (later refinements win). Text style fields are inherited by descendants.

#include <optional>
#include <string>
#include <vector>

#include "platform/color.hpp"
#include "platform/geometry.hpp"
#include "platform/text_system.hpp"

namespace platform {

// A default-constructed length is automatic, and `value` then has no meaning for `resolve`.
struct Length {
    enum class Unit : unsigned char { automatic, px, rem, percent };
    Unit unit = Unit::automatic;
    float value = 0;

    bool is_auto() const { return unit == Unit::automatic; }
    // None for auto, and for a percentage of an unknown base.
    std::optional<float> resolve(std::optional<float> base, float rem_size) const {
        switch (unit) {
            case Unit::px: return value;
            // With a rem size of 16, `rems(1.5f)` gives 24 px.
            case Unit::rem: return value * rem_size;
            case Unit::percent:
                // An unknown base is not the same as a base of zero: without a base the percentage
                // stays unresolved, while a base of 0 resolves to 0 px.
                if (!base) return std::nullopt;
                // Percentages are written on a scale of 100, not 1: `percent(50)` of a 200 px base
                // is 200 * 50 / 100 = 100 px.
                return *base * value / 100.0f;
            case Unit::automatic: return std::nullopt;
        }
        // Each unit returns inside the switch, so this is reached just for a value outside the
        // enumerators; it keeps control from running off the end of the function.
        return std::nullopt;
    }
    // Compares the unit as well as the number, so `px(0)` and `rems(0)` differ although both
    // resolve to 0.
    bool operator==(const Length&) const = default;
};

inline Length px(float v) { return {Length::Unit::px, v}; }
inline Length rems(float v) { return {Length::Unit::rem, v}; }
inline Length percent(float v) { return {Length::Unit::percent, v}; }
inline Length auto_length() { return {}; }

enum class Display { block, flex, grid, none };
enum class Position { relative, absolute };
enum class FlexDirection { row, column };
enum class Align { start, end, center, stretch };
enum class Justify { start, end, center, space_between, space_around, space_evenly };
enum class Overflow { visible, hidden, scroll };
enum class TextAlign { left, center, right };
enum class WhiteSpace { normal, nowrap };
enum class CursorStyle {
    arrow, pointing_hand, ibeam, crosshair, closed_hand, open_hand,
    resize_left_right, resize_up_down, resize_column, resize_row, not_allowed,
    // Diagonal resizing: north-west to south-east, and north-east to south-west.
    resize_up_left_down_right, resize_up_right_down_left
};

struct BoxShadow {
    Hsla color;
    Point offset;
    float blur_radius = 0;
    float spread_radius = 0;
    bool operator==(const BoxShadow&) const = default;
};

// Line height in px, or as a multiple of the font size.
struct LineHeight {
    // With the default 16 px font this gives 16 * 1.25 = 20 px. When `relative` is false the same
    // number is taken as pixels, so set both members together.
    float value = 1.25f;
    bool relative = true;
    float resolve(float font_size) const { return relative ? value * font_size : value; }
    bool operator==(const LineHeight&) const = default;
};

// Each entry is type, name, initial value. A type with a bare comma, such as a two-argument
// template, would be split into extra macro arguments; give it an alias first. A field added here
// appears in both text structs.
#define PLATFORM_TEXT_STYLE_FIELDS(X)                         \
    X(std::string, font_family, "Sans")                      \
    X(float, font_size, 16.0f)                               \
    X(FontWeight, font_weight, FontWeight{})                 \
    X(FontStyle, font_style, FontStyle::normal)              \
    X(LineHeight, line_height, LineHeight{})                 \
    X(Hsla, color, black())                                  \
    X(std::optional<Hsla>, background_color, std::nullopt)   \
    X(std::optional<UnderlineStyle>, underline, std::nullopt) \
    X(std::optional<StrikethroughStyle>, strikethrough, std::nullopt) \
    X(TextAlign, text_align, TextAlign::left)                \
    X(WhiteSpace, white_space, WhiteSpace::normal)

// Sizes and insets start as automatic, while gaps, margins and padding start at zero pixels.
// Entries whose type is already optional, such as `align_self`, become an optional inside an
// optional in the refinement: the outer one says whether the field is set, the inner one holds the
// value.
#define PLATFORM_STYLE_FIELDS(X)                                     \
    X(Display, display, Display::block)                              \
    X(Position, position, Position::relative)                        \
    X(FlexDirection, flex_direction, FlexDirection::row)             \
    X(bool, flex_wrap, false)                                        \
    X(float, flex_grow, 0.0f)                                        \
    X(float, flex_shrink, 1.0f)                                      \
    X(Length, flex_basis, Length{})                                  \
    X(Align, align_items, Align::stretch)                            \
    X(std::optional<Align>, align_self, std::nullopt)                \
    X(Justify, justify_content, Justify::start)                      \
    X(int, grid_cols, 0)                                             \
    X(Length, gap_x, px(0))                                          \
    X(Length, gap_y, px(0))                                          \
    X(Length, width, Length{})                                       \
    X(Length, height, Length{})                                      \
    X(Length, min_width, Length{})                                   \
    X(Length, min_height, Length{})                                  \
    X(Length, max_width, Length{})                                   \
    X(Length, max_height, Length{})                                  \
    X(Length, margin_top, px(0))                                     \
    X(Length, margin_right, px(0))                                   \
    X(Length, margin_bottom, px(0))                                  \
    X(Length, margin_left, px(0))                                    \
    X(Length, padding_top, px(0))                                    \
    X(Length, padding_right, px(0))                                  \
    X(Length, padding_bottom, px(0))                                 \
    X(Length, padding_left, px(0))                                   \
    X(Length, top, Length{})                                         \
    X(Length, right, Length{})                                       \
    X(Length, bottom, Length{})                                      \
    X(Length, left, Length{})                                        \
    X(float, border_top, 0.0f)                                       \
    X(float, border_right, 0.0f)                                     \
    X(float, border_bottom, 0.0f)                                    \
    X(float, border_left, 0.0f)                                      \
    X(Overflow, overflow_x, Overflow::visible)                       \
    X(Overflow, overflow_y, Overflow::visible)                       \
    X(std::optional<Background>, background, std::nullopt)           \
    X(Hsla, border_color, transparent_black())                       \
    X(Corners<float>, corner_radii, Corners<float>{})                \
    X(std::vector<BoxShadow>, box_shadows, std::vector<BoxShadow>{}) \
    X(float, opacity, 1.0f)                                          \
    X(std::optional<CursorStyle>, cursor, std::nullopt)

#define PLATFORM_FIELD(type, name, init) type name = init;
// Drops the initial value, so a fresh refinement has each field unset rather than set to its
// default.
#define PLATFORM_OPT_FIELD(type, name, init) std::optional<type> name;

struct TextStyle {
    PLATFORM_TEXT_STYLE_FIELDS(PLATFORM_FIELD)
    Font font() const { return Font{font_family, font_weight, font_style, {}}; }
    float line_height_px() const { return line_height.resolve(font_size); }
};

// Unset and set to the default are different states here, and equality tells them apart: a
// refinement with `font_size` 16 is not equal to an empty one.
struct TextStyleRefinement {
    PLATFORM_TEXT_STYLE_FIELDS(PLATFORM_OPT_FIELD)
    void refine(const TextStyleRefinement& o);
    void apply_to(TextStyle& style) const;
    bool operator==(const TextStyleRefinement&) const = default;
};

// The text fields are held as a refinement rather than a `TextStyle`, so an element's own settings
// stay distinguishable from those it leaves to inheritance.
struct Style {
    PLATFORM_STYLE_FIELDS(PLATFORM_FIELD)
    TextStyleRefinement text;  // inherited by descendants

    // Out of line: the fields are many, and every unit that builds elements
    // would otherwise compile their construction, copies and destruction.
    Style();
    Style(const Style&);
    // `noexcept` matters to containers: a growing `std::vector` copies its elements instead of
    // moving them when a copyable type's move may throw.
    Style(Style&&) noexcept;
    Style& operator=(const Style&);
    Style& operator=(Style&&) noexcept;
    ~Style();

    // The values are positional, clockwise from the top. All four share one type, so swapping two
    // would still compile.
    Edges<Length> margin() const { return {margin_top, margin_right, margin_bottom, margin_left}; }
    Edges<Length> padding() const { return {padding_top, padding_right, padding_bottom, padding_left}; }
    // Border widths are plain floats, not lengths, so they cannot be given in rem or percent and
    // need no resolving.
    Edges<float> border_widths() const { return {border_top, border_right, border_bottom, border_left}; }
};

struct StyleRefinement {
    // Assigning `std::nullopt` to a doubly optional field such as `background` unsets it. To
    // override with no background, assign an empty `std::optional<Background>{}`, which leaves the
    // outer optional set. Likewise an empty `box_shadows` vector counts as set.
    PLATFORM_STYLE_FIELDS(PLATFORM_OPT_FIELD)
    TextStyleRefinement text;

    // Out of line, as for Style.
    StyleRefinement();
    StyleRefinement(const StyleRefinement&);
    StyleRefinement(StyleRefinement&&) noexcept;
    StyleRefinement& operator=(const StyleRefinement&);
    StyleRefinement& operator=(StyleRefinement&&) noexcept;
    ~StyleRefinement();

    // The fields set in `o` override.
    void refine(const StyleRefinement& o);
    void apply_to(Style& style) const;
    // Starts from the defaults, so a refinement with just `width` set to `px(40)` yields that
    // width and `Display::block`. The text part remains a refinement in the result.
    Style to_style() const {
        Style s;
        apply_to(s);
        return s;
    }
    bool operator==(const StyleRefinement&) const = default;
};

#undef PLATFORM_FIELD
#undef PLATFORM_OPT_FIELD

}  // namespace platform
