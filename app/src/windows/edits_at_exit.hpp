#pragma once
// What the end of the event loop keeps of work nobody saved. The loop also
// ends on SIGTERM, SIGINT or SIGHUP (a session ending, `kill`, the terminal
// closing), without any quit command having run, and a lost connection to the
// X server ends the process from inside the loop; the edits would then go
// with the process. So, once the loop has returned or the connection is
// found lost, a dirty note with a file gets its autosave file (the
// note itself is left as last saved, and the next start offers the edits as
// recovered), and a dirty untitled note is saved into the save folder under a
// free name, as quitting would. After a quit that saved, or a note whose
// recovered edits were not touched, there is nothing to do. UI thread, after
// `SdlPlatform::run` has returned or from its lost-connection hook (no window
// system call is made here).
#include "platform/app.hpp"

namespace quorvel {

void keep_unsaved_edits_at_exit(platform::App& app);

}  // namespace quorvel
