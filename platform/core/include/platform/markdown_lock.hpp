#pragma once
// The one lock around the CommonMark library. Attaching its syntax extensions
// edits a table of special characters that every parser in the process shares,
// so two parses that overlap (a Markdown import and a preview parse on another
// thread) would corrupt each other. Every caller holds this lock from creating
// a parser with extensions until that parser is freed.

#include <mutex>

namespace platform {

std::mutex& markdown_parser_mutex();

}  // namespace platform
