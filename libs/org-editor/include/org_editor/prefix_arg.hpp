#pragma once
// The pending prefix argument (C-u), an application-wide global. The shell
// creates and writes it; state 1 means a prefix argument was given for the
// next command, with its numeric value in `count`, state 0 none, other states
// are the shell's own while it collects keys. The editor reads only the state
// (table recalculation takes it as its whole-table flag and resets it to 0).

#include <cstdint>

namespace org_editor {

struct PrefixArg {
    std::uint32_t state = 0;
    std::uint32_t count = 0;
    bool operator==(const PrefixArg&) const = default;
};

}  // namespace org_editor
