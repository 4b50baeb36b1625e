/*
 * Parses a table of key rows into bindings and adds them to the app's keymap in one batch, in row
 * order.
 */
#include "base/key_table.hpp"

#include "platform/app.hpp"
#include "platform/keymap.hpp"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace base {

void bind_key_table(platform::App& app, std::initializer_list<KeyTableRow> rows) {
    std::vector<platform::KeyBinding> bindings;
    for (const KeyTableRow& row : rows) {
        auto b = platform::KeyBinding::make(row.keys, row.action, row.context);
        if (!b) {
            // The tables are built into the program, so a malformed row is a coding error and
            // stops it at once.
            std::fprintf(stderr, "bad built-in key binding %s: %s\n", row.keys, b.error().message().c_str());
            std::abort();
        }
        bindings.push_back(std::move(b).value());
    }
    app.keymap().add(std::move(bindings));
}

}  // namespace base
