// The preview view: which updates convert again, where the HTML comes from
// and when, the stripe colour, the colour text, and declined links.
#include "org_render/org_preview.hpp"

#include "base/text/format/html.hpp"
#include "org_render/preview.hpp"

#include <gtest/gtest.h>

#include "base/init.hpp"
#include "component/init.hpp"
#include "component/theme/theme.hpp"
#include "platform/test_app.hpp"

#include <random>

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

// Every text the view is handed, in order.
struct ShownTexts {
    std::vector<std::string> texts;
    platform::Subscription subscription;
    ShownTexts(Fixture& f) {
        subscription = f.t.app.observe(f.read().view_state().id(), [this, &f](platform::App&) {
            const std::string& now = f.html();
            if (texts.empty() || texts.back() != now) texts.push_back(now);
            return true;
        });
    }
};

// A formula never rendered before: the note shows before it is typeset, with
// its approximation, and the picture replaces that when it is ready.
TEST(OrgPreview, TheNoteShowsAtOnceAndFormulasFillIn) {
    Fixture f;
    ShownTexts shown(f);
    const std::string formula = "x^{" + std::to_string(std::random_device{}()) + "}";
    f.update("Energy $" + formula + "$ here.\n");
    f.t.run_until_parked();
    ASSERT_GE(shown.texts.size(), 1u);
    EXPECT_NE(shown.texts.front().find("Energy"), std::string::npos);
    EXPECT_NE(shown.texts.front().find("<i>x"), std::string::npos) << shown.texts.front();
    EXPECT_EQ(f.read().formulas_pending(), 0u);
    EXPECT_EQ(f.read().shown_generation(), f.read().generation());
    // With the typesetter at hand the picture arrives in a later text.
    if (shown.texts.size() > 1) EXPECT_NE(f.html().find("latex-inline"), std::string::npos) << f.html();
}

// A burst of edits ends with the last text shown, whatever order the
// conversions finish in; an old conversion is told to stop.
TEST(OrgPreview, ABurstEndsWithTheLastText) {
    for (std::uint64_t seed = 0; seed < 4; ++seed) {
        platform::TestApp t(seed);
        base::init(t.app);
        auto preview = OrgPreview::create(t.app);
        for (int i = 0; i < 10; ++i) {
            preview.update(t.app, [&](OrgPreview& p, Cx& cx) {
                p.update_content("typed " + std::string(static_cast<std::size_t>(i + 1), 'q') + "!", std::nullopt, 14,
                                 std::nullopt, cx);
            });
        }
        t.run_until_parked();
        const std::string& html = preview.read(t.app).view_state().read(t.app).text();
        EXPECT_NE(html.find("typed qqqqqqqqqq!"), std::string::npos) << seed << html;
        EXPECT_EQ(preview.read(t.app).shown_generation(), 10u);
    }
}

// A theme switched while a note is shown: its planning icons and formulas are
// drawn in the new text colour at once, with no edit, the old HTML shown
// until the new one is ready.
TEST(OrgPreview, ThemeSwitchRecoloursIconsAndFormulas) {
    platform::TestApp t;
    component::init(t.app);
    auto preview = OrgPreview::create(t.app);
    const auto html = [&] { return preview.read(t.app).view_state().read(t.app).text(); };
    preview.update(t.app, [&](OrgPreview& p, Cx& cx) {
        p.update_content("* Task\nSCHEDULED: <2024-03-04 Mon>\nEnergy $E$ here.\n", std::nullopt, 14, std::nullopt, cx);
    });
    t.run_until_parked();
    const std::string light = html();
    const std::string light_hex = preview::hsl_to_hex(component::Theme::global(t.app).colors.foreground);
    ASSERT_NE(light.find("calendar-clock-" + light_hex), std::string::npos) << light;
    const std::uint64_t generation = preview.read(t.app).generation();

    const bool dark = component::Theme::global(t.app).mode == component::ThemeMode::dark;
    component::Theme::change(dark ? component::ThemeMode::light : component::ThemeMode::dark, nullptr, t.app);
    const std::string dark_hex = preview::hsl_to_hex(component::Theme::global(t.app).colors.foreground);
    ASSERT_NE(dark_hex, light_hex);
    EXPECT_EQ(html(), light);  // shown until the new HTML is ready
    t.run_until_parked();
    EXPECT_GT(preview.read(t.app).generation(), generation);
    EXPECT_NE(html().find("calendar-clock-" + dark_hex), std::string::npos) << html();
    EXPECT_EQ(html().find(light_hex), std::string::npos) << html();
    // The same text handed over again in the new colour converts nothing more.
    const std::uint64_t recoloured = preview.read(t.app).generation();
    preview.update(t.app, [&](OrgPreview& p, Cx& cx) {
        p.update_content("* Task\nSCHEDULED: <2024-03-04 Mon>\nEnergy $E$ here.\n", std::nullopt, 14, std::nullopt, cx);
    });
    EXPECT_EQ(preview.read(t.app).generation(), recoloured);
}

// Another note opens at its top, not where the last one was scrolled to. Until
// its HTML is ready the last note stays in view, so a switch never blanks the
// pane; an edit, or the same text saved under another name, keeps its place.
TEST(OrgPreview, AnotherNoteOpensAtItsTop) {
    Fixture f;
    auto window = f.t.open_window(f.preview);
    std::string long_note;
    for (int i = 0; i < 400; ++i) long_note += "Paragraph " + std::to_string(i) + "\n\n";
    f.update(long_note, "/notes/a.org");
    f.t.run_until_parked();
    f.read().view_state().update(f.t.app, [](base::TextViewState& s, base::TextViewState::Cx&) {
        s.list_state().set_logical_scroll_top({200, 0});
    });
    f.t.run_until_parked();
    const auto top = [&] { return f.read().view_state().read(f.t.app).list_state().logical_scroll_top().item_ix; };
    const auto blocks = [&] { return f.read().view_state().read(f.t.app).blocks().size(); };
    ASSERT_EQ(top(), 200u);
    const std::size_t shown_blocks = blocks();
    // An edit of the same note keeps the place, and the blocks until it is parsed.
    f.update(long_note + "More\n", "/notes/a.org");
    EXPECT_EQ(blocks(), shown_blocks);
    f.t.run_until_parked();
    EXPECT_EQ(top(), 200u);
    EXPECT_EQ(f.read().shown_path(), "/notes/a.org");
    // The same text under another name: still shown.
    f.update(long_note + "More\n", "/saved/c.org");
    EXPECT_EQ(blocks(), shown_blocks + 1);
    EXPECT_EQ(f.read().shown_text(), long_note + "More\n");
    f.t.run_until_parked();
    f.update(long_note + "Other\n", "/notes/b.org");
    EXPECT_EQ(blocks(), shown_blocks + 1);
    EXPECT_EQ(top(), 0u);  // the save under another name opened at the top
    EXPECT_EQ(f.read().shown_text(), long_note + "More\n");
    EXPECT_EQ(f.read().shown_path(), "/saved/c.org");
    f.t.run_until_parked();
    EXPECT_EQ(top(), 0u);
    EXPECT_EQ(blocks(), shown_blocks + 1);
    EXPECT_EQ(f.read().shown_path(), "/notes/b.org");
}

}  // namespace

}  // namespace org_preview_test

namespace org_preview_test {

TEST(PreviewNavigation, FootnoteAndInternalLinksPointAtTheirBlocks) {
    const std::string org =
        "Before the first heading.\n* One\nSee the note[fn:1].\n#+begin_src text\n* not a heading\n#+end_src\n"
        "* Two\n** Three\nWords with a <<here>> target.\n\n[fn:1] The note's text.\n";
    auto parsed = html::parse(preview::org_to_html(org, std::nullopt, "000000", 14));
    ASSERT_TRUE(parsed.ok());
    const auto listed = base::ListedBlocks::of(*parsed);
    const std::vector<const base::BlockNode*>& blocks = listed->items;
    const auto text_of = [&](std::optional<std::size_t> ix) -> std::string {
        if (!ix || *ix >= blocks.size()) return "(none)";
        if (const auto* h = blocks[*ix]->get<base::BlockNode::Heading>()) return "heading " + h->paragraph.text();
        if (const auto* p = blocks[*ix]->get<base::Paragraph>()) return p->text();
        return "(another block)";
    };
    const auto target = [&](std::string_view url) { return text_of(preview::link_target_block(blocks, org, url)); };
    EXPECT_EQ(target("org-fnote://def/1"), "[1] The note's text. \u21A9\uFE0E");
    EXPECT_EQ(target("org-fnote://ref/1"), "See the note[1].");
    EXPECT_EQ(target("org-internal://*Three"), "heading Three");
    EXPECT_EQ(target("org-internal://*Two"), "heading Two");
    EXPECT_EQ(target("org-internal://here"), "heading Three") << "the section the target is in";
    EXPECT_EQ(target("org-internal://nowhere"), "(none)");
    EXPECT_EQ(target("org-fnote://def/missing"), "(none)");
    EXPECT_EQ(target("https://example.org"), "(none)");
}

}  // namespace org_preview_test
