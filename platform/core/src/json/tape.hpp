#pragma once
// The tape: a text read once by the SAX parser into a flat list of tokens,
// which the Reader then walks. A syntax error becomes the tape's last token, so
// a reader meets it only when it gets that far, and a type error before it is
// reported first, as a streaming reader would.

#include "platform/json.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::json::detail {

enum class Token : std::uint8_t {
    null,
    boolean,
    unsigned_integer,
    signed_integer,
    floating,
    string,
    key,
    begin_object,
    end_object,
    begin_array,
    end_array,
    end,    // the text holds nothing more
    error,  // the text is malformed here; the message is the token's string
};

struct Event {
    Token token = Token::end;
    bool boolean = false;
    // Bytes of the text consumed when the token was complete: the end of a
    // scalar, key or bracket; for an error, the offending byte's index plus one.
    std::size_t end = 0;
    union {
        std::uint64_t u;
        std::int64_t i;
        double f;
    } number{};
    std::size_t text = 0;  // string bytes in Tape::strings
    std::size_t length = 0;
};

struct Tape {
    enum class Positions { from_text, fixed, none };
    Positions positions = Positions::from_text;
    std::string_view source;
    std::size_t fixed_line = 0;
    std::size_t fixed_column = 0;
    std::vector<Event> events;  // ends with `end` or `error`
    std::string strings;

    std::string_view string_of(const Event& e) const { return {strings.data() + e.text, e.length}; }
    // " at line L column C" for the place after `consumed` bytes, or "".
    std::string where(std::size_t consumed) const;
    void line_column(std::size_t consumed, std::size_t& line, std::size_t& column) const;

    void push(Event e, std::string_view text = {}) {
        if (!text.empty()) {
            e.text = strings.size();
            e.length = text.size();
            strings.append(text);
        }
        events.push_back(e);
    }
};

Tape tape_from_text(std::string_view text);
// Every token is placed at (line, column); line 0 means no position.
Tape tape_from_value(const Value& value, std::size_t line, std::size_t column);

// Shared with the writer and the messages.
std::string format_float(double value);
void append_escaped(std::string& out, std::string_view text);
bool valid_utf8(std::string_view text);

}  // namespace platform::json::detail
