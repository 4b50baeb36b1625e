#pragma once
// What the end-to-end tests of the program may change through the
// environment; with none of these variables set the program behaves as
// shipped.
//   QUORVEL_TEST_REPORT          the report file (test_report.hpp); while it is
//                                set, log lines also go to standard error
//   QUORVEL_TEST_AUTOSAVE_EDITS  autosave after this many edits (instead of 300)
//   QUORVEL_TEST_AUTOSAVE_MS     idle autosave after this many milliseconds
//                                (instead of 30 s)
#include "org_editor/editor.hpp"

namespace quorvel {

// Installs the standard error log sink when a test report is asked for.
void install_test_log_sink();

// The editor's autosave limits, with the test overrides applied.
org_editor::OrgEditor::AutosaveLimits autosave_limits_from_environment();

}  // namespace quorvel
