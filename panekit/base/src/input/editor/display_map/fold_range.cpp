/*
 * Builds a fold range, writing to stderr and aborting the process when start exceeds end; equal
 * lines pass.
 */
#include "base/input/editor/fold_range.hpp"

#include <cstdio>
#include <cstdlib>

namespace input {

FoldRange FoldRange::make(std::size_t start_line, std::size_t end_line) {
    if (start_line > end_line) {
        std::fputs("fold start_line must be <= end_line\n", stderr);
        std::abort();
    }
    return FoldRange{start_line, end_line};
}

}  // namespace input
