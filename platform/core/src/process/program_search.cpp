/*
 * Turns a program name into the path of an executable file. find_program takes a name with a slash
 * as a path; otherwise it hands PATH, or a system default, to search_program, which returns the
 * first candidate that is_executable_file accepts. Folders are tried in order, so an earlier one
 * hides later ones, and extra_dirs come last.
 */
#include "platform/process.hpp"

#include "process/program_search.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace platform::process {

namespace detail {

std::string default_search_path() {
    const std::size_t size = ::confstr(_CS_PATH, nullptr, 0);
    if (size == 0) return "/bin:/usr/bin";
    std::string value(size, '\0');
    ::confstr(_CS_PATH, value.data(), size);
    // The size from confstr counts the terminating NUL, which a std::string must not hold as text.
    value.resize(size - 1);
    return value;
}

bool is_executable_file(const fs::Path& path) {
    struct stat info {};
    // Folders carry execute permission too, so S_ISREG keeps them out. AT_EACCESS tests the
    // effective ids, the ones exec goes by.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) == 0;
}

std::optional<fs::Path> search_program(std::string_view name, std::string_view search_path,
                                       const std::vector<fs::Path>& extra_dirs) {
    if (name.empty()) return std::nullopt;
    // An empty search_path still gives one round, with the current folder.
    for (;;) {
        const std::size_t colon = search_path.find(':');
        std::string_view folder = search_path.substr(0, colon);
        // An empty entry means the current folder, as for the shell.
        fs::Path candidate = fs::Path(folder.empty() ? std::string_view(".") : folder) / name;
        if (is_executable_file(candidate)) return candidate;
        if (colon == std::string_view::npos) break;
        search_path.remove_prefix(colon + 1);
    }
    for (const fs::Path& folder : extra_dirs) {
        fs::Path candidate = folder / name;
        if (is_executable_file(candidate)) return candidate;
    }
    return std::nullopt;
}

}  // namespace detail

std::optional<fs::Path> find_program(std::string_view name, const std::vector<fs::Path>& extra_dirs) {
    if (name.empty()) return std::nullopt;
    if (name.find('/') != std::string_view::npos) {
        fs::Path path(name);
        return detail::is_executable_file(path) ? std::optional<fs::Path>(path) : std::nullopt;
    }
    const char* value = std::getenv("PATH");
    const std::string search_path = value != nullptr ? std::string(value) : detail::default_search_path();
    return detail::search_program(name, search_path, extra_dirs);
}

}  // namespace platform::process
