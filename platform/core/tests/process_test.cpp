/*
 * Runs real child processes and checks what comes back: exit code or signal, captured output,
 * time-outs and start failures. Tests fill in a Command, mostly through a helper that wraps a
 * shell script, and pass it to run, usually by way of a second helper that reports an error as a
 * test failure. Those that need files on disk use a fixture with its own temporary folder, where
 * they place small scripts. The environment tests change this process's own variables through
 * guards, because children inherit them and the program search reads PATH.
 */
#include "platform/process.hpp"

#include "env_guard.hpp"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace process_test {

namespace fs = platform::fs;
namespace process = platform::process;

namespace {

// The tests drive small shell scripts; the facility itself never uses a shell.
process::Command shell(std::string script) {
    process::Command command;
    command.program = "sh";
    command.args = {"-c", std::move(script)};
    return command;
}

// Uses EXPECT because gtest's ASSERT macros cannot return from a function with a result. After a
// failure the caller gets a default Outcome, so its own checks run without touching an error as a
// value.
process::Outcome run_ok(const process::Command& command) {
    auto outcome = process::run(command);
    EXPECT_TRUE(outcome.ok()) << (outcome.ok() ? "" : outcome.error().full_message());
    return outcome.ok() ? std::move(*outcome) : process::Outcome{};
}

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto made = fs::TempDir::create("quorvel-process-test");
        // A fatal failure here makes gtest skip the test body, so dir() is not used on an empty
        // optional.
        ASSERT_TRUE(made.ok());
        temp_.emplace(std::move(*made));
    }
    const fs::Path& dir() const { return temp_->path(); }
    // Writes an executable script into the bin subfolder and returns its full path. Passing a mode
    // such as 0644 gives a file that exists but cannot be run.
    fs::Path script(const std::string& name, const std::string& body, mode_t mode = 0755) {
        fs::create_dir_all(dir() / "bin").ok();
        const fs::Path path = dir() / "bin" / name;
        EXPECT_TRUE(fs::write_atomic(path, "#!/bin/sh\n" + body + "\n").ok());
        ::chmod(path.c_str(), mode);
        return path;
    }

private:
    std::optional<fs::TempDir> temp_;
};

TEST(Process, ExitCodesAndSignals) {
    struct Case {
        const char* script;
        std::optional<int> exit_code;
        std::optional<int> signal;
    };
    // In the shell, $$ is its own process id, so the last two scripts kill themselves. Exit code
    // and signal exclude each other: whichever did not happen stays empty.
    const Case cases[] = {
        {"exit 0", 0, std::nullopt},
        {"exit 3", 3, std::nullopt},
        {"exit 255", 255, std::nullopt},
        {"kill -TERM $$", std::nullopt, SIGTERM},
        {"kill -KILL $$", std::nullopt, SIGKILL},
    };
    for (const Case& c : cases) {
        const auto outcome = run_ok(shell(c.script));
        EXPECT_EQ(outcome.exit_code, c.exit_code) << c.script;
        EXPECT_EQ(outcome.signal, c.signal) << c.script;
        EXPECT_FALSE(outcome.timed_out);
        // An empty exit code is unequal to 0, so a child ended by a signal must not count as a
        // success.
        EXPECT_EQ(outcome.success(), c.exit_code == 0);
    }
}

TEST(Process, ArgumentsReachTheProgramUntouched) {
    process::Command command;
    command.program = "printf";
    // printf repeats its format for each remaining argument, so the brackets show where every
    // argument starts and ends, including the empty last one. A shell in between would have
    // expanded $HOME and the star.
    command.args = {"[%s]", "two words", "$HOME", "*", "'quote'", ""};
    const auto outcome = run_ok(command);
    EXPECT_EQ(outcome.stdout_text, "[two words][$HOME][*]['quote'][]");
}

TEST(Process, LargeOutputOnBothStreamsDoesNotDeadlock) {
    // Each stream gets far more than a pipe holds, standard error first.
    const auto outcome = run_ok(shell("head -c 1000000 /dev/zero | tr '\\0' e >&2; "
                                      "head -c 1500000 /dev/zero | tr '\\0' o; echo done >&2"));
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(outcome.stdout_text, std::string(1500000, 'o'));
    // The trailing "done" is written after all of standard output, so it shows that both streams
    // are read to their end.
    EXPECT_EQ(outcome.stderr_text, std::string(1000000, 'e') + "done\n");
}

TEST(Process, StandardInputIsFedOrNull) {
    std::string input;
    // Makes 428,890 bytes. cat echoes while it reads, so a parent that wrote everything before
    // reading would block against a cat blocked on its full output pipe.
    for (int i = 0; i < 40000; ++i) input += "line " + std::to_string(i) + "\n";
    process::Command cat;
    cat.program = "cat";
    cat.stdin_text = input;  // larger than a pipe: written while output is read
    EXPECT_EQ(run_ok(cat).stdout_text, input);

    // An empty string is still an input: the child gets end of file at once. That differs from an
    // unset optional, tested next, though cat behaves alike in both cases.
    cat.stdin_text = std::string();
    EXPECT_EQ(run_ok(cat).stdout_text, "");
    cat.stdin_text.reset();  // /dev/null
    const auto from_null = run_ok(cat);
    EXPECT_EQ(from_null.exit_code, 0);
    EXPECT_EQ(from_null.stdout_text, "");
}

TEST(Process, ProgramThatIgnoresItsInputEndsCleanly) {
    // The unread input gives EPIPE here; it must neither kill this process nor hang.
    auto command = shell("exec 0<&-; echo closed");
    // 4 MiB cannot fit in a pipe of default size, so the write is sure to run into the closed end.
    command.stdin_text = std::string(4 << 20, 'x');
    const auto outcome = run_ok(command);
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(outcome.stdout_text, "closed\n");
}

TEST(Process, DiscardedStreamsAreEmpty) {
    auto command = shell("echo out; echo err >&2");
    // The two modes are independent: discarding one stream must leave the other captured.
    command.stdout_mode = process::OutputMode::Discard;
    auto outcome = run_ok(command);
    EXPECT_EQ(outcome.stdout_text, "");
    EXPECT_EQ(outcome.stderr_text, "err\n");
    command.stdout_mode = process::OutputMode::Capture;
    command.stderr_mode = process::OutputMode::Discard;
    outcome = run_ok(command);
    EXPECT_EQ(outcome.stdout_text, "out\n");
    EXPECT_EQ(outcome.stderr_text, "");
}

// Accepts a zombie as dead, because the killed sleeper is a grandchild that this process cannot
// reap, and its entry may linger until its new parent does so.
bool gone_or_zombie(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return true;
    // The line reads like "4321 (sleep) S ...", with the state letter two places after the closing
    // parenthesis. The search runs from the end because a program name may itself contain
    // parentheses.
    const auto close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

TEST(Process, TimeOutKillsTheWholeGroup) {
    // The shell starts a sleeper and waits; both belong to the child's group.
    auto command = shell("sleep 30 & echo $!; wait");
    command.timeout = std::chrono::milliseconds(200);
    const auto started = std::chrono::steady_clock::now();
    const auto outcome = run_ok(command);
    // Well under the sleeper's 30 seconds, so run cannot have waited for it. The sleeper also
    // holds the output pipe open, which is why killing the shell alone would not be enough.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_TRUE(outcome.timed_out);
    EXPECT_FALSE(outcome.success());
    EXPECT_EQ(outcome.signal, SIGKILL);
    // Output captured before the time-out must be kept; here it holds the sleeper's id. Stopping
    // on empty text also keeps stoi from throwing.
    ASSERT_FALSE(outcome.stdout_text.empty());
    const pid_t sleeper = static_cast<pid_t>(std::stoi(outcome.stdout_text));
    // SIGKILL was sent before run returned; give the kernel a moment to finish it.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Polls with a limit, so a sleeper that survives fails the check below and does not hang the
    // test.
    while (!gone_or_zombie(sleeper) && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(gone_or_zombie(sleeper));
}

TEST(Process, FinishingInTimeIsNotATimeOut) {
    auto command = shell("echo quick");
    command.timeout = std::chrono::seconds(20);
    const auto outcome = run_ok(command);
    EXPECT_FALSE(outcome.timed_out);
    EXPECT_TRUE(outcome.success());
    EXPECT_EQ(outcome.stdout_text, "quick\n");
}

TEST_F(ProcessTest, WorkingFolderIsHonoured) {
    auto command = shell("pwd -P");
    command.working_dir = dir();
    // pwd -P prints the path with symbolic links resolved, so the expected path must be resolved
    // too in case the temporary folder lies behind a link.
    EXPECT_EQ(run_ok(command).stdout_text, fs::canonical_or_self(dir()).native() + "\n");

    // A relative program path is taken from the working folder.
    script("here.sh", "echo from-here");
    process::Command relative;
    relative.program = "./bin/here.sh";
    relative.working_dir = dir();
    EXPECT_EQ(run_ok(relative).stdout_text, "from-here\n");

    // The shell itself exists, so the error must name the folder and not the program.
    command.working_dir = dir() / "missing";
    auto failed = process::run(command);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().full_message(), "Failed to enter working folder " + fs::quoted(dir() / "missing") +
                                                 ": No such file or directory (os error 2)");
}

TEST_F(ProcessTest, EnvironmentAdditions) {
    EnvGuard guard("QUORVEL_INHERITED");
    guard.set("from parent");
    auto command = shell("printf '%s|%s|%s' \"$QUORVEL_INHERITED\" \"$QUORVEL_ADDED\" \"$QUORVEL_REPLACED\"");
    EnvGuard replaced("QUORVEL_REPLACED");
    replaced.set("old");
    // Additions are laid over the inherited environment: the first variable passes through, the
    // second is new, and the third wins over the parent's "old".
    command.env = {{"QUORVEL_ADDED", "new"}, {"QUORVEL_REPLACED", "replaced"}};
    EXPECT_EQ(run_ok(command).stdout_text, "from parent|new|replaced");

    // A PATH among the additions is the one searched.
    script("only-here", "echo found on the given path");
    process::Command local;
    local.program = "only-here";
    // The folder is on the command's PATH only, so a search using the parent's PATH would fail.
    // The script still starts because its first line names /bin/sh in full.
    local.env = {{"PATH", (dir() / "bin").native()}};
    EXPECT_EQ(run_ok(local).stdout_text, "found on the given path\n");
}

TEST_F(ProcessTest, ProgramNotFound) {
    process::Command command;
    command.program = "quorvel-no-such-program";
    auto missing = process::run(command);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().full_message(), "Program not found: quorvel-no-such-program");

    // A path with slashes that leads nowhere gives the same message as a bare name that the search
    // does not find.
    command.program = (dir() / "nothing-here").native();
    EXPECT_EQ(process::run(command).error().full_message(), "Program not found: " + command.program);

    // The file exists but lacks the execute bit, so the system's reason is reported and not "not
    // found".
    command.program = script("not-executable", "exit 0", 0644).native();
    auto refused = process::run(command);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().full_message(), "Failed to run " + command.program + ": Permission denied (os error 13)");
}

TEST_F(ProcessTest, FindProgramSearchesPathThenExtraFolders) {
    EXPECT_TRUE(process::find_program("sh").has_value());
    // Checked before the script exists, so the later hits must come from the folders given and not
    // from a tool already installed.
    EXPECT_EQ(process::find_program("quorvel-tool"), std::nullopt);
    const fs::Path tool = script("quorvel-tool", "exit 0");
    script("plain-file", "exit 0", 0644);
    // A missing folder in the list is passed over, and the result is the full path of the match.
    EXPECT_EQ(process::find_program("quorvel-tool", {dir() / "nowhere", dir() / "bin"}), tool);
    EXPECT_EQ(process::find_program("plain-file", {dir() / "bin"}), std::nullopt);
    EXPECT_EQ(process::find_program(tool.native()), tool);
    EXPECT_EQ(process::find_program((dir() / "bin").native()), std::nullopt);  // a folder is no program
    EXPECT_EQ(process::find_program(""), std::nullopt);

    EnvGuard path("PATH");
    // PATH is read at the time of the call: the same bare name found nothing earlier in this test.
    // The leading folder that does not exist must not end the search.
    path.set("/nonexistent:" + (dir() / "bin").native());
    EXPECT_EQ(process::find_program("quorvel-tool"), tool);
}

}  // namespace

}  // namespace process_test
