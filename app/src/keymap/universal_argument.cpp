#include "keymap/universal_argument.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace quorvel {

std::optional<std::string> UaState::display() const {
    switch (mode) {
        case Mode::Idle: return std::nullopt;
        case Mode::Digits: return fmt::format("C-u {}-", digits);
        case Mode::Universal: break;
    }
    // log(0) is minus infinity: a count below 4 is shown as one C-u.
    long n = 1;
    if (count >= 4) n = std::lround(std::log(double(count)) / std::log(4.0));
    n = std::clamp(n, 1L, 15L);
    std::string out;
    for (long i = 0; i < n; ++i) out += i == 0 ? "C-u" : " C-u";
    return out + "-";
}

}  // namespace quorvel
