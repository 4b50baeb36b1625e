// The backlinks panel on the headless backend over a small folder of notes
// that link each other.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backlinks/backlinks_panel.hpp"
#include "kit/kit_init.hpp"
#include "component/init.hpp"
#include "platform/div.hpp"
#include "platform/fs.hpp"
#include "platform/scene.hpp"
#include "platform/test_app.hpp"
#include "test_support/temp_home.hpp"

namespace backlinks_panel_test {

namespace {

using quorvel::BacklinksPanel;
using quorvel::Path;

// Notes are written to a temporary folder and scanned by load(), so a file added later is unknown
// to the panel until load() is called again. The helpers that change the panel end with a drawn
// frame, so bounds and texts can be checked straight after them.
class BacklinksPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        component::init(t.app);
        notes = home.path() / "notes";
        // hub links to two notes and is linked from none; a links back to hub.
        hub = home.write("notes/hub.org", "#+TITLE: Hub\nSee [[file:a.org][a]] and [[file:sub/b.org]].\n");
        a = home.write("notes/a.org", "#+TITLE: Note A\nBack to [[file:hub.org]].\n");
        b = home.write("notes/sub/b.org", "* Only a heading\n");
        // The window comes first because the panel needs it to be made; until then the root draws
        // an empty div.
        window = t.open_window(
            [this](platform::Window&, platform::App&) {
                if (!panel) return platform::AnyElement(platform::div());
                return platform::AnyElement(platform::div().size_full().child(platform::view(*panel)));
            },
            platform::WindowOptions{.size = {400, 600}});
        panel = t.app.new_entity<BacklinksPanel>([&](BacklinksPanel::Cx& cx) { return BacklinksPanel::make(*window, cx); });
    }
    void TearDown() override {
        // The root function reads panel, so the window goes first. Left to the member order, the
        // panel would be destroyed before the window that draws it.
        window.reset();
        panel.reset();
    }

    template <class F>
    void with(F f) {
        panel->update(t.app, [&](BacklinksPanel& p, BacklinksPanel::Cx& cx) { f(p, cx); });
        draw();
    }
    void load() {
        quorvel::NotesGraph g{notes, std::make_shared<const graph::GraphData>(graph::scan_directory(notes))};
        with([&](BacklinksPanel& p, BacklinksPanel::Cx& cx) { p.set_graph(g, cx); });
    }
    void set_active(const Path& p) {
        with([&](BacklinksPanel& panel_, BacklinksPanel::Cx& cx) { panel_.set_active_file(p, cx); });
    }
    void draw() {
        // Pending work is finished before drawing, so the frame shows its results.
        t.run_until_parked();
        window->draw();
    }
    const BacklinksPanel& read() { return panel->read(t.app); }
    // Every text drawn, one glyph run a line.
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (const auto* run : window->scene().all<platform::GlyphRun>()) out.push_back(run->text);
        return out;
    }
    bool drawn(const std::string& text) {
        auto all = texts();
        // The match is on a whole run: "(2)" is not found inside "Outgoing Links (2)".
        return std::find(all.begin(), all.end(), text) != all.end();
    }

    test_support::TempHome home;
    platform::TestApp t;
    Path notes, hub, a, b;
    std::unique_ptr<platform::Window> window;
    std::optional<platform::Entity<BacklinksPanel>> panel;
};

TEST_F(BacklinksPanelTest, OutgoingOnlyShowsOneSectionAndTheTotal) {
    load();
    set_active(hub);
    EXPECT_EQ(read().outgoing().size(), 2u);
    EXPECT_EQ(read().backlinks().size(), 1u);  // a links back
    // b links to nothing and hub links to it, so only the backlinks section is drawn; a section
    // without entries has no header.
    set_active(b);
    EXPECT_TRUE(read().outgoing().empty());
    EXPECT_EQ(read().backlinks().size(), 1u);
    EXPECT_TRUE(window->bounds_of("backlinks-header"));
    EXPECT_FALSE(window->bounds_of("outgoing-header"));

    // A note with two outgoing links and no backlinks.
    home.write("notes/solo.org", "#+TITLE: Solo\n[[file:a.org]] [[file:sub/b.org]]\n");
    // solo.org was written after the first scan, so the folder is read again.
    load();
    set_active(notes / "solo.org");
    EXPECT_FALSE(window->bounds_of("backlinks-header"));
    EXPECT_TRUE(window->bounds_of("outgoing-header"));
    EXPECT_TRUE(drawn("Outgoing Links (2)"));
    // The total over both sections is a text of its own, apart from the count in the section's
    // header.
    EXPECT_TRUE(drawn("(2)"));
    EXPECT_TRUE(drawn("Note A"));
    EXPECT_TRUE(drawn("sub/b.org"));  // the path inside the notes folder
}

TEST_F(BacklinksPanelTest, TheSameFileThroughALinkRecomputesOnce) {
    load();
    std::filesystem::create_directory_symlink(notes, home.path() / "linked");
    // Taken after load(), so that work done when the graph arrives is not counted.
    int before = read().recomputations();
    set_active(hub);
    set_active(home.path() / "linked" / "hub.org");
    set_active(hub);
    // All three calls name one file, twice directly and once through the symlink. Comparing the
    // paths as given would recompute three times.
    EXPECT_EQ(read().recomputations(), before + 1);
    EXPECT_EQ(read().outgoing().size(), 2u);
}

TEST_F(BacklinksPanelTest, CollapsingKeepsTheHeaderAndTheTotal) {
    load();
    set_active(hub);
    ASSERT_TRUE(drawn("Note A"));
    auto header = window->bounds_of("outgoing-header");
    ASSERT_TRUE(header);
    window->simulate_mouse_down({header->origin.x + 20, header->origin.y + 5});
    window->simulate_mouse_up({header->origin.x + 20, header->origin.y + 5});
    draw();
    EXPECT_FALSE(read().outgoing_expanded);
    EXPECT_TRUE(read().backlinks_expanded);
    EXPECT_TRUE(drawn("Outgoing Links (2)"));
    // The total still counts the closed section: two outgoing links and one backlink.
    EXPECT_TRUE(drawn("(3)"));
    // Rows are named by canonical path. b is listed only as an outgoing link, so its row goes,
    // while a is also a backlink and keeps one.
    EXPECT_FALSE(window->bounds_of("bl-" + platform::fs::lossy(platform::fs::canonical_or_self(b))));
    EXPECT_TRUE(window->bounds_of("bl-" + platform::fs::lossy(platform::fs::canonical_or_self(a))));  // the backlink stays
}

TEST_F(BacklinksPanelTest, EntryTexts) {
    struct Case {
        const char* title;
        Path path;
        std::optional<Path> dir;
        const char* want_title;
        const char* want_subtitle;
    };
    // The subtitle is the path inside this folder, or just the file name outside it. A plain text
    // prefix would wrongly accept notes2, as it starts with the same characters, and a trailing
    // slash on the folder must change nothing. The byte 0xff is not valid UTF-8 and is shown as
    // the replacement character.
    Path dir = "/home/u/notes";
    const Case cases[] = {
        {"Title", "/home/u/notes/x/y.org", dir, "Title", "x/y.org"},
        {"", "/home/u/notes/stem.org", dir, "stem", "stem.org"},
        {"Far", "/elsewhere/far.org", dir, "Far", "far.org"},
        {"Near", "/home/u/notes2/n.org", dir, "Near", "n.org"},  // a sibling folder is outside
        {"Dir", "/home/u/notes/d.org", Path("/home/u/notes/"), "Dir", "d.org"},
        {"None", "/home/u/notes/d.org", std::nullopt, "None", "d.org"},
        {"", "/home/u/notes/\xff.org", dir, "Untitled", "\xef\xbf\xbd.org"},
    };
    for (const Case& c : cases) {
        graph::BacklinkEntry e{c.title, c.path.string()};
        EXPECT_EQ(quorvel::backlink_entry_title(e), c.want_title) << c.path;
        EXPECT_EQ(quorvel::backlink_entry_subtitle(e, c.dir), c.want_subtitle) << c.path;
    }
}

TEST_F(BacklinksPanelTest, EmptyUntilTheGraphArrivesThenTheActiveFileIsAnswered) {
    set_active(hub);
    EXPECT_TRUE(drawn("No linked files found"));
    EXPECT_TRUE(drawn("(0)"));
    EXPECT_FALSE(read().has_graph());
    // The active file is not set again: the panel has to remember it from before the graph came
    // and work out its links now.
    load();
    EXPECT_EQ(read().outgoing().size(), 2u);
    EXPECT_FALSE(drawn("No linked files found"));
}

TEST_F(BacklinksPanelTest, AClickCallsBackWithThePath) {
    std::vector<Path> opened;
    with([&](BacklinksPanel& p, BacklinksPanel::Cx&) {
        p.set_on_file_open([&](const Path& path, platform::Window&, platform::App&) { opened.push_back(path); });
    });
    load();
    set_active(hub);
    // With hub active, a is both an outgoing link and a backlink, and either row leads to the same
    // path.
    auto row = window->bounds_of("bl-" + platform::fs::lossy(platform::fs::canonical_or_self(a)));
    ASSERT_TRUE(row);
    window->simulate_click({row->origin.x + 30, row->origin.y + 8});
    draw();
    ASSERT_EQ(opened.size(), 1u);
    // The callback gets the canonical path, which can differ from the one written when the
    // temporary folder itself lies behind a symlink.
    EXPECT_EQ(opened[0], platform::fs::canonical_or_self(a));
}

TEST_F(BacklinksPanelTest, LongTitlesAndPathsEndInAnEllipsisWithinThePanel) {
    // A note with a long title in a deep folder links to hub; the panel is 400 px wide.
    const std::string title(120, 'T');
    const std::string folder = "notes/" + std::string(60, 'f') + "/" + std::string(60, 'g');
    home.write(folder + "/long.org", "#+TITLE: " + title + "\n[[file:../../hub.org]]\n");
    load();
    set_active(hub);
    std::optional<std::string> cut_title, cut_path;
    for (const std::string& text : texts()) {
        // The full texts are not expected in the scene, so the shortened runs are recognised by
        // how they begin.
        if (text.starts_with("TTT")) cut_title = text;
        if (text.starts_with("ffff")) cut_path = text;
    }
    ASSERT_TRUE(cut_title && cut_path);
    for (const std::string* cut : {&*cut_title, &*cut_path}) {
        EXPECT_TRUE(cut->ends_with("\u2026")) << *cut;
        // The size is in bytes and includes the three of the ellipsis; 80 is well below the 120
        // characters of the title.
        EXPECT_LT(cut->size(), 80u) << *cut;
    }
    // Nothing of the entry is drawn past the panel's right edge.
    for (const auto* run : window->scene().all<platform::GlyphRun>()) {
        // back() on an empty vector is undefined, and a run without glyphs draws nothing.
        if (run->glyphs.empty()) continue;
        // A glyph's x is counted from the start of its run, so the run's origin is added.
        EXPECT_LE(run->origin.x + run->glyphs.back().x, 400.0f) << run->text;
    }
}

TEST_F(BacklinksPanelTest, AnIdWrittenInLowerCaseCountsAsABacklink) {
    home.write("notes/target.org", ":properties:\n:id: 1f2e-lower\n:end:\n#+title: Target\n");
    home.write("notes/by-id.org", "#+title: By id\nSee [[id:1f2e-lower]].\n");
    // A fuzzy link searches its own note: it names no file, whatever the file is called.
    home.write("notes/fuzzy.org", "#+title: Fuzzy\nSee [[Target]].\n");
    load();
    set_active(notes / "target.org");
    // Two notes mention the target, but only the ID link counts, so exactly one entry is expected.
    ASSERT_EQ(read().backlinks().size(), 1u);
    EXPECT_EQ(read().backlinks()[0].title, "By id");
}

// The entries by keys: taking them selects the first shown; Down and Up go
// over the open sections, Backlinks first, and stop at the ends; a closed
// section is passed over; Enter and Space open the selected entry.
TEST_F(BacklinksPanelTest, EntriesByKeys) {
    // The key tables have to be bound before keystrokes are simulated, or the arrows would select
    // nothing.
    quorvel::rebind_kit_key_tables(t.app);
    std::vector<Path> opened;
    with([&](BacklinksPanel& p, BacklinksPanel::Cx&) {
        p.set_on_file_open([&](const Path& path, platform::Window&, platform::App&) { opened.push_back(path); });
    });
    load();
    set_active(hub);
    bool taken = false;
    // take_keys reports whether the panel accepted the keys; the arrows are tried only after it
    // did.
    with([&](BacklinksPanel& p, BacklinksPanel::Cx& cx) { taken = p.take_keys(*window, cx); });
    ASSERT_TRUE(taken);
    EXPECT_TRUE(read().has_keys(*window));
    auto press = [&](const char* keys) {
        window->simulate_keystrokes(keys);
        draw();
        return read().key_row();
    };
    using Row = BacklinksPanel::KeyRow;
    // A row is the section, true for Backlinks, and the index within it.
    EXPECT_EQ(read().key_row(), (Row{true, 0}));  // a, the one backlink
    EXPECT_EQ(press("down"), (Row{false, 0}));
    // One step reaches the second and last outgoing link; the two further presses must neither
    // wrap round nor clear the selection.
    EXPECT_EQ(press("down down down"), (Row{false, 1})) << "Down stops at the last";
    EXPECT_EQ(press("up up up"), (Row{true, 0})) << "Up stops at the first";
    press("enter");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.back(), platform::fs::canonical_or_self(a));
    // The section is closed while its entry is the selected one, so Down has to find its way from
    // a row that is no longer shown.
    with([](BacklinksPanel& p, BacklinksPanel::Cx& cx) { p.backlinks_expanded = false, cx.notify(); });
    EXPECT_EQ(press("down"), (Row{false, 0})) << "the closed Backlinks section is passed over";
    press("space");
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened.back(), Path(read().outgoing()[0].path));
}

}  // namespace

}  // namespace backlinks_panel_test
