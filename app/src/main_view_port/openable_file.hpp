#pragma once
// Nothing but a regular file is opened: a FIFO or a device would block the UI thread.
#include "paths/paths.hpp"
#include "platform/result.hpp"

namespace quorvel {

platform::Result<void> openable_file(const Path& path);

}  // namespace quorvel
