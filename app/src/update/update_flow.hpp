#pragma once
// The header's update button and what its clicks start.
//
// "Update": without an archive, without a signature or without a release key
// built in, or when the running installation cannot be told, the release page
// opens in the browser. Otherwise the update task runs: the header says
// "Downloading updates..." (the button disabled) while the archive downloads
// and, on a worker thread, is verified, unpacked and put in place; the UI
// thread never waits. A failure gives "Update" back and opens the release
// page; success shows "Restart to update". The download folder is gone when
// the task ends, on every path.
//
// "Restart to update": the quit command's saves, then the application quits
// and `main` starts the remembered program again in place of this process.
//
// The task holds the view weakly: a view gone meanwhile only loses the
// header's states. UI thread only.
#include <functional>

#include "main_view_port/main_view_port.hpp"

namespace quorvel {

// The quit command's saves, then `leave` instead of quitting (`save_then_leave`
// of commands/file_commands.hpp).
using SaveThenLeave = void (*)(MainViewPort& view, platform::Window& window, ViewContext& cx,
                               std::function<void(MainViewPort&)> leave);

void click_update(MainViewPort& view, ViewContext& cx);
void click_restart(MainViewPort& view, platform::Window& window, ViewContext& cx, SaveThenLeave save_then_leave);

}  // namespace quorvel
