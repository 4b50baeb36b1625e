#pragma once
// A small notes folder made on disk for the ID index and graph tests: a
// dot-folder, a file that is not UTF-8, a file with a capital extension,
// duplicate IDs and symbolic links that lead back up the tree.

#include "platform/fs.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

class NotesFolder {
public:
    NotesFolder() : dir_(platform::fs::TempDir::create("org-links").value()) {
        root_ = platform::fs::canonical_or_self(dir_.path());
        write(".scratch.org", ":ID: scratch\n[[Alpha]]\n");
        write("a.org",
              "#+TITLE: Alpha\n#+FILETAGS: :work:home:\n* Intro\n:PROPERTIES:\n:ID: id-a\n:END:\n"
              "See [[file:sub/b.org::*Intro]], [[Meeting Notes]], [[id:id-c]], [[https://x.org]],\n"
              "[[mailto:someone]], [[a.org]], [[file:::x]], [[bad.org]], [[file:sub/b.org]], [[id:nowhere]].\n");
        write("bad.org", std::string(":ID: bad\n[[a.org]] \xff\xfe\n"));
        write("c.org",
              "#+filetags: work\n* First\n:ID: twice\n** TODO Third   :x:y:\n:PROPERTIES:\n:ID: id-c\n:END:\n"
              "* Second\n:ID: twice\n");
        write("meeting notes.org", "* TODO [#A] Project X [2/5]\n:PROPERTIES:\n:ID: dup\n:END:\n");
        write("notes.ORG", ":ID: upper\n[[a.org]]\n");
        write(".org", ":ID: dotorg\n");
        write(".git/x.org", ":ID: hidden\n[[../a.org]]\n");
        write("sub/b.org", "* Intro\n:PROPERTIES:\n:ID: dup\n:END:\n[[../a.org]] [[Project X]] [[*project x]]\n");
        std::filesystem::create_directory_symlink(root_, root_ / "loop");
        std::filesystem::create_directory_symlink("..", root_ / "sub" / "up");
    }

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path file(std::string_view relative) const { return root_ / relative; }

private:
    void write(std::string_view relative, std::string_view contents) {
        const auto path = root_ / relative;
        ASSERT_TRUE(platform::fs::create_dir_all(path.parent_path()).ok());
        ASSERT_TRUE(platform::fs::write_atomic(path, contents).ok());
    }

    platform::fs::TempDir dir_;
    std::filesystem::path root_;
};
