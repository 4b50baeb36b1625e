/*
 * Works out one scale factor for the interface from the toolkit environment variables and the X
 * server's resource string. Gathering the raw texts is kept apart from the arithmetic, so
 * display_scale_from depends on its argument alone. A source that is missing or unreadable is
 * skipped, and with none left the scale is 1.
 */
#include "platform/display_scale.hpp"

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "platform/numbers.hpp"

namespace platform {

namespace {

// A finite positive number, blanks around it allowed ("1.5", " 2 "); none otherwise.
std::optional<double> positive_number(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::string_view s = *text;
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    const auto value = numbers::parse_f64(s);
    if (!value || !std::isfinite(*value) || *value <= 0) return std::nullopt;
    return value;
}

std::optional<std::string> env(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

}  // namespace

// GDK_SCALE counts only as a whole number from 1 up, and then hides the DPI, even when it is 1.
// With "1.5" and a DPI of 144 the DPI decides: 144 / 96 = 1.5; a Qt factor of 2 makes that 3.
float display_scale_from(const DisplayScaleSources& sources) {
    double scale = 1;
    const auto gdk = positive_number(sources.gdk_scale);
    if (gdk && *gdk >= 1 && *gdk == std::floor(*gdk)) {
        scale = *gdk;
    } else if (const auto dpi = positive_number(sources.xft_dpi)) {
        // A DPI below 96 does not shrink: 72 would give 0.75 and is raised to 1. Only the Qt
        // factor can go lower, down to the clamp's 0.5.
        scale = std::max(1.0, *dpi / 96.0);
    }
    if (const auto qt = positive_number(sources.qt_scale_factor)) scale *= *qt;
    return static_cast<float>(std::clamp(scale, 0.5, 4.0));
}

DisplayScaleSources desktop_display_scale_sources() {
    DisplayScaleSources out;
    out.gdk_scale = env("GDK_SCALE");
    out.qt_scale_factor = env("QT_SCALE_FACTOR");
    if (!env("DISPLAY")) return out;
    std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
    if (!display) return out;
    const char* resources = XResourceManagerString(display.get());
    if (!resources) return out;
    XrmInitialize();
    XrmDatabase db = XrmGetStringDatabase(resources);
    if (!db) return out;
    char* type = nullptr;
    XrmValue value{};
    // The value points into the database, so it is copied before that is destroyed. Its size
    // counts the closing NUL: "144" has size 4 and yields 3 characters.
    if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr)
        out.xft_dpi = std::string(value.addr, value.size > 0 ? value.size - 1 : 0);
    XrmDestroyDatabase(db);
    return out;
}

float desktop_display_scale() { return display_scale_from(desktop_display_scale_sources()); }

}  // namespace platform
