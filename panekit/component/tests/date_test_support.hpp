#pragma once
// What the calendar and date picker tests share: dates by number and colour
// comparison by 8-bit channel (OKLab mixing round-trips through floats).

#include "base/calendar.hpp"
#include "platform/color.hpp"

#include <chrono>
#include <cmath>

namespace date_test {

inline calendar::Day ymd(int y, unsigned m, unsigned d) {
    return calendar::Day(std::chrono::year(y), std::chrono::month(m), std::chrono::day(d));
}

inline bool near(platform::Hsla a, platform::Hsla b) {
    auto x = a.to_rgba(), y = b.to_rgba();
    auto close = [](float p, float q) { return std::fabs(p - q) < 1.5f / 255; };
    return close(x.r, y.r) && close(x.g, y.g) && close(x.b, y.b) && close(x.a, y.a);
}

}  // namespace date_test
