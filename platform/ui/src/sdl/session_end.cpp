#include "sdl/session_end.hpp"

#include <X11/Xlib.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace platform {

namespace {

// Only async-signal-safe calls: the SIGTERM handler in place does the rest.
void hangup_to_termination(int) {
    const int saved_errno = errno;
    ::kill(::getpid(), SIGTERM);
    errno = saved_errno;
}

std::function<void()>& lost_handler() {
    static std::function<void()> handler;
    return handler;
}
std::thread::id ui_thread;
std::atomic<bool> lost_seen{false};

[[noreturn]] void end_process() {
    static constexpr char message[] = "quorvel: the connection to the X server was lost\n";
    (void)!::write(STDERR_FILENO, message, sizeof message - 1);
    std::_Exit(1);
}

int x_connection_lost(Display*) {
    if (std::this_thread::get_id() != ui_thread) {
        // The UI thread's next read of the connection fails as well and keeps
        // the edits; should it be stuck, this thread ends the process.
        std::this_thread::sleep_for(std::chrono::seconds(5));
        end_process();
    }
    // Xlib calls this handler again if the code below makes an X request.
    if (!lost_seen.exchange(true) && lost_handler()) lost_handler()();
    end_process();
}

}  // namespace

void pass_hangup_on_as_termination() {
    struct sigaction current {};
    if (::sigaction(SIGHUP, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = hangup_to_termination;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGHUP, &action, nullptr);
}

void on_lost_x_connection(std::function<void()> on_lost) {
    ui_thread = std::this_thread::get_id();
    lost_handler() = std::move(on_lost);
    XSetIOErrorHandler(x_connection_lost);
}

}  // namespace platform
