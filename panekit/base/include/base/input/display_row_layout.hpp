#pragma once
// Movement's view of rows in a text input: wrap rows and folds from the
// display map (folded lines are skipped, wrapped rows count), columns and hit
// tests from the last painted layout.

#include <cstddef>
#include <optional>

#include "base/input/movement.hpp"
#include "base/input/text_view.hpp"

namespace input {

class DisplayRowLayout final : public RowLayout {
public:
    DisplayRowLayout(const TextViewState& view, const Rope& text) : view_(view), text_(text) {}

    std::optional<ByteRange> wrap_row(std::size_t offset, bool affinity) const override;
    std::size_t display_row(std::size_t offset, bool affinity) const override;
    std::size_t display_row_count() const override;
    std::size_t display_row_start(std::size_t row) const override;
    std::size_t local_row(std::size_t offset) const override;
    bool line_painted(std::size_t line) const override;
    std::optional<RowHit> closest_index(std::size_t line, float x, std::size_t local_row) const override;
    std::optional<float> x_for_index(std::size_t line, std::size_t column, bool affinity) const override;

private:
    bool prepared() const;
    const TextViewState& view_;
    const Rope& text_;
};

}  // namespace input
