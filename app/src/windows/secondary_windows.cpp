#include "windows/secondary_windows.hpp"

#include "platform/log.hpp"

namespace quorvel {

void open_about_window(platform::App&) { platform::log::info("quorvel::windows", "The about window is not available yet"); }

void open_feedback_window(platform::App&) {
    platform::log::info("quorvel::windows", "The feedback window is not available yet");
}

}  // namespace quorvel
