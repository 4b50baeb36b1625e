// The display scale from the desktop's settings, as GTK and Qt programs read them.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/display_scale.hpp"

namespace display_scale_test {

using platform::display_scale_from;
using platform::DisplayScaleSources;

TEST(DisplayScale, FromTheResourcesAndTheEnvironment) {
    const std::optional<std::string> none;
    struct Case {
        std::optional<std::string> dpi, gdk, qt;
        float scale;
        const char* why;
    };
    // The base is dpi / 96, raised to 1 if lower, and a valid GDK_SCALE takes its place.
    // QT_SCALE_FACTOR then multiplies the base: 192 / 96 * 1.5 = 3. The limits 0.5 and 4 hold for
    // the product, which is why a Qt factor of 0.1 can bring the scale below 1 while 72 dpi
    // cannot.
    const Case cases[] = {
        {none, none, none, 1, "nothing set"},
        {"96", none, none, 1, "96 dpi is 1x"},
        {"192", none, none, 2, "192 dpi is 2x"},
        {"144", none, none, 1.5f, "fractions are kept"},
        {" 192 ", none, none, 2, "blanks around the number"},
        {"72", none, none, 1, "below 96 dpi stays 1x"},
        {"192", "1", none, 1, "GDK_SCALE replaces the resources"},
        {"96", "2", none, 2, "GDK_SCALE alone"},
        {"192", "1.5", none, 2, "GDK_SCALE is whole: a fraction is ignored"},
        {"192", "0", none, 2, "GDK_SCALE 0 is ignored"},
        {"96", none, "1.25", 1.25f, "QT_SCALE_FACTOR alone"},
        {"192", none, "1.5", 3, "QT_SCALE_FACTOR multiplies"},
        {"96", "2", "2", 4, "both factors"},
        {"abc", "two", "-1", 1, "unreadable texts count as unset"},
        {"1e9", none, none, 4, "at most 4x"},
        {"96", none, "0.1", 0.5f, "at least 0.5x"},
        {"nan", none, "inf", 1, "no infinities"},
    };
    // The texts are passed by position, so their order must match the fields of
    // DisplayScaleSources.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(display_scale_from(DisplayScaleSources{c.dpi, c.gdk, c.qt}), c.scale) << c.why;
}

}  // namespace display_scale_test
