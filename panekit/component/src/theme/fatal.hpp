#pragma once
// Faults that only a damaged embedded file or a broken call order can cause.

#include <string_view>

namespace theme::detail {

[[noreturn]] void fatal(std::string_view message);

}  // namespace theme::detail
