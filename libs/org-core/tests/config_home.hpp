/*
 * A fixture for tests that touch files under the home folder: SetUp swaps the environment
 * variable, the helpers build paths and read or write below the new folder, and TearDown undoes
 * the swap. The variable belongs to the whole process, so such tests must not run in parallel
 * threads.
 */
#pragma once
// Points HOME at a fresh temporary folder for one test and restores it after,
// so nothing here ever reads or writes the real configuration folder.

#include "platform/fs.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

class ConfigHomeTest : public ::testing::Test {
protected:
    using Path = platform::fs::Path;

    void SetUp() override {
        // Saved before anything can fail, because TearDown also runs after a failed SetUp. The
        // text is copied, as setenv may invalidate the pointer.
        if (const char* old = std::getenv("HOME")) saved_home_ = old;
        auto dir = platform::fs::TempDir::create("org-core-home");
        ASSERT_TRUE(dir.ok()) << dir.error().full_message();
        home_.emplace(std::move(dir).value());
        ::setenv("HOME", home_->path().c_str(), 1);
    }
    void TearDown() override {
        // A variable that was unset before is removed again, not left empty.
        if (saved_home_) ::setenv("HOME", saved_home_->c_str(), 1);
        else ::unsetenv("HOME");
    }

    const Path& home() const { return home_->path(); }
    Path config() const { return home() / ".config" / "quorvel"; }
    void make_config_dir() const { ASSERT_TRUE(platform::fs::create_dir_all(config()).ok()); }

    static std::string read(const Path& path) {
        auto text = platform::fs::read_bytes(path);
        return text.ok() ? std::move(text).value() : std::string("<unreadable>");
    }
    static void write(const Path& path, std::string_view text) {
        ASSERT_TRUE(platform::fs::write_atomic(path, text).ok());
    }

private:
    std::optional<std::string> saved_home_;
    std::optional<platform::fs::TempDir> home_;
};
