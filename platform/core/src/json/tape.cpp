/*
 * Turns JSON text or an existing Value into the flat event list that Reader walks. For text,
 * nlohmann's SAX parser calls TapeBuilder, which appends one event per token with the byte offset
 * where it ended; an iterator shared with the parser supplies that offset. Syntax errors are
 * reworded, placed at the offending token and stored as a final error event, so they surface when
 * reading reaches them. For a Value, a recursive walk emits the same events without offsets of
 * their own. Offsets become line and column only when a message or a nested read needs them.
 */
#include "json/tape.hpp"

#include <fmt/format.h>

#include <cstring>
#include <iterator>

namespace platform::json::detail {

namespace {

// nlohmann's SAX interface reports no positions, so the parser reads through
// this iterator, which records how far the lexer has got.
class CountingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    CountingIterator() = default;
    CountingIterator(const char* p, const char** furthest) : p_(p), furthest_(furthest) {}
    reference operator*() const { return *p_; }
    CountingIterator& operator++() {
        ++p_;
        // The parser copies its iterators, so progress goes through a pointer to one shared
        // variable instead of being kept in the object.
        if (furthest_ != nullptr) *furthest_ = p_;
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator old = *this;
        ++*this;
        return old;
    }
    // Compares positions alone, because the end iterator carries no furthest_ pointer and still
    // has to match the advancing one.
    bool operator==(const CountingIterator& other) const { return p_ == other.p_; }
    bool operator!=(const CountingIterator& other) const { return p_ != other.p_; }

private:
    const char* p_ = nullptr;
    const char** furthest_ = nullptr;
};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Receives the parser's callbacks. Returning true lets parsing go on; parse_error() returns false
// to stop it. For {"a":[1]} the tape becomes begin_object, key, begin_array, unsigned_integer,
// end_array, end_object, and the end event is added by tape_from_text().
class TapeBuilder {
public:
    using Json = nlohmann::json;

    TapeBuilder(Tape& tape, std::string_view text, const char** furthest)
        : tape_(tape), text_(text), furthest_(furthest) {}

    bool null() { return scalar(Token::null, consumed()); }
    bool boolean(bool v) {
        Event e{Token::boolean, v, consumed()};
        return scalar(e);
    }
    bool number_integer(Json::number_integer_t v) {
        Event e{Token::signed_integer, false, number_end()};
        if (v == 0) {
            // "-0": a float, so that the sign survives and no integer type takes it.
            e.token = Token::floating;
            e.number.f = -0.0;
        } else {
            e.number.i = v;
        }
        return scalar(e);
    }
    bool number_unsigned(Json::number_unsigned_t v) {
        Event e{Token::unsigned_integer, false, number_end()};
        e.number.u = v;
        return scalar(e);
    }
    bool number_float(Json::number_float_t v, const std::string&) {
        Event e{Token::floating, false, number_end()};
        e.number.f = v;
        return scalar(e);
    }
    bool string(std::string& v) {
        Event e{Token::string, false, consumed()};
        tape_.push(e, v);
        return value_done();
    }
    bool binary(Json::binary_t&) { return true; }  // never produced by JSON text
    // The container type goes on stack_ so that error() can tell which kind is open. A value
    // counts as done only at its closing token.
    bool start_object(std::size_t) {
        stack_.push_back('{');
        tape_.push(Event{Token::begin_object, false, consumed()});
        return true;
    }
    bool key(std::string& v) {
        tape_.push(Event{Token::key, false, consumed()}, v);
        return true;
    }
    bool end_object() {
        // Popped before value_done(), which takes an empty stack to mean that the top-level value
        // is complete.
        stack_.pop_back();
        tape_.push(Event{Token::end_object, false, consumed()});
        return value_done();
    }
    bool start_array(std::size_t) {
        stack_.push_back('[');
        tape_.push(Event{Token::begin_array, false, consumed()});
        return true;
    }
    bool end_array() {
        stack_.pop_back();
        tape_.push(Event{Token::end_array, false, consumed()});
        return value_done();
    }
    // The event added here is the last one on the tape: false makes sax_parse() fail, and no end
    // event follows.
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
        error(ex.id, ex.what(), position);
        return false;
    }

    // The offset counts consumed bytes, including the offending one. Clamping matters because
    // callers pass offsets one past the text when input ends early.
    void error_at(std::string_view message, std::size_t consumed) {
        Event e{Token::error, false, std::min(consumed, text_.size())};
        tape_.push(e, message);
    }

private:
    std::size_t consumed() const { return static_cast<std::size_t>(*furthest_ - text_.data()); }

    // After a number the lexer has read one byte beyond it, unless the number
    // ends the text (a number always ends with a digit).
    std::size_t number_end() const {
        // In "[12 ]" the lexer has taken 4 of 5 bytes, so the number ends at 3. In "[12]" it has
        // taken all 4 and the last byte is no digit, so the end is again 3. In "12" nothing
        // follows, and the end is 2.
        std::size_t c = consumed();
        if (c < text_.size()) return c - 1;
        unsigned char last = static_cast<unsigned char>(text_.back());
        return (last >= '0' && last <= '9') ? c : c - 1;
    }

    bool scalar(Token token, std::size_t end) { return scalar(Event{token, false, end}); }
    bool scalar(const Event& e) {
        tape_.push(e);
        return value_done();
    }
    bool value_done() {
        // From here on any further token is trailing input, which error() reports differently from
        // a bad value.
        if (stack_.empty()) root_done_ = true;
        return true;
    }

    std::size_t last_end() const { return tape_.events.empty() ? 0 : tape_.events.back().end; }
    // An empty tape answers with Token::end, which cannot be mistaken for a real event: the end
    // event is added only after parsing has succeeded.
    Token last_token() const { return tape_.events.empty() ? Token::end : tape_.events.back().token; }
    std::size_t skip_space(std::size_t i) const {
        while (i < text_.size() && is_space(text_[i])) ++i;
        return i;
    }
    // Passes over at most one separator, with the spaces around it. A second one stays in place
    // and is reported as the offending token.
    std::size_t skip_separator(std::size_t i, char separator) const {
        i = skip_space(i);
        if (i < text_.size() && text_[i] == separator) i = skip_space(i + 1);
        return i;
    }

    // Turns nlohmann's report into the message a reader of these files expects,
    // placed at the offending token (or the end of the text).
    void error(int id, std::string_view what, std::size_t lexer_position) {
        const std::size_t size = text_.size();
        // The lexer also counts the read that meets the end of input, so a position beyond the
        // size means that it ran out of text inside or before a token.
        const bool lexer_at_eof = lexer_position > size;
        // This is nlohmann's number overflow, for example 1e999. The number itself is well formed,
        // so none of the token analysis below applies.
        if (id == 406) return error_at("number out of range", lexer_position);

        std::string_view context;
        std::string_view detail;
        // A report such as "... while parsing value - unexpected end of input" is split into the
        // context "value" and the detail after the dash. Both depend on the wording of the
        // library, so a change there would alter which message is chosen.
        if (auto at = what.find("while parsing "); at != std::string_view::npos) {
            auto rest = what.substr(at + std::strlen("while parsing "));
            auto dash = rest.find(" - ");
            context = rest.substr(0, dash);
            if (dash != std::string_view::npos) detail = rest.substr(dash + 3);
        }

        // Where the offending token starts: after the separators the parser
        // has taken since the last token.
        std::size_t start = skip_space(last_end());
        const Token last = last_token();
        if (context == "object key") {
            // The parser emits no event for a comma or colon, so they are stepped over here. In
            // {"a":1,} the last event ends at 6, the comma is skipped, and the brace at index 7 is
            // reported as a trailing comma at column 8.
            if (last != Token::begin_object) start = skip_separator(last_end(), ',');
        } else if (context == "value" && !root_done_ && !tape_.events.empty()) {
            if (last == Token::key) start = skip_separator(last_end(), ':');
            else if (last != Token::begin_array) start = skip_separator(last_end(), ',');
        }
        const bool eof = start >= size;
        // Offsets count consumed bytes, so one is added to include the offending byte; the column
        // then counts from 1.
        const std::size_t at = start + 1;
        const char c = eof ? '\0' : text_[start];

        if (context == "array") return error_at(eof ? "EOF while parsing a list" : "expected `,` or `]`", at);
        if (context == "object") return error_at(eof ? "EOF while parsing an object" : "expected `,` or `}`", at);
        if (context == "object separator") return error_at(eof ? "EOF while parsing an object" : "expected `:`", at);
        if (context == "object key") {
            if (eof)
                return error_at(last == Token::begin_object ? "EOF while parsing an object" : "EOF while parsing a value", at);
            if (c == '"') return string_error(detail, lexer_at_eof, lexer_position);
            if (c == '}') return error_at("trailing comma", at);
            return error_at("key must be a string", at);
        }
        // A value was expected, or nothing more after the top-level value.
        if (root_done_) return error_at("trailing characters", at);
        // Text that stops right after an opening bracket is an unfinished list; after a comma or
        // colon it is a value that is missing.
        if (eof) return error_at(last == Token::begin_array ? "EOF while parsing a list" : "EOF while parsing a value", at);
        if (c == '"') return string_error(detail, lexer_at_eof, lexer_position);
        // If the lexer ran out of text the token may just be cut short, so "-" reports EOF while
        // "-x" is an invalid number. The literals below follow the same rule: "nul" against
        // "nulx".
        if (c == '-' || (c >= '0' && c <= '9'))
            return lexer_at_eof ? error_at("EOF while parsing a value", size) : error_at("invalid number", at);
        if (c == 'n' || c == 't' || c == 'f')
            return lexer_at_eof ? error_at("EOF while parsing a value", size) : error_at("expected ident", at);
        // Needs an open array with something in it: [1,] is a trailing comma, while the bracket in
        // {"a":] is just not a value.
        if (c == ']' && !stack_.empty() && stack_.back() == '[' && last != Token::begin_array)
            return error_at("trailing comma", at);
        return error_at("expected value", at);
    }

    // Picks the message by phrases in nlohmann's detail text. Unlike the other errors these are
    // placed where the lexer stopped, inside the string, and not at its opening quote.
    void string_error(std::string_view detail, bool at_eof, std::size_t position) {
        auto has = [&](const char* s) { return detail.find(s) != std::string_view::npos; };
        if (has("missing closing quote")) return error_at("EOF while parsing a string", position);
        if (has("control character")) {
            // A raw line feed is reported on the line it ends.
            if (position > 0 && position <= text_.size() && text_[position - 1] == '\n') --position;
            return error_at("control character (\\u0000-\\u001F) found while parsing a string", position);
        }
        if (has("forbidden character after backslash")) return error_at("invalid escape", position);
        if (has("must be followed by 4 hex digits"))
            return error_at(at_eof ? "EOF while parsing a string" : "invalid escape", position);
        if (has("must be followed by U+DC00")) return error_at("lone leading surrogate in hex escape", position);
        if (has("must follow U+D800")) return error_at("invalid unicode code point", position);
        if (has("ill-formed UTF-8")) return error_at("invalid UTF-8 in string", position);
        return error_at(at_eof ? "EOF while parsing a string" : "invalid string", position);
    }

    Tape& tape_;
    std::string_view text_;
    const char** furthest_;
    std::vector<char> stack_;
    bool root_done_ = false;
};

void push_value(Tape& tape, const Value& v, int depth) {
    // Guards the recursion of this function. The root has depth 0, so a value inside 200
    // containers still passes and one inside 201 does not. The callers go on adding closing
    // events, but a Reader stops at the error before it gets to them.
    if (depth > 200) {
        tape.push(Event{Token::error}, "recursion limit exceeded");
        return;
    }
    Event e;
    // Scalars only fill in the event and share the push at the bottom; strings, containers and
    // errors push for themselves and return.
    switch (v.type()) {
        case Value::value_t::null: e.token = Token::null; break;
        case Value::value_t::boolean: e.token = Token::boolean; e.boolean = v.get<bool>(); break;
        case Value::value_t::number_unsigned: e.token = Token::unsigned_integer; e.number.u = v.get<std::uint64_t>(); break;
        case Value::value_t::number_integer: e.token = Token::signed_integer; e.number.i = v.get<std::int64_t>(); break;
        case Value::value_t::number_float: e.token = Token::floating; e.number.f = v.get<double>(); break;
        case Value::value_t::string:
            e.token = Token::string;
            tape.push(e, v.get_ref<const std::string&>());
            return;
        case Value::value_t::array:
            tape.push(Event{Token::begin_array});
            for (const Value& item : v) push_value(tape, item, depth + 1);
            tape.push(Event{Token::end_array});
            return;
        case Value::value_t::object:
            tape.push(Event{Token::begin_object});
            for (const auto& [key, item] : v.items()) {
                tape.push(Event{Token::key}, key);
                push_value(tape, item, depth + 1);
            }
            tape.push(Event{Token::end_object});
            return;
        default:  // binary and discarded values have no JSON form
            tape.push(Event{Token::error}, "value with no JSON form");
            return;
    }
    tape.push(e);
}

}  // namespace

void Tape::line_column(std::size_t consumed, std::size_t& line, std::size_t& column) const {
    // A tape made from a Value has no text to count in, so each offset maps to the one place given
    // when it was built.
    if (positions == Positions::fixed) {
        line = fixed_line;
        column = fixed_column;
        return;
    }
    if (positions == Positions::none) {
        line = column = 0;
        return;
    }
    consumed = std::min(consumed, source.size());
    line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < consumed; ++i) {
        if (source[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    column = consumed - line_start;
}

std::string Tape::where(std::size_t consumed) const {
    std::size_t line = 0, column = 0;
    line_column(consumed, line, column);
    if (line == 0) return {};
    return fmt::format(" at line {} column {}", line, column);
}

Tape tape_from_text(std::string_view text) {
    Tape tape;
    tape.source = text;
    // Shared by the iterator, which advances it, and the builder, which reads it during callbacks.
    // It has to outlive both.
    const char* furthest = text.data();
    TapeBuilder builder(tape, text, &furthest);
    // nlohmann skips a byte-order mark; these files must not start with one.
    if (text.size() >= 3 && std::memcmp(text.data(), "\xEF\xBB\xBF", 3) == 0) {
        builder.error_at("expected value", 1);
        return tape;
    }
    try {
        CountingIterator first(text.data(), &furthest);
        CountingIterator last(text.data() + text.size(), nullptr);
        // The end event is added only on success. When parsing fails, parse_error() has already
        // put an error event in last place.
        if (nlohmann::json::sax_parse(first, last, &builder)) tape.push(Event{Token::end, false, text.size()});
    } catch (const std::exception& e) {
        // Events gathered before the exception are dropped, so that a Reader meets the error at
        // once and does not first work through half a document.
        tape.events.clear();
        tape.strings.clear();
        builder.error_at(std::string("cannot read: ") + e.what(), 0);
    }
    // Ensures that the tape closes with an end or error event. Reader indexes the events without a
    // bounds check and relies on one of these to stop it.
    if (tape.events.empty() || (tape.events.back().token != Token::end && tape.events.back().token != Token::error))
        builder.error_at("EOF while parsing a value", text.size());
    return tape;
}

Tape tape_from_value(const Value& value, std::size_t line, std::size_t column) {
    Tape tape;
    tape.positions = line == 0 ? Tape::Positions::none : Tape::Positions::fixed;
    tape.fixed_line = line;
    tape.fixed_column = column;
    try {
        push_value(tape, value, 0);
        // Added even when push_value() has put an error on the tape, which does no harm because
        // the error comes earlier.
        tape.push(Event{Token::end});
    } catch (const std::exception& e) {
        tape.events.clear();
        tape.push(Event{Token::error}, std::string("cannot read: ") + e.what());
    }
    return tape;
}

}  // namespace platform::json::detail
