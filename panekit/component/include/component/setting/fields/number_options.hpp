#pragma once
// The bounds, step and formatting of a number setting. `min` ≤ `max`, neither
// NaN: the pages pass constant bounds.

#include "component/setting/shared_string.hpp"

#include <cstdint>
#include <optional>

namespace component {

struct NumberFieldOptions {
    std::optional<std::uint16_t> precision;  // decimals written; none: the shortest exact form
    double min = 0;
    double max = 100;
    double step = 1;

    // With a precision, fixed-point with exactly that many decimals; without,
    // the shortest text that reads back to the same value, never with an
    // exponent ("14", "0.5", "-0", "NaN", "inf", "-inf").
    SharedString format_value(double value) const;
};

}  // namespace component
