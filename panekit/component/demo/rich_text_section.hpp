#pragma once
// The gallery's "Rich text" section: an HTML fixture (a heading, a paragraph
// with marks, a task list, a line-numbered code block, a striped table)
// parsed with html::parse and drawn through the block renderer, in a window
// root of its own. With a state path it writes where the blocks lie and the
// colours to look for, for the end-to-end test.

#include <string>

namespace platform {
class SdlPlatform;
}

namespace gallery {

// Opens the section's window and runs until it is closed; the exit status.
int run_rich_text_section(platform::SdlPlatform& sdl, const std::string& state_path);

}  // namespace gallery
