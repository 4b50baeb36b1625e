// The header's name of a note: enough of its path to tell notes of one name apart.
#include "main_view/header_name.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace header_name_test {

namespace {

TEST(HeaderName, ThePathBelowTheNotesFolder) {
    struct Case {
        std::optional<quorvel::Path> file;
        const char* folder;
        std::string expected;
    };
    const Case cases[] = {
        {std::nullopt, "/srv/notes", "Untitled"},
        {quorvel::Path("/srv/notes/a.org"), "/srv/notes", "a.org"},
        {quorvel::Path("/srv/notes/a.org"), "/srv/notes/", "a.org"},
        // Two notes of one name in different folders.
        {quorvel::Path("/srv/notes/projects/index.org"), "/srv/notes/", "projects/index.org"},
        {quorvel::Path("/srv/notes/work/2026/index.org"), "/srv/notes", "work/2026/index.org"},
        // A folder that only starts with the notes folder's name is outside it.
        {quorvel::Path("/srv/notes-old/index.org"), "/srv/notes", "index.org"},
        {quorvel::Path("/tmp/index.org"), "/srv/notes", "index.org"},
        {quorvel::Path("/tmp/index.org"), "", "index.org"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quorvel::header_name(c.file, c.file ? c.file->filename().string() : "Untitled", c.folder), c.expected)
            << (c.file ? c.file->string() : "untitled") << " in " << c.folder;
}

}  // namespace

}  // namespace header_name_test
