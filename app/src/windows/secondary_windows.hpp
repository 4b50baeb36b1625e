#pragma once
// The about and feedback windows. They are not built yet: until they are,
// opening one only logs that it is not available.
namespace platform {
class App;
}

namespace quorvel {

void open_about_window(platform::App& app);
void open_feedback_window(platform::App& app);

}  // namespace quorvel
