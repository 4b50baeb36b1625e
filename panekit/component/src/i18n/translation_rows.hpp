#pragma once
// The rows of the built-in translation tables, as constant data.

#include <cstddef>

namespace i18n::detail {

struct TranslationRow {
    const char* key;
    const char* text;
};

struct LocaleTable {
    const char* locale;
    const TranslationRow* rows;
    std::size_t count;
};

// In the order en, it, zh-CN, zh-HK, zh-TW.
extern const LocaleTable kLocaleTables[];
extern const std::size_t kLocaleTableCount;

}  // namespace i18n::detail
