#pragma once
// A built-in key table: rows of keystrokes, action and key context bound in
// one call, in row order. The rows are fixed texts of the kit, so a row that
// does not parse is a programming error and stops the program with a message.

#include "platform/action.hpp"

#include <initializer_list>

namespace platform {
class App;
}

namespace base {

struct KeyTableRow {
    const char* keys;
    const platform::Action& action;
    const char* context;
};

void bind_key_table(platform::App& app, std::initializer_list<KeyTableRow> rows);

}  // namespace base
