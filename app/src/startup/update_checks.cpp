/*
 * Answers both update checks without asking a service: the automatic one does nothing, the manual
 * one logs a line.
 */
#include "startup/update_checks.hpp"

#include "platform/log.hpp"
#include "startup/app_globals.hpp"

namespace quorvel {

void run_automatic_update_check(platform::App&, const MainViewCell&) {}

void start_manual_update_check(platform::App&) {
    platform::log::info("quorvel::update", "No update available (current: {})", app_version);
}

}  // namespace quorvel
