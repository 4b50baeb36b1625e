#pragma once
// The base layer's start-up: theme tokens, shared state, an empty focus-trap
// manager and the default key bindings of the base widgets. Safe to run again:
// theme and state are only installed when absent, the trap map is replaced,
// the bindings are added again.

namespace platform {
class App;
}

namespace base {

void init(platform::App& app);

// The bindings of single widget kinds, each added with one bind call. Inside
// `base` because a top-level `select` would clash with the POSIX function.
namespace popover {
void init(platform::App& app);
}
namespace combobox {
void init(platform::App& app);
}
namespace select {
void init(platform::App& app);
}
namespace tree {
void init(platform::App& app);
}

}  // namespace base
