#pragma once
// Random Org notes from a small grammar of the constructs the editor's
// commands work on: keywords (STARTUP, TODO, LAST_MODIFIED), headings with
// keywords, priorities and tags, planning lines, property drawers, paragraphs
// with emphasis, links, footnotes, entities, math and timestamps, nested plain,
// ordered and description lists with checkboxes, tables with formulas, blocks,
// comments and rules; text in several scripts, now and then with CR LF line
// ends or without a final newline. Always valid UTF-8.

#include <string>

#include "org_editor_random/choices.hpp"

namespace org_editor_random {

std::string random_note(Choices& choices);
// A short piece of what a person types: words, markup, a list bullet, a
// heading's stars, a newline, a character of another script.
std::string random_typing(Choices& choices);

}  // namespace org_editor_random
