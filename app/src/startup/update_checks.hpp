#pragma once
// The two update checks, automatic (five seconds after start-up) and manual
// (`quorvel::CheckForUpdates`). The update service does not exist yet: until it
// does, both behave as a check that found nothing, without any network access.
namespace platform {
class App;
}

namespace quorvel {

class MainViewCell;

void run_automatic_update_check(platform::App& app, const MainViewCell& cell);
void start_manual_update_check(platform::App& app);

}  // namespace quorvel
