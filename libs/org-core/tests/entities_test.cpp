/*
 * Checks the entity table by its size and by lookups: names match exactly, case included, and
 * carry no backslash.
 */
#include "org_core/entities.hpp"

#include <gtest/gtest.h>

namespace entities_test {

namespace {

TEST(Entities, Lookup) {
    // An exact count, so adding or dropping an entity has to change it too.
    EXPECT_EQ(entities::entity_count(), 197u);
    // An unknown name gives nullopt, not an empty string.
    struct Case { const char* name; std::optional<std::string_view> text; };
    const Case cases[] = {
        {"alpha", "\xCE\xB1"}, {"Delta", "\xCE\x94"}, {"delta", "\xCE\xB4"},
        {"copy", "\xC2\xA9"}, {"nbsp", "\xC2\xA0"}, {"shy", "\xC2\xAD"},
        {"checkmark", "\xE2\x9C\x93"}, {"surd", "\xE2\x88\x9A"}, {"to", "\xE2\x86\x92"},
        {"ALPHA", std::nullopt}, {"alpha ", std::nullopt}, {"", std::nullopt}, {"\\alpha", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(entities::entity_to_unicode(c.name), c.text) << c.name;
}

}  // namespace

}  // namespace entities_test
