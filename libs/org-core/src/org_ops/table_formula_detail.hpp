#pragma once
// Reference substitution as the recalculation needs it: with the knowledge of
// whether every inserted cell value is a number.

#include "org_core/org_ops/table_formulas.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace org_ops::detail {

struct Substituted {
    std::string text;
    // False when a referenced cell holds text that is not a number; such an
    // expression must not be evaluated.
    bool values_are_numbers = true;
};

Substituted substitute_references(std::string_view expression, std::size_t current_row,
                                  std::size_t current_column,
                                  const std::vector<std::vector<std::string>>& rows,
                                  const std::vector<std::size_t>& row_numbers,
                                  const TableContext& context, bool zero_non_numeric);

}  // namespace org_ops::detail
