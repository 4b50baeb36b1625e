// The preview view: which updates convert again, where the HTML comes from
// and when, the stripe colour, the colour text, and declined links.
#include "org_render/org_preview.hpp"

#include <gtest/gtest.h>

#include "base/init.hpp"
#include "platform/test_app.hpp"

namespace org_preview_test {

namespace {

using preview::OrgPreview;
using Cx = OrgPreview::Cx;

struct Fixture {
    platform::TestApp t;
    platform::Entity<OrgPreview> preview;
    Fixture() : preview((base::init(t.app), OrgPreview::create(t.app))) {}

    void update(std::string_view text, std::optional<std::string> path = std::nullopt, float size = 14,
                std::optional<platform::Hsla> accent = std::nullopt) {
        preview.update(t.app, [&](OrgPreview& p, Cx& cx) { p.update_content(std::string(text), path, size, accent, cx); });
    }
    const OrgPreview& read() const { return preview.read(t.app); }
    const std::string& html() const { return read().view_state().read(t.app).text(); }
};

TEST(OrgPreview, OnlyChangedInputsConvertAgain) {
    Fixture f;
    f.update("* Heading", "/notes/a.org");
    f.update("* Heading", "/notes/a.org");
    EXPECT_EQ(f.read().generation(), 1u);
    f.t.run_until_parked();
    EXPECT_NE(f.html().find("Heading"), std::string::npos);

    struct Change {
        const char* name;
        std::function<void(Fixture&)> apply;
    };
    const std::vector<Change> changes = {
        {"font size", [](Fixture& x) { x.update("* Heading", "/notes/a.org", 15); }},
        {"accent colour", [](Fixture& x) { x.update("* Heading", "/notes/a.org", 15, platform::hsla(0.6f, 1, 0.5f, 1)); }},
        // Another folder resolves images and file links elsewhere.
        {"base folder", [](Fixture& x) { x.update("* Heading", "/other/a.org", 15, platform::hsla(0.6f, 1, 0.5f, 1)); }},
        {"foreground colour",
         [](Fixture& x) {
             base::Theme::global_mut(x.t.app).tokens.colors.foreground = platform::hsla(0, 1, 0.3f, 1);
             x.update("* Heading", "/other/a.org", 15, platform::hsla(0.6f, 1, 0.5f, 1));
         }},
    };
    std::uint64_t generation = f.read().generation();
    for (const auto& c : changes) {
        c.apply(f);
        EXPECT_EQ(f.read().generation(), ++generation) << c.name;
    }
    // The same file name in the same folder changes nothing.
    f.update("* Heading", "/other/b.org", 15, platform::hsla(0.6f, 1, 0.5f, 1));
    EXPECT_EQ(f.read().generation(), generation);
}

TEST(OrgPreview, StripeTakesTheAccentAtAlphaOneTenth) {
    Fixture f;
    f.update("x", std::nullopt, 14, platform::hsla(0.3f, 0.5f, 0.4f, 1.0f));
    EXPECT_EQ(f.read().table_stripe_color(), platform::hsla(0.3f, 0.5f, 0.4f, 0.1f));
    // The accent's own alpha still counts for the digest.
    f.update("x", std::nullopt, 14, platform::hsla(0.3f, 0.5f, 0.4f, 0.5f));
    EXPECT_EQ(f.read().generation(), 2u);
    EXPECT_EQ(f.read().table_stripe_color(), platform::hsla(0.3f, 0.5f, 0.4f, 0.1f));
    f.update("x");
    EXPECT_EQ(f.read().table_stripe_color(), std::nullopt);
}

TEST(OrgPreview, HtmlArrivesFromTheBackgroundAndTheNewestWins) {
    for (std::uint64_t seed = 0; seed < 6; ++seed) {
        platform::TestApp t(seed);
        base::init(t.app);
        auto preview = OrgPreview::create(t.app);
        auto update = [&](std::string_view text) {
            preview.update(t.app, [&](OrgPreview& p, Cx& cx) { p.update_content(std::string(text), std::nullopt, 14, std::nullopt, cx); });
        };
        update("first text");
        update("second text");
        const auto& html = [&]() -> const std::string& { return preview.read(t.app).view_state().read(t.app).text(); };
        EXPECT_EQ(html(), "");  // nothing before the executor ran the conversion
        t.run_until_parked();
        EXPECT_NE(html().find("second text"), std::string::npos) << seed;
        EXPECT_EQ(html().find("first text"), std::string::npos) << seed;
        update("");
        t.run_until_parked();
        EXPECT_EQ(html(), "");
    }
}

TEST(OrgPreview, ColourText) {
    struct Case {
        platform::Hsla color;
        const char* hex;
    };
    const std::vector<Case> cases = {
        {platform::hsla(0, 0, 0, 1), "000000"},         {platform::hsla(0, 0, 1, 1), "ffffff"},
        {platform::hsla(0, 1, 0.5f, 1), "ff0000"},      {platform::hsla(1.0f / 6, 1, 0.5f, 1), "ffff00"},
        {platform::hsla(1.0f / 3, 1, 0.5f, 1), "00ff00"}, {platform::hsla(0.5f, 1, 0.5f, 1), "00ffff"},
        {platform::hsla(2.0f / 3, 1, 0.5f, 1), "0000ff"}, {platform::hsla(5.0f / 6, 1, 0.5f, 1), "ff00ff"},
        {platform::hsla(0.1f, 1, 0.5f, 0), "ff9900"},     {platform::hsla(0, 0, 0.1f, 1), "1a1a1a"},
    };
    for (const auto& c : cases) EXPECT_EQ(preview::hsl_to_hex(c.color), c.hex) << c.hex;
}

TEST(OrgPreview, DeclinedLinksOpenOnlyWhenAllowed) {
    Fixture f;
    auto window = f.t.open_window([](platform::Window&, platform::App&) { return platform::AnyElement("x"); });
    std::vector<std::string> seen;
    auto handler = std::make_shared<const OrgPreview::LinkClickFn>(
        [&](const std::string& target, platform::Window&, platform::App&) {
            seen.push_back(target);
            return target.starts_with("org-");
        });
    for (const char* target : {"org-fnote://def/1", "https://example.org", "javascript:alert(1)", "tool://run"})
        OrgPreview::follow_link(handler, target, *window, f.t.app);
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(f.t.url_opener().opened, std::vector<std::string>{"https://example.org"});
}

}  // namespace

}  // namespace org_preview_test
