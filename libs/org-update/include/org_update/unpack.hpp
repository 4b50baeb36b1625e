#pragma once
// Unpacking an update archive (zip) into a folder of our own, writing nothing
// outside it. Every entry is checked before anything of it is written: a path
// that is absolute or has a ".." component, a symbolic or hard link, a
// device, FIFO or socket refuses the whole archive, as do more than
// `max_entries` entries or more than `max_bytes` unpacked. On a refusal the
// caller removes the folder; what was written so far lies only inside it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/fs.hpp"

namespace update {

struct UnpackLimits {
    std::uint64_t max_bytes = 2ull * 1024 * 1024 * 1024;
    std::size_t max_entries = 100'000;
};

enum class EntryKind { regular, directory, symlink, hardlink, other };

// The entry's path made relative and plain ("./a//b" → "a/b"; "" for the
// archive's root itself), or why it is refused.
platform::Result<std::string> checked_entry_path(std::string_view path, EntryKind kind);

platform::Result<void> unpack_archive(std::string_view archive, const platform::fs::Path& into,
                                      const UnpackLimits& limits = {});

}  // namespace update
