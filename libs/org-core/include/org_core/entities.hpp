#pragma once
// Org entities: names such as "alpha" or "rightarrow" written after a backslash
// and shown as their Unicode character. The table is built once and shared.

#include <cstddef>
#include <optional>
#include <string_view>

namespace entities {

// The Unicode text of an entity name (without the backslash), matched exactly,
// letter case included; absent for names not in the table. The view stays
// valid for the life of the process.
std::optional<std::string_view> entity_to_unicode(std::string_view name);

// Number of entities in the table.
std::size_t entity_count();

}  // namespace entities
