// Random editor sessions with fixed seeds: random notes, random sequences of
// the editor's actions, typing, deleting, selections, undo and redo, folds
// and saves, each step checked (see editor_session.hpp). A failure prints the
// seed, the note and the steps that led to it.

#include "org_editor_random/editor_session.hpp"

#include <gtest/gtest.h>

namespace random_session_test {

namespace {

using org_editor_random::Choices;
using org_editor_random::SessionOptions;

TEST(RandomEditorSession, EveryStepKeepsTextHistoryAndFileSound) {
    struct Run {
        SessionOptions options;
        std::uint64_t first_seed, last_seed;
    };
    const Run runs[] = {
        // Histories of a few dozen entries, undone and redone after every step.
        {{.steps = 30, .undo_all_every_step = true}, 1, 40},
        // Deeper histories (merged typing, redo after undo), the round trip at the end only.
        {{.steps = 200, .undo_all_every_step = false}, 1001, 1010},
    };
    for (const Run& run : runs) {
        for (std::uint64_t seed = run.first_seed; seed <= run.last_seed; ++seed) {
            Choices choices = Choices::seeded(seed);
            const auto report = org_editor_random::run_editor_session(choices, run.options);
            ASSERT_FALSE(report.failure) << "seed " << seed << "\n" << report.describe();
        }
    }
}

}  // namespace

}  // namespace random_session_test
