/*
 * Checks that a result holds either a value or an error with its cause, and that log messages are
 * captured only while a capture is alive.
 */
#include "platform/log.hpp"
#include "platform/result.hpp"

#include <gtest/gtest.h>

namespace result_log_test {

namespace {

// Values up to 9 pass; 12 fails with an outer message whose cause reads "12 > 9".
platform::Result<int> parse_small(int v) {
    if (v > 9) return platform::Error("Too large", platform::Error(fmt::format("{} > 9", v)));
    return v;
}

TEST(Result, CarriesValueOrErrorWithCause) {
    auto good = parse_small(3);
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(*good, 3);
    auto bad = parse_small(12);
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().message(), "Too large");
    ASSERT_NE(bad.error().cause(), nullptr);
    EXPECT_EQ(bad.error().full_message(), "Too large: 12 > 9");
    EXPECT_EQ(bad.value_or(7), 7);
}

TEST(Log, NothingIsWrittenWithoutSinkAndCaptureSeesMessages) {
    EXPECT_FALSE(platform::log::has_sink());
    platform::log::info("test", "dropped {}", 1);  // no sink: a no-op
    {
        // The capture acts as the sink for this block only; the check after it proves that leaving
        // the block removes it.
        platform::log::CapturedLog captured;
        // {:?} is the debug form, which puts the string in quotes.
        platform::log::warn("org_core::settings", "bad value {:?}", "x");
        auto entries = captured.entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].target, "org_core::settings");
        EXPECT_EQ(entries[0].message, "bad value \"x\"");
        EXPECT_TRUE(captured.contains(platform::log::Level::Warn, "bad value"));
    }
    EXPECT_FALSE(platform::log::has_sink());
}

}  // namespace

}  // namespace result_log_test
