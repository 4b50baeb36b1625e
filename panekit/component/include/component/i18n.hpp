#pragma once
// The kit's interface texts by key ("Input.Copy", "Calendar.week.0") in the
// current locale. Built-in tables for "en", "it", "zh-CN", "zh-HK" and
// "zh-TW" are built once, on the first lookup (concurrent first lookups wait
// for one build), and are read-only afterwards, from any thread. Locales and
// keys compare byte for byte. A lookup falls back from a regional locale to
// its language, then to "en", and `translate` finally to the key itself, so
// every lookup yields a text.
//
// The process-wide current locale starts as "en"; the application never
// changes it. Each lookup reads one consistent copy of it.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace i18n {

using TranslationTable = std::unordered_map<std::string, std::string>;
using TranslationTables = std::unordered_map<std::string, TranslationTable>;

// The text of `key` in the current locale, else the key itself.
std::string translate(std::string_view key);

// The text of `key` in `locale` with the fallbacks: the locale, then each
// shorter prefix cut before its last "-" (with trailing "-x" parts removed),
// then "en".
std::optional<std::string> try_translate(std::string_view locale, std::string_view key);

// One exact lookup in the table of exactly `locale`; builds the tables first
// on the first call in the process.
std::optional<std::string> backend_translate(std::string_view locale, std::string_view key);

// Builds the five tables.
TranslationTables translation_tables();

std::string current_locale();
void set_locale(std::string locale);

}  // namespace i18n
