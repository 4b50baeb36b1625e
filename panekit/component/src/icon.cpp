/*
 * Turns icon names into embedded asset paths and Icon values into tinted, sized SVG elements. An
 * icon name's numeric value is the index into the path table, so enum order and table order have
 * to agree. Icon::render takes the current text colour, font size and rem size from the window and
 * hands them to into_svg, which settles size, colour, source and rotation. register_icons puts the
 * embedded files into the app's asset store, under the same kind of path that the table holds.
 */
#include "component/icon.hpp"

#include "platform/app.hpp"
#include "platform/services.hpp"
#include "platform/window.hpp"

#include <array>
#include <utility>

namespace icon::embedded {
// register_icons reads the first half of each pair as the asset path and the second as the file's
// bytes.
std::span<const std::pair<std::string_view, std::string_view>> icon_files();
}

namespace component {

namespace {

// Indexed by IconName, so value 0 gives a-large-small and value 1 gives arrow-down. The order is
// not strictly alphabetical (frame-pointer follows info), so sorting the list would shift icons
// onto wrong names. A new icon needs the same position here and in the enum, plus a larger 101
// here, in make_names and in kNames. Too many entries fail to compile, but too few leave empty
// paths at the end.
constexpr std::array<std::string_view, 101> kPaths = {
        "icons/a-large-small.svg",
        "icons/arrow-down.svg",
        "icons/arrow-left.svg",
        "icons/arrow-right.svg",
        "icons/arrow-up.svg",
        "icons/asterisk.svg",
        "icons/battery.svg",
        "icons/battery-charging.svg",
        "icons/battery-full.svg",
        "icons/battery-low.svg",
        "icons/battery-medium.svg",
        "icons/battery-warning.svg",
        "icons/bell.svg",
        "icons/book-open.svg",
        "icons/bot.svg",
        "icons/building-2.svg",
        "icons/calendar.svg",
        "icons/case-sensitive.svg",
        "icons/chart-pie.svg",
        "icons/check.svg",
        "icons/chevron-down.svg",
        "icons/chevron-left.svg",
        "icons/chevron-right.svg",
        "icons/chevron-up.svg",
        "icons/chevrons-up-down.svg",
        "icons/circle-check.svg",
        "icons/circle-user.svg",
        "icons/circle-x.svg",
        "icons/close.svg",
        "icons/copy.svg",
        "icons/cpu.svg",
        "icons/dash.svg",
        "icons/delete.svg",
        "icons/ellipsis.svg",
        "icons/ellipsis-vertical.svg",
        "icons/external-link.svg",
        "icons/eye.svg",
        "icons/eye-off.svg",
        "icons/file.svg",
        "icons/file-text.svg",
        "icons/folder.svg",
        "icons/folder-closed.svg",
        "icons/folder-open.svg",
        "icons/frame.svg",
        "icons/gallery-vertical-end.svg",
        "icons/github.svg",
        "icons/globe.svg",
        "icons/hard-drive.svg",
        "icons/heart.svg",
        "icons/heart-off.svg",
        "icons/inbox.svg",
        "icons/info.svg",
        "icons/frame-pointer.svg",
        "icons/layout-dashboard.svg",
        "icons/loader.svg",
        "icons/loader-circle.svg",
        "icons/map.svg",
        "icons/maximize.svg",
        "icons/memory-stick.svg",
        "icons/menu.svg",
        "icons/minimize.svg",
        "icons/minus.svg",
        "icons/moon.svg",
        "icons/network.svg",
        "icons/palette.svg",
        "icons/panel-bottom.svg",
        "icons/panel-bottom-open.svg",
        "icons/panel-left.svg",
        "icons/panel-left-close.svg",
        "icons/panel-left-open.svg",
        "icons/panel-right.svg",
        "icons/panel-right-close.svg",
        "icons/panel-right-open.svg",
        "icons/pause.svg",
        "icons/play.svg",
        "icons/plus.svg",
        "icons/redo.svg",
        "icons/redo-2.svg",
        "icons/replace.svg",
        "icons/resize-corner.svg",
        "icons/rotate-cw.svg",
        "icons/search.svg",
        "icons/settings.svg",
        "icons/settings-2.svg",
        "icons/sort-ascending.svg",
        "icons/sort-descending.svg",
        "icons/square-terminal.svg",
        "icons/star.svg",
        "icons/star-fill.svg",
        "icons/star-off.svg",
        "icons/sun.svg",
        "icons/thumbs-down.svg",
        "icons/thumbs-up.svg",
        "icons/triangle-alert.svg",
        "icons/undo.svg",
        "icons/undo-2.svg",
        "icons/user.svg",
        "icons/window-close.svg",
        "icons/window-maximize.svg",
        "icons/window-minimize.svg",
        "icons/window-restore.svg",
};

// Casts each index from 0 to 100 to IconName at compile time, which holds only while the enum runs
// without gaps from 0.
constexpr std::array<IconName, 101> make_names() {
    std::array<IconName, 101> names{};
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = static_cast<IconName>(i);
    return names;
}
constexpr std::array<IconName, 101> kNames = make_names();

// Gives the side of a square icon in pixels. With a rem of 16, XSmall is 12, Small 14, Medium 16
// and Large 24; Custom returns its own pixels and ignores the rem.
float side_for(ComponentSize s, float rem) {
    switch (s.kind) {
        case ComponentSize::Kind::Custom: return s.pixels;
        case ComponentSize::Kind::XSmall: return 0.75f * rem;
        case ComponentSize::Kind::Small: return 0.875f * rem;
        case ComponentSize::Kind::Medium: return rem;
        case ComponentSize::Kind::Large: return 1.5f * rem;
    }
    // Reached only when the kind holds a value outside the cases above; it then matches Medium.
    return rem;
}

}  // namespace

// The name's value must be below 101, because the index is not checked.
std::string_view path(IconName name) { return kPaths[static_cast<std::size_t>(name)]; }

// The span views an array with static storage, so callers may keep it for the life of the program.
std::span<const IconName> all_icon_names() { return kNames; }

// Size is decided in layers, each overriding the one before: text size, then size_. With a font
// size of 14, a rem of 16 and size XSmall, the side is first 14 and ends as 12.
platform::Svg Icon::into_svg(platform::Hsla fallback, float text_size, float rem_size) && {
    platform::StyleRefinement s = style_;
    // Keeps a crowded flex row from squeezing the icon below its size.
    s.flex_shrink = 0.0f;
    // The text size applies only when the style sets neither dimension. A style with just a width
    // keeps its height unset.
    if (!style_.width && !style_.height) s.width = s.height = platform::px(text_size);
    // An explicit size replaces both dimensions, even those the style has set.
    if (size_) s.width = s.height = platform::px(side_for(*size_, rem_size));
    platform::Svg svg = platform::svg().style([&](platform::StyleRefinement& r) { r.refine(s); }).tint(color_.value_or(fallback));
    // The builders change `svg` in place (they return it as an rvalue).
    if (source_.is_path())
        std::move(svg).path(source_.value());
    else
        std::move(svg).data(source_.value());
    if (rotation_) std::move(svg).rotate(*rotation_);
    return svg;
}

// The window's text colour is only the fallback tint; a colour set on the icon wins in into_svg.
platform::AnyElement Icon::render(platform::Window& window, platform::App&) && {
    const platform::TextStyle& text = window.text_style();
    return platform::AnyElement(std::move(*this).into_svg(text.color, text.font_size, window.rem_size()));
}

void register_icons(platform::App& app) {
    // Has to be a reference, so that the store made on the next line ends up in the app's services
    // and not in a local copy.
    auto& assets = app.services().assets;
    // A store that is already present is kept, so assets added to it earlier survive.
    if (!assets) assets = std::make_shared<platform::EmbeddedAssets>();
    for (const auto& [asset_path, bytes] : icon::embedded::icon_files()) assets->add(std::string(asset_path), bytes);
}

}  // namespace component
