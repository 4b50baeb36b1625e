/*
 * Lets failing tests print edits and ranges readably, and checks that a cursor stands where a
 * character begins.
 */
#pragma once
// Checks shared by the org_ops tests.

#include "org_core/org_ops/lines.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>

namespace org_ops {

// It has to be in the namespace of its argument, because GoogleTest finds PrintTo through
// argument-dependent lookup.
inline void PrintTo(const EditResult& r, std::ostream* os) {
    *os << "{text: \"" << r.text << "\", cursor: " << r.cursor << "}";
}
inline void PrintTo(const TextRange& r, std::ostream* os) { *os << "[" << r.start << ", " << r.end << ")"; }

}  // namespace org_ops

namespace org_ops_test {

// A cursor inside the text, on a character boundary and never between CR and LF.
inline ::testing::AssertionResult cursor_is_sound(std::string_view text, std::size_t cursor) {
    // This comes first, since the checks below index the text. The end of the text itself is
    // allowed.
    if (cursor > text.size()) return ::testing::AssertionFailure() << "cursor " << cursor << " beyond " << text.size();
    // UTF-8 continuation bytes have the form 10xxxxxx: in "é", C3 A9, offset 1 is rejected.
    if (cursor < text.size() && (static_cast<unsigned char>(text[cursor]) & 0xC0) == 0x80) {
        return ::testing::AssertionFailure() << "cursor " << cursor << " inside a character";
    }
    if (cursor > 0 && cursor < text.size() && text[cursor - 1] == '\r' && text[cursor] == '\n') {
        return ::testing::AssertionFailure() << "cursor " << cursor << " between CR and LF";
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult edit_is_sound(const org_ops::Edit& edit) {
    // A command that declines to edit has no cursor to check, so it passes.
    if (!edit) return ::testing::AssertionSuccess();
    return cursor_is_sound(edit->text, edit->cursor);
}

}  // namespace org_ops_test
