#pragma once
// What the kit's demo programs share: the real backend started with the kit
// initialised, the --state FILE option, and the state they report to the
// end-to-end tests, written whole (temporary file, then rename) and only when
// it changed.

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "base/init.hpp"
#include "platform/sdl_platform.hpp"

namespace demo {

// The path after "--state", or empty.
inline std::string state_path(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--state") return argv[i + 1];
    return {};
}

// The backend with the kit initialised; null (after saying why) when there is no display.
inline std::unique_ptr<platform::SdlPlatform> start_kit() {
    auto platform = platform::SdlPlatform::create();
    if (!platform) {
        std::fprintf(stderr, "%s\n", platform.error().message().c_str());
        return nullptr;
    }
    base::init((*platform)->app());
    return std::move(*platform);
}

// Text on one line of a state file: line breaks written as backslash n, backslashes doubled.
inline std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += "\\n";
        else if (c == '\\') out += "\\\\";
        else out += c;
    }
    return out;
}

struct StateWriter {
    std::string path, written;
    void write(const std::string& text) {
        if (path.empty() || text == written) return;
        std::ofstream out(path + ".tmp");
        out << text;
        out.close();
        std::rename((path + ".tmp").c_str(), path.c_str());
        written = text;
    }
};

}  // namespace demo
