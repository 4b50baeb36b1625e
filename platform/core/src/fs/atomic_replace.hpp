#pragma once
// The replacement behind write_atomic and copy_file: the contents go to a
// temporary file beside the target, are synced, and are renamed over it.

#include <optional>
#include <string_view>

#include "platform/fs.hpp"

namespace platform::fs::detail {

// `mode` gives the new file's permission bits; without it an existing
// regular file keeps its own and a new one gets 0666 less the umask.
Result<void> replace_atomically(const Path& path, std::string_view contents, std::optional<unsigned> mode);

}  // namespace platform::fs::detail
