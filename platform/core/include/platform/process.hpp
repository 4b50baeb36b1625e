#pragma once
// Running external programs: an argument vector handed to the program as is
// (no shell ever sees it), standard streams captured or discarded, and an
// optional time-out after which the program and everything it started in its
// process group are killed.

#include "platform/fs.hpp"
#include "platform/result.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::process {

enum class OutputMode { Capture, Discard };

struct Command {
    // A name looked up on PATH, or a path (containing "/") used as given;
    // a relative path is taken from the working folder.
    std::string program;
    std::vector<std::string> args;  // the arguments after the program name
    std::optional<fs::Path> working_dir;  // the caller's when absent
    // The child's environment is this process's with these set (replacing a
    // variable of the same name). A PATH given here is also the one searched.
    std::vector<std::pair<std::string, std::string>> env;
    std::optional<std::string> stdin_text;  // fed to standard input; absent: /dev/null
    OutputMode stdout_mode = OutputMode::Capture;
    OutputMode stderr_mode = OutputMode::Capture;
    std::optional<std::chrono::milliseconds> timeout;
};

struct Outcome {
    std::optional<int> exit_code;  // set when the program exited
    std::optional<int> signal;     // set when a signal ended it
    // The time-out passed before the program and its output were done, and the
    // process group was killed.
    bool timed_out = false;
    std::string stdout_text;  // empty unless captured
    std::string stderr_text;
    bool success() const { return exit_code == 0 && !timed_out; }
};

// Runs the command to its end. Errors: "Program not found: {program}" when
// there is no such executable, "Failed to enter working folder {quoted path}"
// and "Failed to run {program}" with the system error as the cause.
Result<Outcome> run(const Command& command);

// The executable file a program name stands for: a name containing "/" is
// checked as given; otherwise each folder of PATH, then each of `extra_dirs`.
std::optional<fs::Path> find_program(std::string_view name, const std::vector<fs::Path>& extra_dirs = {});

}  // namespace platform::process
