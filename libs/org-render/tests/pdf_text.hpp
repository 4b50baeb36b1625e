#pragma once
// The text of a PDF as mutool reads it, for tests of the PDF export.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/fs.hpp"
#include "platform/process.hpp"

inline std::string pdf_text(const std::string& pdf) {
    auto dir = platform::fs::TempDir::create("quorvel-pdf-text");
    EXPECT_TRUE(dir.ok());
    const platform::fs::Path file = dir->path() / "out.pdf";
    EXPECT_TRUE(platform::fs::write_atomic(file, pdf).ok());
    platform::process::Command command;
    command.program = "mutool";
    command.args = {"draw", "-F", "txt", "-o", "-", file.string()};
    command.timeout = std::chrono::seconds(30);
    const auto run = platform::process::run(command);
    EXPECT_TRUE(run.ok() && run->success()) << (run.ok() ? run->stderr_text : run.error().message());
    return run.ok() ? run->stdout_text : std::string();
}
