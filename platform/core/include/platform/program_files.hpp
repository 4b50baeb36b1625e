#pragma once
// Where the program's own files are, found from the running executable so
// that a build tree and an installed tree work alike and no path of the
// machine that built it is compiled in.
//
// An installation under a prefix P holds the program as P/bin/quorvel, its
// data (fonts, icons) in P/share/quorvel/ and the programs it runs (the Typst
// compiler) in P/libexec/quorvel/. The build tree has the same two folders
// at its top, build/share/quorvel and build/libexec/quorvel, with its
// programs one or two folders deeper (build/app/quorvel,
// build/libs/org-editor/org_editor_demo).
#include "platform/fs.hpp"

#include <optional>
#include <string_view>

namespace platform::fs {

// The running program (/proc/self/exe with its links resolved); nothing when
// the system does not say.
std::optional<Path> executable_path();

// "<base>/<kind>/quorvel" for the nearest base folder that has it, looked for
// from the executable's grandparent upwards, three folders at most: the
// prefix of an installed program, the top of the build tree for one built
// here. `kind` is "share" or "libexec".
std::optional<Path> find_program_folder(const Path& executable, std::string_view kind);

// The data folder and the helper-program folder of the running program,
// found once (see find_program_folder).
std::optional<Path> data_dir();
std::optional<Path> libexec_dir();

}  // namespace platform::fs
