#pragma once
// How a note's bytes on disk become the text the program works on, and back.
//
// A note written on Windows has CR LF line ends, and many editors put a UTF-8
// byte-order mark before its first line. The program works on the text
// without them: a file whose every line feed follows a carriage return is
// read with plain line feeds and written back with CR LF, and a leading mark
// is set aside and written back in front. So every newline an edit or a
// command inserts comes out as the file's own, and "#+title:" on the first
// line is seen as the first line. Reading what a write produced gives back
// the text exactly, lone carriage returns included; a file with any bare line
// feed (LF or mixed line ends) is taken byte for byte, so its bytes stay as
// they are. Plain functions over bytes; any thread.

#include <string>
#include <string_view>

namespace document {

struct FileForm {
    bool crlf = false;             // every line feed is written as CR LF
    bool byte_order_mark = false;  // the file starts with EF BB BF
    bool operator==(const FileForm&) const = default;
};

inline constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// The form of the bytes of a file: CR LF when it holds a line feed and each
// one has a carriage return before it.
FileForm file_form_of(std::string_view bytes);
// Turns a file's bytes into its text in place (the mark dropped, CR LF made
// LF when the form says so) and answers the form.
FileForm to_text_in_place(std::string& bytes);
// The bytes of `text` in the form: the mark in front, LF written as CR LF.
std::string file_bytes_of(std::string_view text, const FileForm& form);

}  // namespace document
