/*
 * Looks up interface texts by locale and key. The tables are built once from static rows and then
 * only read; the current locale is the one piece of changing state and is guarded by a mutex.
 * translate goes from the current locale through shorter forms of it to "en", and finally to the
 * key itself.
 */
#include "component/i18n.hpp"

#include "translation_rows.hpp"

#include <memory>
#include <mutex>

namespace i18n {

namespace {

std::mutex& locale_lock() {
    static std::mutex m;
    return m;
}

// Returns a reference to shared state, so callers must hold locale_lock while they use it.
std::shared_ptr<const std::string>& locale_slot() {
    static std::shared_ptr<const std::string> locale = std::make_shared<const std::string>("en");
    return locale;
}

// Cut before the last "-", then drop every trailing "-x": "ab-x-x" is "ab".
std::string_view shorter(std::string_view locale) {
    // Needs a "-" in the input; without one the locale would come back unchanged and the loop in
    // try_translate would not end.
    locale = locale.substr(0, locale.rfind('-'));
    while (locale.size() >= 2 && locale.substr(locale.size() - 2) == "-x") locale.remove_suffix(2);
    return locale;
}

}  // namespace

TranslationTables translation_tables() {
    TranslationTables tables;
    for (std::size_t i = 0; i < detail::kLocaleTableCount; ++i) {
        const detail::LocaleTable& t = detail::kLocaleTables[i];
        TranslationTable table;
        table.reserve(t.count);
        for (std::size_t r = 0; r < t.count; ++r) table.emplace(t.rows[r].key, t.rows[r].text);
        tables.emplace(t.locale, std::move(table));
    }
    return tables;
}

std::optional<std::string> backend_translate(std::string_view locale, std::string_view key) {
    // A function-local static: built once, and concurrent first callers wait for it.
    static const TranslationTables tables = translation_tables();
    auto table = tables.find(std::string(locale));
    if (table == tables.end()) return std::nullopt;
    auto text = table->second.find(std::string(key));
    if (text == table->second.end()) return std::nullopt;
    return text->second;
}

std::optional<std::string> try_translate(std::string_view locale, std::string_view key) {
    if (auto hit = backend_translate(locale, key)) return hit;
    std::string_view candidate = locale;
    // Each round removes at least one "-": "zh-Hant-TW" tries "zh-Hant", then "zh", and after that
    // "en".
    while (candidate.find('-') != std::string_view::npos) {
        candidate = shorter(candidate);
        if (auto hit = backend_translate(candidate, key)) return hit;
    }
    return backend_translate("en", key);
}

std::string translate(std::string_view key) {
    std::shared_ptr<const std::string> locale;
    {
        // The lock covers only the pointer copy; the copy keeps the string alive if set_locale
        // swaps it during the lookup.
        std::lock_guard<std::mutex> hold(locale_lock());
        locale = locale_slot();
    }
    if (auto text = try_translate(*locale, key)) return *text;
    return std::string(key);
}

std::string current_locale() {
    std::lock_guard<std::mutex> hold(locale_lock());
    return *locale_slot();
}

void set_locale(std::string locale) {
    // Allocated before locking to keep the locked part short.
    auto next = std::make_shared<const std::string>(std::move(locale));
    std::lock_guard<std::mutex> hold(locale_lock());
    locale_slot() = std::move(next);
}

}  // namespace i18n
