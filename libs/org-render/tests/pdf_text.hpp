#pragma once
// The text of a PDF as mutool reads it, and its first page as pixels, for tests
// of the PDF export.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/fs.hpp"
#include "platform/process.hpp"

// What `mutool draw` writes to its standard output for the PDF, with `options`
// before the file and `pages` after it.
inline std::string mutool_draw(const std::string& pdf, std::vector<std::string> options, const std::string& pages = "") {
    auto dir = platform::fs::TempDir::create("quorvel-pdf-draw");
    EXPECT_TRUE(dir.ok());
    const platform::fs::Path file = dir->path() / "out.pdf";
    EXPECT_TRUE(platform::fs::write_atomic(file, pdf).ok());
    platform::process::Command command;
    command.program = "mutool";
    command.args = {"draw"};
    command.args.insert(command.args.end(), options.begin(), options.end());
    command.args.insert(command.args.end(), {"-o", "-", file.string()});
    if (!pages.empty()) command.args.push_back(pages);
    command.timeout = std::chrono::seconds(30);
    const auto run = platform::process::run(command);
    EXPECT_TRUE(run.ok() && run->success()) << (run.ok() ? run->stderr_text : run.error().message());
    return run.ok() ? run->stdout_text : std::string();
}

inline std::string pdf_text(const std::string& pdf) { return mutool_draw(pdf, {"-F", "txt"}); }

// The first page drawn at 100 dpi, as the bytes of a PNM picture.
inline std::string pdf_page_pixels(const std::string& pdf) { return mutool_draw(pdf, {"-q", "-r", "100", "-F", "pnm"}, "1"); }
