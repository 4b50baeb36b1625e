// A random Org editor session driven by the fuzzer's bytes: the note and every
// step come from them (see editor_session.hpp for what is checked after each
// step). A broken promise prints the note and the steps, then aborts.

#include "org_editor_random/editor_session.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto choices = org_editor_random::Choices::from_bytes(std::span<const std::uint8_t>(data, size));
    const org_editor_random::SessionOptions options{.steps = 24, .undo_all_every_step = true};
    const auto report = org_editor_random::run_editor_session(choices, options);
    if (report.failure) {
        std::fprintf(stderr, "%s", report.describe().c_str());
        std::abort();
    }
    return 0;
}
