// Exports to HTML, PDF and Markdown and the Markdown import of the main
// view, on the deterministic executor with fake dialogs and a temporary HOME.
#include <gtest/gtest.h>

#include <regex>

#include "export/export_commands.hpp"
#include "export/export_page.hpp"
#include "main_view_port/untitled_note.hpp"
#include "org_render/html_export.hpp"
#include "view_harness.hpp"

namespace export_commands_test {

namespace {

using quorvel::ExportFormat;

// Tests that need the main view use this fixture; googletest builds a new one for each TEST_F, so
// files, dialogs and log start afresh. The plain TESTs here call free functions and do without a
// view.
class ExportCommandsTest : public ::testing::Test, public CommandHarness {};

// A note with a path exports next to itself, its extension swapped for the format's; a note
// without one takes its folder from the settings.
TEST(ExportTargets, BesideTheNoteOrInTheSaveFolder) {
    // Has to outlive the calls below: "~" and the configuration folder are expected to resolve
    // inside this temporary home.
    test_support::TempHome home;
    settings::AppSettings s;
    auto plan = quorvel::export_target(Path("/n/notes/plan.org"), "plan.org", s, ExportFormat::pdf);
    EXPECT_EQ(plan.output, Path("/n/notes/plan.pdf"));
    EXPECT_EQ(plan.base_folder, Path("/n/notes"));
    // With no extension to swap, the new one is appended: README gives README.html.
    EXPECT_EQ(quorvel::export_target(Path("/n/README"), "README", s, ExportFormat::html).output, Path("/n/README.html"));
    s.default_save_directory = "~/Notes";
    // The display name is full of dots, and its tail must not be taken for an extension:
    // 2026.03.01_14.05 becomes 2026.03.01_14.05.md, not 2026.03.01_14.md. With no note on disk
    // there is no base folder either.
    auto untitled = quorvel::export_target(std::nullopt, "2026.03.01_14.05", s, ExportFormat::markdown);
    EXPECT_EQ(untitled.output, home.path() / "Notes/2026.03.01_14.05.md");
    EXPECT_EQ(untitled.base_folder, std::nullopt);
    s.default_save_directory = "";
    // An empty setting falls back to the configuration folder.
    EXPECT_EQ(quorvel::export_target(std::nullopt, "x", s, ExportFormat::html).output,
              home.path() / ".config/quorvel/x.html");
    // A taken name: the export takes the same free name the save will.
    s.default_save_directory = "~/Notes";
    // Only x.org is taken, x.html is free, yet the export still moves on to x_2.html. That way the
    // page and the note saved later share one stem.
    home.write("Notes/x.org", "* taken\n");
    EXPECT_EQ(quorvel::export_target(std::nullopt, "x", s, ExportFormat::html).output, home.path() / "Notes/x_2.html");
    EXPECT_EQ(quorvel::free_untitled_note_path("x", s).value(), home.path() / "Notes/x_2.org");

}

TEST(ExportTargets, TheTitleIsTheNotesOwnWhenItHasOne) {
    // Each row gives the note's path (none when untitled), its text and the title expected. The
    // keyword matches in either case, its value is trimmed, and an empty value counts as no title.
    const struct {
        const char* name;
        std::optional<Path> path;
        std::string text;
        std::string title;
    } cases[] = {
        {"the file's stem", Path("/n/plan.org"), "* Plan\n", "plan"},
        {"untitled: the display name", std::nullopt, "", "2026.03.01_14.05"},
        {"the note's title", Path("/n/plan.org"), "#+title:  The Plan  \n* Plan\n", "The Plan"},
        {"the last one counts", Path("/n/plan.org"), "#+TITLE: Old\ntext\n#+TITLE: New\n", "New"},
        {"an empty one does not", Path("/n/plan.org"), "#+TITLE:\n", "plan"},
        {"not one inside a block", Path("/n/plan.org"), "#+begin_src org\n#+TITLE: Code\n#+end_src\n", "plan"},
        {"behind a byte-order mark", Path("/n/plan.org"), "\xEF\xBB\xBF#+TITLE: Marked\n", "Marked"},
    };
    // Titled rows pass "plan.org" as the display name but expect "plan", so the fallback has to
    // drop the extension.
    for (const auto& c : cases)
        EXPECT_EQ(quorvel::export_title(c.path, c.path ? "plan.org" : "2026.03.01_14.05", c.text), c.title) << c.name;
}

// An unclosed call in raw Typst gives an error for every line after it.
TEST(ExportMessages, AReportOfManyLinesGivesItsFirst) {
    // Blank lines are left out of the count: after "a" come an empty line, "  b" and "c", which
    // makes 2 more. A trailing newline adds nothing, and an empty report stays empty.
    const std::pair<std::string, std::string> cases[] = {
        {"one line", "one line"},
        {"PDF export failed: a\n", "PDF export failed: a"},
        {"PDF export failed: a\n\n  b\nc\n", "PDF export failed: a (and 2 more)"},
        {"", ""},
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(quorvel::first_line_of_many(text), shown) << text;
}

// The whole page is spelled out, so a change to the style sheet or the markup has to be repeated
// here.
TEST(ExportPage, TwentySixLinesWithTheTitleEscaped) {
    const std::string expected =
        "<!DOCTYPE html>\n"
        "<html>\n"
        "<head>\n"
        "<meta charset=\"utf-8\" />\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\" />\n"
        "<title>a&lt;b&amp;c &quot;x&quot; &gt;</title>\n"
        "<style>\n"
        "  body { font-family: serif; max-width: 48em; margin: 2em auto; padding: 0 1em; line-height: 1.6; color: #333; }\n"
        "  h1, h2, h3, h4, h5, h6 { font-family: sans-serif; margin-top: 1.4em; }\n"
        "  pre { background: #f5f5f5; padding: 1em; overflow-x: auto; border-radius: 4px; }\n"
        "  code { background: #f5f5f5; padding: 0.2em 0.4em; border-radius: 3px; font-size: 0.9em; }\n"
        "  pre code { background: none; padding: 0; }\n"
        "  blockquote { border-left: 3px solid #ccc; margin-left: 0; padding-left: 1em; color: #666; }\n"
        "  blockquote.ai { border-left: 3px solid #9b59b6; background: #f3e8ff; padding: 0.8em 1em; border-radius: 4px; }\n"
        "  table { border-collapse: collapse; margin: 1em 0; }\n"
        "  th, td { border: 1px solid #ccc; padding: 0.4em 0.8em; }\n"
        "  th { background: #f0f0f0; }\n"
        "  .todo { color: #e00; font-weight: bold; }\n"
        "  .done { color: #080; font-weight: bold; }\n"
        "  a { color: #06c; }\n"
        "</style>\n"
        "</head>\n"
        "<body>\n"
        "<p>a<b>body</b></p>\n"
        "</body>\n"
        "</html>";
    // The title is plain text and gets escaped; the body is already HTML and must go in untouched,
    // or its tags would show as text.
    EXPECT_EQ(quorvel::html_page("a<b&c \"x\" >", "<p>a<b>body</b></p>"), expected);
    // Guards the literal above rather than the function: 26 lines with no newline after the last
    // make 25 newlines.
    EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 25);
}

// Steps through one export: the state right after the command, a second command in between, then
// the result once the executor has drained.
TEST_F(ExportCommandsTest, TheBufferIsConvertedOnThePoolAndWrittenAfter) {
    // "<" and "&" are legal in a file name, so they stay as they are in the output path and the
    // message but must be escaped in the page's title.
    auto note = home.write("notes/a<b&c.org", "* Plan\nsaved\n");
    open(note);
    edit("* Plan\nunsaved\n");
    // Dispatched without running the executor, so the conversion is still pending and the running
    // flag, the status and the absent file can be checked.
    window->dispatch_action(quorvel::ExportHtml{});
    EXPECT_TRUE(read().export_running);
    EXPECT_EQ(status(), "Exporting HTML\u2026");
    EXPECT_FALSE(std::filesystem::exists(home.path() / "notes/a<b&c.html"));
    // A second export while the first converts.
    window->dispatch_action(quorvel::ExportMarkdown{});
    // The second export is refused, not queued: no .md file turns up at the end.
    EXPECT_EQ(message(), "An export is already running");
    // Emptied here so that the sidebar refresh found later can only come from the finished export.
    log.calls.clear();
    t.run_until_parked();
    EXPECT_FALSE(read().export_running);
    // Built from the edited text, not the "saved" text on disk, so the comparison fails if the
    // export reads the file instead of the buffer.
    const std::string body = preview::html_export_body("* Plan\nunsaved\n", (home.path() / "notes").string(), "1a1a1a", 16,
                                                       preview::picture_cache_folders());
    EXPECT_EQ(status(), std::nullopt);
    EXPECT_EQ(file("notes/a<b&c.html"), quorvel::html_page("a<b&c", body));
    EXPECT_NE(file("notes/a<b&c.html")->find("<title>a&lt;b&amp;c</title>"), std::string::npos);
    EXPECT_EQ(message(), "Exported to ~/notes/a<b&c.html");
    EXPECT_TRUE(log.has("sidebar.refresh"));
    EXPECT_FALSE(std::filesystem::exists(home.path() / "notes/a<b&c.md"));
}

// A COMMENT heading and a :noexport: tag each drop the heading together with the text below it, so
// both are searched for.
TEST_F(ExportCommandsTest, TheHtmlPageLeavesOutWhatIsNotForExport) {
    auto note = home.write("notes/plan.org", "#+TITLE: The Plan\n* Shown\n* COMMENT Draft\nsecret one\n* Private :noexport:\nsecret two\n");
    open(note);
    act<quorvel::ExportHtml>();
    const auto page = file("notes/plan.html");
    ASSERT_TRUE(page);
    EXPECT_NE(page->find("<title>The Plan</title>"), std::string::npos);
    EXPECT_NE(page->find("Shown"), std::string::npos);
    for (const char* secret : {"Draft", "secret one", "Private", "secret two"}) EXPECT_EQ(page->find(secret), std::string::npos) << secret;
}

// A PDF takes seconds: the bottom line says so until the outcome replaces it,
// and a failure stays its 2 s.
TEST_F(ExportCommandsTest, APdfSaysItIsRunningAndAFailureStays) {
    auto note = home.write("notes/plan.org", "* Plan\n");
    open(note);
    window->dispatch_action(quorvel::ExportPdf{});
    EXPECT_EQ(status(), "Exporting PDF\u2026");
    t.run_until_parked();
    EXPECT_EQ(status(), std::nullopt);
    EXPECT_EQ(message(), "Exported to ~/notes/plan.pdf");

    // Raw Typst of the note's own can fail; the compiler's first line shows.
    edit("@@typst:#foo(@@ and @@typst:#bar(@@\n");
    // The first export left plan.pdf behind, so this one has to ask before it compiles anything.
    window->dispatch_action(quorvel::ExportPdf{});
    EXPECT_EQ(prompt(), "~/notes/plan.pdf exists; replace? (y/n)");
    press("y");
    t.run_until_parked();
    ASSERT_TRUE(message());
    EXPECT_TRUE(message()->starts_with("PDF export failed: Typst compilation failed: ")) << *message();
    EXPECT_EQ(message()->find('\n'), std::string::npos) << *message();
    EXPECT_NE(message()->find("error: "), std::string::npos) << *message();
    // 1900 ms is just short of the 2 s, so the failure must still be showing.
    t.advance_clock(std::chrono::milliseconds(1900));
    EXPECT_TRUE(message());
}

// "n" leaves the file as it was and says so; a capital "Y" counts as yes.
TEST_F(ExportCommandsTest, AnExistingOutputIsReplacedOnlyAfterYes) {
    auto note = home.write("notes/readme.org", "* Readme\n");
    home.write("notes/readme.md", "the readme it came from\n");
    open(note);
    act<quorvel::ExportMarkdown>();
    EXPECT_EQ(prompt(), "~/notes/readme.md exists; replace? (y/n)");
    press("n");
    EXPECT_EQ(message(), "Export cancelled");
    EXPECT_EQ(file("notes/readme.md"), "the readme it came from\n");
    act<quorvel::ExportMarkdown>();
    press("Y");
    ASSERT_TRUE(file("notes/readme.md"));
    EXPECT_NE(file("notes/readme.md")->find("Readme"), std::string::npos);
    EXPECT_EQ(message(), "Exported to ~/notes/readme.md");
}

TEST_F(ExportCommandsTest, AnUntitledNoteGoesToTheSaveFolder) {
    home.write_config("settings.json", R"({"default_save_directory": "~/Notes"})");
    edit("* Untitled\n");
    act<quorvel::ExportMarkdown>();
    ASSERT_TRUE(std::filesystem::is_directory(home.path() / "Notes"));
    std::vector<std::string> names;
    // Lists the whole folder: a single entry shows that the export created the folder and did not
    // save the note itself there.
    for (const auto& e : std::filesystem::directory_iterator(home.path() / "Notes")) names.push_back(e.path().filename());
    ASSERT_EQ(names.size(), 1u);
    // The name comes from the clock, so only its shape can be checked.
    EXPECT_TRUE(std::regex_match(names[0], std::regex(R"(\d{4}\.\d{2}\.\d{2}_\d{2}\.\d{2}\.md)"))) << names[0];
    EXPECT_EQ(message(), "Exported to ~/Notes/" + names[0]);
}

TEST_F(ExportCommandsTest, AFailedPdfLeavesNoFolder) {
    home.write_config("settings.json", R"({"default_save_directory": "~/pdf-out/"})");
    // An unknown paper size makes the compilation fail whatever the note contains.
    t.app.set_global(quorvel::SettingsGlobal{[] {
        settings::AppSettings s;
        s.pdf_page_size = "no-such-paper";
        return s;
    }()});
    edit("* Untitled\n");
    act<quorvel::ExportPdf>();
    ASSERT_TRUE(message());
    EXPECT_TRUE(message()->starts_with("PDF export failed: ")) << *message();
    EXPECT_EQ(logs.count("PDF export failed: "), 1);
    // The save folder did not exist before, so a failed export must not leave an empty one behind.
    EXPECT_FALSE(std::filesystem::exists(home.path() / "pdf-out"));
    // The flag has to be cleared on failure too, or later exports would be refused as already
    // running.
    EXPECT_FALSE(read().export_running);
}

TEST_F(ExportCommandsTest, ImportTakesAFreeNameSavesItAndMarksIt) {
    auto md = home.write("notes/readme.md", "# Readme\n\nText.\n");
    home.write("notes/readme.org", "* The other readme\n");
    // The bytes FF and FE never occur in valid UTF-8, which makes this import fail.
    auto bad = home.write("notes/bad.md", std::string("# Bad \xff\xfe\n"));
    // One answer is used per import, in order: cancelled, readme.md twice, then bad.md.
    dialogs().open_answers = {std::nullopt, std::vector<std::string>{md.string()}, std::vector<std::string>{md.string()},
                              std::vector<std::string>{bad.string()}};
    act<quorvel::ImportMarkdown>();  // cancelled
    EXPECT_FALSE(doc_path());
    EXPECT_FALSE(message());

    log.calls.clear();
    // readme.org belongs to another note, so the import takes readme_imported.org and leaves that
    // note alone.
    act<quorvel::ImportMarkdown>();
    EXPECT_EQ(doc_path(), home.path() / "notes/readme_imported.org");
    ASSERT_TRUE(file("notes/readme_imported.org"));
    EXPECT_NE(file("notes/readme_imported.org")->find("* Readme"), std::string::npos);
    EXPECT_EQ(file("notes/readme.org"), "* The other readme\n");
    EXPECT_EQ(message(), "Imported → readme_imported.org");
    EXPECT_TRUE(log.has("sidebar.refresh"));
    EXPECT_TRUE(log.has("sidebar.set_active_file readme_imported.org"));

    // Both earlier names are now taken, so a number is added.
    act<quorvel::ImportMarkdown>();
    EXPECT_EQ(doc_path(), home.path() / "notes/readme_imported_2.org");
    EXPECT_TRUE(file("notes/readme_imported_2.org"));

    // A failed import is logged once and leaves the previous note open.
    act<quorvel::ImportMarkdown>();
    ASSERT_TRUE(message());
    EXPECT_TRUE(message()->starts_with("Import failed: ")) << *message();
    EXPECT_EQ(logs.count("Failed to import markdown: "), 1);
    EXPECT_EQ(doc_path(), home.path() / "notes/readme_imported_2.org");

    // Without a dialog the path is asked in the minibuffer.
    home.write("notes/other.md", "# Other\n");
    // The prompt starts in the open note's folder. other.org is free, so the name gets no suffix.
    dialogs().unavailable = true;
    act<quorvel::ImportMarkdown>();
    EXPECT_EQ(prompt(), "Import Markdown file:");
    EXPECT_EQ(input(), "~/notes/");
    answer("~/notes/other.md");
    EXPECT_EQ(doc_path(), home.path() / "notes/other.org");
    EXPECT_EQ(message(), "Imported → other.org");
}

}  // namespace

}  // namespace export_commands_test
