#pragma once
// A random session of the Org editor: a random note (random_note.hpp) saved
// in a temporary home folder and opened in an `OrgEditor` on a headless
// window, then a sequence of random steps through the editor's own paths —
// the actions it handles, typing, deleting, cursor moves and selections,
// undo and redo, fold toggles, the date picker and saves.
//
// After every step the session checks what a person relies on:
// - the text is valid UTF-8 and the cursor lies on a character boundary;
// - the document holds the input's text;
// - every change of the text is in the undo history, and the changes the step
//   recorded, applied to the text before it, give the text after it (nothing
//   changed outside the ranges a command reports);
// - undoing everything gives back the opened text byte for byte, and redoing
//   everything gives back the current text;
// - after a save, the file holds the buffer and a second editor opening it
//   shows the same text.
// It stops at the first broken promise and says which, with the steps that
// led there, so a seed or a fuzzer's input replays it.
//
// Runs on the calling thread; while it runs, HOME names its temporary folder.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "org_editor_random/choices.hpp"

namespace org_editor_random {

struct SessionOptions {
    std::size_t steps = 40;
    // Undo and redo everything after every step (else after the last one only).
    bool undo_all_every_step = true;
};

struct SessionReport {
    std::string note;               // the note as opened
    std::vector<std::string> steps;  // one line per step run
    std::optional<std::string> failure;
    // The note, the steps and the failure, for a test's message.
    std::string describe() const;
};

SessionReport run_editor_session(Choices& choices, const SessionOptions& options);

}  // namespace org_editor_random
