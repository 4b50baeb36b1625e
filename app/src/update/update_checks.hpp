#pragma once
// The two update checks, automatic (five seconds after start-up) and manual
// (`quorvel::CheckForUpdates`). Both ask the update service with the running
// version and return at once; the answer comes back to the UI thread.
//
// Automatic: a found update becomes the main view's pending update (the
// header's "Update" button), unless the view is gone. Manual: a found update's
// release page opens in the browser (https only); none logs "No update
// available (current: 0.1.11)". A build without a manifest URL makes no
// request at all; its manual check says so on the main window's bottom line
// (`no_update_source_message`). UI thread only.
#include <memory>
#include <string_view>

namespace platform {
class App;
}

namespace quorvel {

class MainViewCell;

inline constexpr std::string_view no_update_source_message =
    "Update checks are not available in this build";

void run_automatic_update_check(platform::App& app, std::shared_ptr<const MainViewCell> cell);
void start_manual_update_check(platform::App& app);

}  // namespace quorvel
