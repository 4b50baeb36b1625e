#pragma once
// Following links and moving between them.
//
// FollowLinkAtPoint pushes a mark, then follows the bracket link under the
// cursor: to a heading, custom id, target or radio target of the text; to an
// ID (in the text, where the note's own drawer's ID is its top; else in the
// notes folder's ID index, or the note's folder for a note outside it, see
// note_links.hpp); to another Org file, with an optional search; or out
// to the desktop. Only safe targets leave the editor: http, https and mailto
// links ("www." as https), DOIs through the public resolver, and files that
// exist as regular files, are not executable and are not desktop launchers,
// as percent-encoded file URLs. Anything else is refused with a warning in
// the log. Before another file replaces the document, a dirty document with
// a file is saved; an untitled one, or one whose save fails, is kept and the
// link is not followed (a warning says why). An ID no note holds and an Org
// file that does not exist are said in the bottom line ("No note with ID {}",
// "No note {}"). UI thread; the ID scan runs in the background and a newer
// FollowLinkAtPoint supersedes a pending one.

#include <cstddef>
#include <string_view>

#include "org_editor/editor.hpp"

namespace org_editor {

void handle_follow_link_at_point(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);
// To the start of the next / previous link; no mark.
void handle_next_link(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);
void handle_previous_link(OrgEditor& editor, platform::Window& window, OrgEditor::Cx& cx);

// For the shell (links and footnotes followed in the preview, panel jumps):
// the cursor to an internal target of the current text, or a warning in the
// log when it names nothing; no mark either way.
void navigate_to_internal_link(OrgEditor& editor, std::string_view target, platform::Window& window,
                               OrgEditor::Cx& cx);
void navigate_to_internal_link_offset(OrgEditor& editor, std::size_t offset, platform::Window& window,
                                      OrgEditor::Cx& cx);

}  // namespace org_editor
