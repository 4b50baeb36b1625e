/*
 * Points HOME at a fresh temporary folder while a TempHome exists, so that code which looks up
 * HOME works there, and puts the old value back afterwards.
 */
#include "test_support/temp_home.hpp"

#include <cstdio>
#include <cstdlib>

namespace test_support {

TempHome::TempHome() {
    // Copied before setenv, which may invalidate the pointer from getenv. If HOME was not set,
    // saved_home_ stays empty and the destructor unsets it again.
    if (const char* old = std::getenv("HOME")) saved_home_ = old;
    auto dir = platform::fs::TempDir::create("quorvel-home");
    if (!dir) {
        std::fprintf(stderr, "no temporary home folder: %s\n", dir.error().message().c_str());
        std::abort();
    }
    dir_.emplace(std::move(dir).value());
    ::setenv("HOME", dir_->path().c_str(), 1);
}

TempHome::~TempHome() {
    if (saved_home_) ::setenv("HOME", saved_home_->c_str(), 1);
    else ::unsetenv("HOME");
}

TempHome::Path TempHome::config_dir() const {
    Path dir = path() / ".config" / "quorvel";
    (void)platform::fs::create_dir_all(dir);
    return dir;
}

// relative must not start with "/", or the path join would drop the temporary home.
TempHome::Path TempHome::write(const std::string& relative, std::string_view text) const {
    Path file = path() / relative;
    (void)platform::fs::create_dir_all(file.parent_path());
    (void)platform::fs::write_atomic(file, text);
    return file;
}

TempHome::Path TempHome::write_config(const std::string& name, std::string_view text) const {
    Path file = config_dir() / name;
    (void)platform::fs::write_atomic(file, text);
    return file;
}

std::optional<std::string> TempHome::read(const Path& path) {
    auto text = platform::fs::read_bytes(path);
    if (!text) return std::nullopt;
    return std::move(text).value();
}

}  // namespace test_support
