#pragma once

// The desktop's display scale on X11 and XWayland, read as GTK and Qt
// programs read it: the X resources' `Xft.dpi` (96 is 1×, 192 is 2×),
// `GDK_SCALE` in its place when set, and `QT_SCALE_FACTOR` on top of either.
// The scale may be fractional, as Qt's is (144 dpi is 1.5×): layout stays in
// logical pixels and the raster is drawn at the device pixels, so nothing is
// blurred by a rounded scale. Read once at start-up, on the UI thread.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The three texts the scale comes from; none where unset.
struct DisplayScaleSources {
    std::optional<std::string> xft_dpi;          // the X resource, as xrdb holds it
    std::optional<std::string> gdk_scale;        // an integer factor
    std::optional<std::string> qt_scale_factor;  // a factor, fractions allowed
};

// The scale those texts give: GDK_SCALE (a whole number from 1) when valid,
// else Xft.dpi / 96 but never below 1 (a desktop at 72 or 88 dpi is 1×);
// times QT_SCALE_FACTOR when it is a positive number. Unreadable texts count
// as unset. Kept between 0.5 and 4, so a stray value cannot make a window
// that fits no screen.
float display_scale_from(const DisplayScaleSources& sources);

// The sources on this machine: the environment, and Xft.dpi from the
// resource manager string of the X server on $DISPLAY (none without one).
DisplayScaleSources desktop_display_scale_sources();

// display_scale_from(desktop_display_scale_sources()).
float desktop_display_scale();

}  // namespace platform
