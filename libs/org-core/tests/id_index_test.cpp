/*
 * Checks how ID lines are collected from Org text and folders, and how a leading tilde in a path
 * is expanded. The extraction cases work on strings alone. The scan cases build a notes folder on
 * disk, index it once and then put every question to that one index. The tilde cases change the
 * process-wide HOME variable, so a guard has to save it first and put it back afterwards.
 */
#include "org_core/link_resolver.hpp"

#include "notes_fixture.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace id_index_test {

using link_resolver::OrgIdEntry;
using link_resolver::OrgIdIndex;
using IdPairs = std::vector<std::pair<std::string, std::string>>;

TEST(IdIndexExtract, IdentifierLinesAndHeadings) {
    // The key matches in any letter case and the value is trimmed; with no heading above it, the
    // heading part is an empty string.
    EXPECT_EQ(OrgIdIndex::extract_ids_from_text(":id:    value   \n"), (IdPairs{{"value", ""}}));
    EXPECT_EQ(OrgIdIndex::extract_ids_from_text("** TODO Title   :a:b:\n:PROPERTIES:\n:ID: x\n:END:\n"),
              (IdPairs{{"x", "TODO Title   :a:b:"}}));
    // A tab after the stars starts a heading too.
    EXPECT_EQ(OrgIdIndex::extract_ids_from_text("*\tTabbed\n\n  :ID: y\n"), (IdPairs{{"y", "Tabbed"}}));
    // A value needs a blank after the key's second colon and must be a single word, so neither ID
    // line counts.
    EXPECT_TRUE(OrgIdIndex::extract_ids_from_text(":ID:nospace\n:ID: two words\n*no heading\n").empty());
    EXPECT_EQ(OrgIdIndex::extract_ids_from_text("* A\n:ID: same\n* B\n:ID: same\n"),
              (IdPairs{{"same", "A"}, {"same", "B"}}));
}

TEST(IdIndexScan, FixtureFolder) {
    NotesFolder notes;
    // Ends although "loop" and "sub/up" lead back to the top.
    const OrgIdIndex index = OrgIdIndex::scan_directory(notes.root());

    EXPECT_EQ(index.resolve_id("id-a"), (OrgIdEntry{notes.file("a.org"), "Intro"}));
    EXPECT_EQ(index.resolve_id("id-c"), (OrgIdEntry{notes.file("c.org"), "TODO Third   :x:y:"}));
    EXPECT_EQ(index.resolve_id("twice"), (OrgIdEntry{notes.file("c.org"), "Second"}));
    EXPECT_EQ(index.resolve_id("scratch"), (OrgIdEntry{notes.file(".scratch.org"), ""}));
    const auto dup = index.resolve_id("dup");
    ASSERT_TRUE(dup);
    // Both files hold this ID. Accepting either keeps the test independent of the order in which
    // the folder is walked.
    EXPECT_TRUE(dup->file == notes.file("sub/b.org") || dup->file == notes.file("meeting notes.org"));
    for (const char* absent : {"hidden", "upper", "dotorg", "bad", "ID-A"}) {
        EXPECT_EQ(index.resolve_id(absent), std::nullopt) << absent;
    }
    // Each file is indexed once, under the path met first.
    for (const auto& [id, entry] : index.ids) {
        // lexically_relative compares path text without following links, so the components show
        // the route by which the scan reached the file.
        for (const auto& part : entry.file.lexically_relative(notes.root())) {
            EXPECT_TRUE(part != "loop" && part != "up") << id << " in " << entry.file;
        }
    }
    // The five are id-a, id-c, twice, scratch and dup; a larger count means an unexpected ID got
    // in.
    EXPECT_EQ(index.ids.size(), 5u);

    EXPECT_TRUE(OrgIdIndex::scan_file(notes.file("bad.org")).empty());
    EXPECT_TRUE(OrgIdIndex::scan_directory(notes.file("missing")).ids.empty());
}

namespace {

// Restores HOME on scope exit, also when a failed ASSERT leaves the test early. An unset variable
// is kept apart from an empty one, so it ends up unset again.
class HomeGuard {
public:
    HomeGuard() {
        // The text is copied because a later setenv may invalidate the pointer that getenv
        // returned.
        if (const char* home = std::getenv("HOME")) saved_ = home;
    }
    ~HomeGuard() {
        if (saved_) ::setenv("HOME", saved_->c_str(), 1);
        else ::unsetenv("HOME");
    }
    // A copy would restore HOME a second time, at the end of its own lifetime.
    HomeGuard(const HomeGuard&) = delete;
    HomeGuard& operator=(const HomeGuard&) = delete;

private:
    std::optional<std::string> saved_;
};

}  // namespace

TEST(ExpandTilde, LeadingTildeOnly) {
    // Must come before the setenv call below, or the temporary path would be saved as the
    // original.
    HomeGuard guard;
    auto home = platform::fs::TempDir::create("home").value();
    ::setenv("HOME", home.path().c_str(), 1);
    using link_resolver::expand_tilde;
    EXPECT_EQ(expand_tilde("~"), home.path());
    EXPECT_EQ(expand_tilde("~/notes"), home.path() / "notes");
    // The extra slash has to go before joining: appending an absolute path with the / operator
    // would replace the home folder altogether.
    EXPECT_EQ(expand_tilde("~//notes"), home.path() / "notes");
    EXPECT_EQ(expand_tilde("a/~/b"), std::filesystem::path("a/~/b"));
    EXPECT_EQ(expand_tilde("~user/x"), std::filesystem::path("~user/x"));
    EXPECT_EQ(expand_tilde(""), std::filesystem::path(""));
}

}  // namespace id_index_test
