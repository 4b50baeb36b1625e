#pragma once
// A temporary home folder for tests: HOME points at a fresh folder for the
// object's lifetime (the previous value is restored after), with helpers for
// the configuration folder ~/.config/quorvel/ and fixture notes. Not thread-
// safe: HOME is process-wide, so one TempHome at a time.
#include <optional>
#include <string>
#include <string_view>

#include "platform/fs.hpp"

namespace test_support {

class TempHome {
public:
    using Path = platform::fs::Path;
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const Path& path() const { return dir_->path(); }
    // ~/.config/quorvel/, created on first use.
    Path config_dir() const;
    // Writes a file under the home folder (parents created) and returns its path.
    Path write(const std::string& relative, std::string_view text) const;
    // Writes a file of the configuration folder ("settings.json", "state.json" …).
    Path write_config(const std::string& name, std::string_view text) const;
    // The text of a file, or none when it cannot be read.
    static std::optional<std::string> read(const Path& path);

private:
    std::optional<platform::fs::TempDir> dir_;
    std::optional<std::string> saved_home_;
};

}  // namespace test_support
