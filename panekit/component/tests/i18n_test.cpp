/*
 * Checks the lookup of texts by locale and key: exact hits, the fallback through the bare language
 * to English, and the difference between `try_translate`, which reports a miss, and `translate`,
 * which hands back the key itself. The expected texts and row counts are written out here, so
 * changing a translation table means changing the matching case as well. The last test asks from
 * two threads at once and expects the same answer in both.
 */
#include "component/i18n.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace i18n_test {

TEST(Translations, LookupsWithTheirFallbacks) {
    struct Case {
        const char* locale;
        const char* key;
        const char* text;
    };
    const Case cases[] = {
        {"en", "Input.Copy", "Copy"},
        {"en", "Calendar.week.0", "Su"},
        {"en", "Dock.Zoom In", "Zoom In"},
        {"zh-CN", "ColorPicker.Palette", "调色板"},
        {"zh-HK", "ColorPicker.Palette", "調色板"},
        {"zh-TW", "ColorPicker.Palette", "調色盤"},
        {"zh-TW", "Input.Cut", "剪下"},
        {"it", "Calendar.month.January", "Gennaio"},
        {"it", "Input.Copy", "Copy"},             // the Italian table lacks the input texts
        {"it-IT", "Dock.Close", "Chiudi"},        // through "it"
        {"it-IT", "Pagination.next", "Next"},     // through "en"
        {"zh", "ColorPicker.Palette", "Palette"}, // no table for the bare language
        {"zh-Hant-HK", "Dock.Close", "Close"},
        {"zh-cn", "Dock.Close", "Close"},         // locales match byte for byte
        {"en-x-priv", "Dock.Close", "Close"},
        {"", "Settings.Reset All", "Reset All"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.key);
        // A miss is an empty optional, which equals no string, so a lost row fails here just as a
        // wrong text does.
        EXPECT_EQ(i18n::try_translate(c.locale, c.key), std::string(c.text));
    }
    // Keys match byte for byte too; `translate` then gives the key itself.
    EXPECT_EQ(i18n::try_translate("zh-CN", "input.copy"), std::nullopt);
    EXPECT_EQ(i18n::translate("input.copy"), "input.copy");
    EXPECT_EQ(i18n::translate("Input.Undo"), "Input.Undo");
    EXPECT_EQ(i18n::translate("List.search_placeholder"), "Search...");
    // Nothing in this test sets a locale, so this is the starting one.
    EXPECT_EQ(i18n::current_locale(), "en");
    EXPECT_EQ(i18n::backend_translate("it-IT", "Dock.Close"), std::nullopt);  // exact only
}

TEST(Translations, TablesHoldEveryRowOfEachLocale) {
    auto tables = i18n::translation_tables();
    ASSERT_EQ(tables.size(), 5u);
    // Exact counts: a row added to a table must be counted here. With 55 English rows and 43
    // Italian ones, and no Italian key outside the English set, 12 keys have no Italian text.
    EXPECT_EQ(tables.at("en").size(), 55u);
    EXPECT_EQ(tables.at("it").size(), 43u);
    for (const char* zh : {"zh-CN", "zh-HK", "zh-TW"}) EXPECT_EQ(tables.at(zh).size(), 55u) << zh;
    // Every locale covers only keys that English has.
    for (const auto& [locale, table] : tables)
        for (const auto& [key, text] : table) EXPECT_TRUE(tables.at("en").count(key)) << locale << " " << key;
}

TEST(Translations, ConcurrentFirstLookupsAgree) {
    std::string a, b;
    std::thread t1([&] { a = i18n::translate("Calendar.month.May"); });
    std::thread t2([&] { b = i18n::translate("Calendar.month.May"); });
    // Each thread writes its own string, and the joins put both writes before the checks below.
    t1.join();
    t2.join();
    EXPECT_EQ(a, "May");
    EXPECT_EQ(b, "May");
}

}  // namespace i18n_test
