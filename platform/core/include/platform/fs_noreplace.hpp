#pragma once
// File operations that never replace an existing entry: creating a new file,
// renaming onto a free name and swapping two names. An existing target fails with "File exists
// (os error 17)" and is left untouched.

#include "platform/fs.hpp"

namespace platform::fs {

// Creates an empty regular file (0666 less the umask); fails when anything,
// a dangling symbolic link included, already has that name.
Result<void> create_new(const Path& path);

// Renames a file or folder when nothing has the target's name. Atomic where
// the file system supports it; where it refuses the no-replace flag, an
// existing target is refused first and the plain rename follows.
Result<void> rename_noreplace(const Path& from, const Path& to);

// Swaps the names of two existing entries in one step, neither replaced: each
// name then holds what the other held. Fails, leaving both as they were, where
// the file system (or kernel) cannot swap.
Result<void> exchange(const Path& a, const Path& b);

// A folder, its parents not created; fails when the name exists.
Result<void> create_dir(const Path& path);

}  // namespace platform::fs
