// Starting a program with posix_spawn and collecting its output and status.
#include "platform/process.hpp"

#include "os_error.hpp"
#include "process/environment.hpp"
#include "process/program_search.hpp"
#include "unique_fd.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include <fmt/format.h>

namespace platform::process {

using platform::detail::last_os_error;
using platform::detail::os_error;
using platform::detail::UniqueFd;

namespace {

using SteadyClock = std::chrono::steady_clock;

struct Pipe {
    UniqueFd read;
    UniqueFd write;
};

Result<Pipe> make_pipe() {
    int fds[2];
    // pipe2 sets the flag as it opens the ends, so a child started by another thread in between
    // cannot inherit them. dup2 in the child leaves the flag off on the copy.
    if (::pipe2(fds, O_CLOEXEC) != 0) return last_os_error();
    return Pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

void set_nonblocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Writing to a pipe whose reader has gone raises SIGPIPE, which would end this
// process. The signal is blocked in this thread while the child's input is
// written, and a SIGPIPE raised meanwhile is taken off the pending set.
class SigpipeBlock {
public:
    SigpipeBlock() {
        sigemptyset(&pipe_set_);
        sigaddset(&pipe_set_, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &pipe_set_, &old_mask_);
        sigset_t pending;
        sigpending(&pending);
        // A SIGPIPE pending before this point is not ours; the destructor then leaves it in place.
        was_pending_ = sigismember(&pending, SIGPIPE) == 1;
    }
    ~SigpipeBlock() {
        if (!was_pending_) {
            const timespec zero{0, 0};
            // Done before the old mask returns, since unblocking with the signal pending would
            // deliver it. The zero time-out ends the call at once when nothing is pending.
            while (::sigtimedwait(&pipe_set_, nullptr, &zero) == SIGPIPE) {
            }
        }
        ::pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
    }
    SigpipeBlock(const SigpipeBlock&) = delete;
    SigpipeBlock& operator=(const SigpipeBlock&) = delete;

private:
    sigset_t pipe_set_;
    sigset_t old_mask_;
    bool was_pending_ = false;
};

// Ties the spawn actions and attributes to a scope, so the early returns in run() release them. A
// copy would destroy the same C structures twice.
class SpawnSetup {
public:
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions_);
        posix_spawnattr_init(&attributes_);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attributes_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
};

// Reads what is there without blocking; closes the descriptor at the end of the stream.
void drain(UniqueFd& fd, std::string& out) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        fd.reset();  // end of stream or a read error
        return;
    }
}

// Writes as much of `text` as the pipe takes now. The caller keeps `written` between calls: with
// 100000 bytes and room for 65536, the first call leaves it at 65536 and the next goes on from
// there. An empty text closes the descriptor at once, so the program sees an empty input.
void feed(UniqueFd& fd, std::string_view text, std::size_t& written) {
    while (written < text.size()) {
        const ssize_t n = ::write(fd.get(), text.data() + written, text.size() - written);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        fd.reset();  // the program closed its input (EPIPE): it wants no more
        return;
    }
    fd.reset();  // all written: the program sees the end of its input
}

bool has_exited_without_reaping(pid_t pid) {
    // WNOWAIT leaves the child a zombie, so its pid and group id stay taken until run() reaps it.
    // With WNOHANG, waitid also returns 0 for a child still running; si_pid, zeroed here, then
    // stays 0 and tells the cases apart.
    siginfo_t info {};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

Error not_found(const std::string& program) { return Error(fmt::format("Program not found: {}", program)); }

// The path handed to posix_spawn.
Result<fs::Path> resolve_program(const Command& command, const std::vector<std::string>& environment) {
    const std::string& program = command.program;
    if (program.empty()) return not_found(program);
    if (program.find('/') != std::string::npos) {
        fs::Path path(program);
        // The child changes folder before exec, so `bin/tool` with working folder `/srv/app` is
        // looked for at `/srv/app/bin/tool`.
        const fs::Path seen_from = path.is_relative() && command.working_dir ? *command.working_dir / path : path;
        if (!fs::exists(seen_from)) return not_found(program);
        return path;  // relative paths resolve in the child, after it changed folder
    }
    // PATH comes from the child's environment, so a PATH in command.env decides where the program
    // is found.
    const auto search_path = detail::environment_value(environment, "PATH");
    auto found = detail::search_program(program, search_path ? *search_path : detail::default_search_path(), {});
    if (!found) return not_found(program);
    // A PATH entry such as "." is relative to this process's folder. The child may change folder
    // before exec, so the path is made absolute here.
    if (found->is_relative()) {
        std::error_code ec;
        fs::Path absolute = std::filesystem::absolute(*found, ec);
        if (!ec) return absolute;
    }
    return *found;
}

// Tested up front so the error can name the folder; posix_spawn would return only an error number.
Result<void> check_working_dir(const fs::Path& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
        return Error(fmt::format("Failed to enter working folder {}", fs::quoted(folder)), last_os_error());
    if (!S_ISDIR(info.st_mode))
        return Error(fmt::format("Failed to enter working folder {}", fs::quoted(folder)), os_error(ENOTDIR));
    return success();
}

// Called through syscall: the C library's wrapper is newer than some systems we
// build on (and its 2.36 header lacks C linkage). -1 when the kernel has none.
int open_pidfd(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

// A child that calls exit(3) gives exit_code 3; one ended by SIGKILL gives signal 9.
Outcome outcome_of(int status) {
    Outcome outcome;
    if (WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    return outcome;
}

}  // namespace

Result<Outcome> run(const Command& command) {
    const std::vector<std::string> environment = detail::merged_environment(command.env);
    auto program = resolve_program(command, environment);
    if (!program.ok()) return program.error();
    if (command.working_dir) {
        if (auto usable = check_working_dir(*command.working_dir); !usable.ok()) return usable.error();
    }
    const auto spawn_failed = [&](Error cause) {
        return Error(fmt::format("Failed to run {}", command.program), std::move(cause));
    };

    SpawnSetup setup;
    posix_spawn_file_actions_t* actions = &setup.actions_;

    UniqueFd stdin_write, stdout_read, stderr_read;
    std::vector<UniqueFd> child_ends;  // closed in this process once the child runs
    if (command.stdin_text) {
        auto pipe = make_pipe();
        if (!pipe.ok()) return spawn_failed(pipe.error());
        // The dup2 is only recorded here and runs in the child, so the read end must stay open
        // until posix_spawn returns; child_ends holds it.
        posix_spawn_file_actions_adddup2(actions, pipe->read.get(), STDIN_FILENO);
        child_ends.push_back(std::move(pipe->read));
        stdin_write = std::move(pipe->write);
    } else {
        posix_spawn_file_actions_addopen(actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    // Sets up one output stream. With Discard, `parent_end` stays invalid, which the loop below
    // takes as a finished stream.
    const auto output = [&](OutputMode mode, int target, UniqueFd& parent_end) -> Result<void> {
        if (mode == OutputMode::Discard) {
            posix_spawn_file_actions_addopen(actions, target, "/dev/null", O_WRONLY, 0);
            return success();
        }
        auto pipe = make_pipe();
        if (!pipe.ok()) return pipe.error();
        posix_spawn_file_actions_adddup2(actions, pipe->write.get(), target);
        child_ends.push_back(std::move(pipe->write));
        parent_end = std::move(pipe->read);
        return success();
    };
    if (auto made = output(command.stdout_mode, STDOUT_FILENO, stdout_read); !made.ok())
        return spawn_failed(made.error());
    if (auto made = output(command.stderr_mode, STDERR_FILENO, stderr_read); !made.ok())
        return spawn_failed(made.error());
    // Descriptors another thread opened without close-on-exec stay out of the child.
    posix_spawn_file_actions_addclosefrom_np(actions, STDERR_FILENO + 1);
    if (command.working_dir) posix_spawn_file_actions_addchdir_np(actions, command.working_dir->c_str());

    // Its own process group, so a time-out can end everything it started; a clean
    // signal mask and default SIGPIPE whatever this process uses.
    posix_spawnattr_t* attributes = &setup.attributes_;
    posix_spawnattr_setflags(attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // Group 0 means a new group whose id is the child's pid, which is why kill(-pid) reaches it.
    posix_spawnattr_setpgroup(attributes, 0);
    sigset_t mask;
    sigemptyset(&mask);
    posix_spawnattr_setsigmask(attributes, &mask);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(attributes, &defaults);

    // argv and envp borrow the characters of `command` and `environment`, which outlive the spawn.
    // argv[0] is the name as the caller gave it, not the resolved path.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(command.program.c_str()));
    for (const std::string& arg : command.args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);

    std::optional<SigpipeBlock> sigpipe_block;
    if (stdin_write.valid()) sigpipe_block.emplace();

    const auto started = SteadyClock::now();
    pid_t pid = 0;
    const int spawn_error = ::posix_spawn(&pid, program->c_str(), actions, attributes, argv.data(), envp.data());
    // A write end left open here would keep the output pipes from ever reporting their end, and a
    // read end left open would keep feed() from getting EPIPE.
    child_ends.clear();
    if (spawn_error != 0) return spawn_failed(os_error(spawn_error));

    // Readable when the child ends; without pidfd (old kernels) the loop polls.
    UniqueFd exit_fd(open_pidfd(pid));
    // O_NONBLOCK applies to one end of a pipe, so the child's ends still block as programs expect.
    for (UniqueFd* fd : {&stdin_write, &stdout_read, &stderr_read})
        if (fd->valid()) set_nonblocking(fd->get());

    const std::string_view input = command.stdin_text ? std::string_view(*command.stdin_text) : std::string_view();
    std::size_t input_written = 0;
    Outcome collected;
    bool exited = false;
    // Serves the streams and the exit together, so a full pipe cannot hold up both sides. A
    // process the child left behind may keep a pipe open, so `exited` alone does not end the loop;
    // the time-out still counts then and can set timed_out for a child that ended by itself.
    for (;;) {
        if (!exited && !exit_fd.valid()) exited = has_exited_without_reaping(pid);
        const bool streams_open = stdin_write.valid() || stdout_read.valid() || stderr_read.valid();
        if (exited && !streams_open) break;

        int wait_ms = -1;
        if (command.timeout) {
            const auto remaining = started + *command.timeout - SteadyClock::now();
            if (remaining <= SteadyClock::duration::zero()) {
                // The leader is not reaped yet, so its group id cannot have been reused.
                ::kill(-pid, SIGKILL);
                collected.timed_out = true;
                break;
            }
            // Rounded up: 0.4 ms rounded down would be 0, and poll would spin until the time is
            // up.
            wait_ms = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(remaining).count());
        }
        // No descriptor announces the exit here, so poll wakes within 10 ms: without a time-out it
        // waits 10, with 3 ms left it waits 3.
        if (!exited && !exit_fd.valid()) wait_ms = wait_ms < 0 ? 10 : std::min(wait_ms, 10);

        pollfd fds[4];
        nfds_t count = 0;
        const auto add = [&](const UniqueFd& fd, short events) {
            if (fd.valid()) fds[count++] = pollfd{fd.get(), events, 0};
        };
        add(stdin_write, POLLOUT);
        add(stdout_read, POLLIN);
        add(stderr_read, POLLIN);
        // A pidfd stays readable after the exit, so watching it further would make poll return at
        // once in every round.
        if (!exited) add(exit_fd, POLLIN);
        if (::poll(fds, count, wait_ms) < 0) {
            if (errno == EINTR) continue;
            // Saved before kill and waitpid can change errno.
            const Error failure = last_os_error();
            ::kill(-pid, SIGKILL);
            int ignored = 0;
            while (::waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
            }
            return spawn_failed(failure);
        }
        for (nfds_t i = 0; i < count; ++i) {
            // Any event counts: a closed pipe may report POLLHUP without POLLIN, and drain() then
            // reads the end of the stream.
            if (fds[i].revents == 0) continue;
            if (fds[i].fd == stdin_write.get()) feed(stdin_write, input, input_written);
            else if (fds[i].fd == stdout_read.get()) drain(stdout_read, collected.stdout_text);
            else if (fds[i].fd == stderr_read.get()) drain(stderr_read, collected.stderr_text);
            else if (fds[i].fd == exit_fd.get()) exited = true;
        }
    }
    stdin_write.reset();
    stdout_read.reset();
    stderr_read.reset();

    int status = 0;
    // After a normal end the child is already a zombie and this returns at once; after a time-out
    // it waits for SIGKILL to take effect.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return spawn_failed(last_os_error());
    }
    Outcome outcome = outcome_of(status);
    // A time-out is a successful result with timed_out set and the output read so far.
    outcome.timed_out = collected.timed_out;
    outcome.stdout_text = std::move(collected.stdout_text);
    outcome.stderr_text = std::move(collected.stderr_text);
    return outcome;
}

}  // namespace platform::process
