#pragma once
// The text of a PDF as mutool reads it, its first page as pixels and its
// objects, for tests of the PDF export.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/fs.hpp"
#include "platform/process.hpp"

// What mutool writes to its standard output for the PDF: `before` and
// `after` are its arguments around the file's name.
inline std::string mutool_output(const std::string& pdf, std::vector<std::string> before,
                                 const std::vector<std::string>& after = {}) {
    auto dir = platform::fs::TempDir::create("quorvel-pdf-mutool");
    EXPECT_TRUE(dir.ok());
    const platform::fs::Path file = dir->path() / "out.pdf";
    EXPECT_TRUE(platform::fs::write_atomic(file, pdf).ok());
    platform::process::Command command;
    command.program = "mutool";
    command.args = std::move(before);
    command.args.push_back(file.string());
    command.args.insert(command.args.end(), after.begin(), after.end());
    command.timeout = std::chrono::seconds(30);
    const auto run = platform::process::run(command);
    EXPECT_TRUE(run.ok() && run->success()) << (run.ok() ? run->stderr_text : run.error().message());
    return run.ok() ? run->stdout_text : std::string();
}

inline std::string pdf_text(const std::string& pdf) { return mutool_output(pdf, {"draw", "-F", "txt", "-o", "-"}); }

// The first page drawn at 100 dpi, as the bytes of a PNM picture.
inline std::string pdf_page_pixels(const std::string& pdf) {
    return mutool_output(pdf, {"draw", "-q", "-r", "100", "-F", "pnm", "-o", "-"}, {"1"});
}

// Every object of the file on a line of its own (link annotations among them).
inline std::string pdf_objects(const std::string& pdf) { return mutool_output(pdf, {"show"}, {"grep"}); }
