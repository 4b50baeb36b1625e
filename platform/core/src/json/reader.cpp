/*
 * Hands out typed values from a flat list of JSON events, the tape, which is complete before
 * reading starts. look() inspects the current event and consume() steps past it; the read methods
 * add the checks on type, range and nesting. The first error is kept in error_, and from then on
 * look() returns null, so later reads fail as well. Loops over keys or elements end with false
 * both at the closing token and on an error, so their callers have to ask failed() afterwards. The
 * functions at the end build a tape, run a read callback on it and require that nothing is left
 * over.
 */
#include "json/tape.hpp"

#include <fmt/format.h>

#include <unordered_map>

namespace platform::json {

using detail::Event;
using detail::Token;

namespace {

// How a value is named in "invalid type" messages.
std::string describe(const detail::Tape& tape, const Event& e) {
    switch (e.token) {
        case Token::null: return "null";
        case Token::boolean: return e.boolean ? "boolean `true`" : "boolean `false`";
        case Token::unsigned_integer: return fmt::format("integer `{}`", e.number.u);
        case Token::signed_integer: return fmt::format("integer `{}`", e.number.i);
        case Token::floating: return fmt::format("floating point `{}`", detail::format_float(e.number.f));
        case Token::begin_array: return "sequence";
        case Token::begin_object: return "map";
        case Token::string: {
            std::string out = "string \"";
            // Bytes are taken as unsigned so that those of multi-byte UTF-8 characters, 0x80 and
            // up, do not compare as negative and fall under the control character test below.
            for (unsigned char c : tape.string_of(e)) {
                switch (c) {
                    case '"': out += "\\\""; break;
                    case '\\': out += "\\\\"; break;
                    case '\n': out += "\\n"; break;
                    case '\r': out += "\\r"; break;
                    case '\t': out += "\\t"; break;
                    case '\0': out += "\\0"; break;
                    default:
                        if (c < 0x20 || c == 0x7F) out += fmt::format("\\u{{{:x}}}", c);
                        else out += static_cast<char>(c);
                }
            }
            out += '"';
            return out;
        }
        default: return "no value";
    }
}

// Keys, closing tokens and the two tape endings cannot begin a value. Callers rely on this to
// reject them before they consume anything.
bool is_value_start(Token t) {
    switch (t) {
        case Token::key:
        case Token::end_object:
        case Token::end_array:
        case Token::end:
        case Token::error: return false;
        default: return true;
    }
}

}  // namespace

Reader::Reader(detail::Tape& tape) : tape_(&tape) {}

// Returns the current event without moving, or null once an error is known. An error event becomes
// error_ only when the reader arrives at it, so everything before it on the tape is still read
// normally.
const Event* Reader::look() {
    if (error_) return nullptr;
    const Event& e = tape_->events[next_];
    if (e.token == Token::error) {
        error_ = Error(std::string(tape_->string_of(e)) + tape_->where(e.end));
        return nullptr;
    }
    return &e;
}

// Remembers where the event ended, because fail() places its message there. Call it only after
// look() has returned an event.
void Reader::consume() {
    last_end_ = tape_->events[next_].end;
    // The end event is never passed, so next_ stays inside the tape however often at_end() or
    // look() is called afterwards.
    if (tape_->events[next_].token != Token::end) ++next_;
}

// The first error wins: a caller that fails again while unwinding does not replace the more
// precise message. The constant false lets callers write "return fail_at(...)".
bool Reader::fail_at(std::string_view message, std::size_t offset) {
    if (!error_) error_ = Error(std::string(message) + tape_->where(offset));
    return false;
}

// Points at the end of the last consumed event. A method that wants its message placed at a value
// must therefore consume that value before it calls this.
bool Reader::fail(std::string_view message) { return fail_at(message, last_end_); }

// Leaves the offending event unconsumed and takes the position from it. A closing token or a key
// has no value to describe, so the message then says only what was expected.
bool Reader::fail_invalid_type(std::string_view expected) {
    const Event* e = look();
    if (e == nullptr) return false;
    if (!is_value_start(e->token)) return fail_at(fmt::format("expected {}", expected), e->end);
    return fail_at(fmt::format("invalid type: {}, expected {}", describe(*tape_, *e), expected), e->end);
}

const Error& Reader::error() const {
    if (!error_) result_access_failed(nullptr);
    return *error_;
}

// Tells the kind of the next value without consuming it. Kind::invalid means that an error is
// recorded, either an earlier one or the one set here for a token that starts no value.
Reader::Kind Reader::peek() {
    const Event* e = look();
    if (e == nullptr) return Kind::invalid;
    switch (e->token) {
        case Token::null: return Kind::null;
        case Token::boolean: return Kind::boolean;
        case Token::unsigned_integer: return Kind::unsigned_integer;
        case Token::signed_integer: return Kind::signed_integer;
        case Token::floating: return Kind::floating;
        case Token::string: return Kind::string;
        case Token::begin_array: return Kind::array;
        case Token::begin_object: return Kind::object;
        default:
            fail_at("expected a value", e->end);
            return Kind::invalid;
    }
}

// False alone is not a failure: the next event may simply be something other than null, and it is
// then still unread. Callers check failed() to tell the two apart.
bool Reader::consume_null() {
    const Event* e = look();
    if (e == nullptr || e->token != Token::null) return false;
    consume();
    return true;
}

bool Reader::read_bool(bool& out) {
    const Event* e = look();
    if (e == nullptr) return false;
    if (e->token != Token::boolean) return fail_invalid_type("a boolean");
    out = e->boolean;
    consume();
    return true;
}

bool Reader::read_string(std::string& out) {
    const Event* e = look();
    if (e == nullptr) return false;
    if (e->token != Token::string) return fail_invalid_type("a string");
    out.assign(tape_->string_of(*e));
    consume();
    return true;
}

bool Reader::read_unsigned(std::uint64_t& out, std::uint64_t max, std::string_view expected) {
    const Event* e = look();
    if (e == nullptr) return false;
    if (e->token == Token::unsigned_integer) {
        std::uint64_t v = e->number.u;
        consume();
        // The number is already consumed here, so the message is placed at its end. With max 255,
        // an input of 256 is refused and out keeps its old value.
        if (v > max) return fail(fmt::format("invalid value: integer `{}`, expected {}", v, expected));
        out = v;
        return true;
    }
    if (e->token == Token::signed_integer) {
        std::int64_t v = e->number.i;  // always negative: the lexer gives the others as unsigned
        consume();
        return fail(fmt::format("invalid value: integer `{}`, expected {}", v, expected));
    }
    return fail_invalid_type(expected);
}

// Accepts both integer tokens, because a non-negative number from text arrives as unsigned even
// when the target is signed. max must not be negative, as it is also compared as an unsigned
// number.
bool Reader::read_signed(std::int64_t& out, std::int64_t min, std::int64_t max, std::string_view expected) {
    const Event* e = look();
    if (e == nullptr) return false;
    if (e->token == Token::unsigned_integer) {
        std::uint64_t v = e->number.u;
        consume();
        // Comparing as unsigned comes before the cast: 9223372036854775808 is above any int64_t
        // and is refused here instead of wrapping to a negative number.
        if (v > static_cast<std::uint64_t>(max))
            return fail(fmt::format("invalid value: integer `{}`, expected {}", v, expected));
        out = static_cast<std::int64_t>(v);
        return true;
    }
    if (e->token == Token::signed_integer) {
        std::int64_t v = e->number.i;
        consume();
        if (v < min || v > max) return fail(fmt::format("invalid value: integer `{}`, expected {}", v, expected));
        out = v;
        return true;
    }
    return fail_invalid_type(expected);
}

bool Reader::read_number(double& out, std::string_view expected) {
    const Event* e = look();
    if (e == nullptr) return false;
    switch (e->token) {
        // Integers are accepted as numbers, but a double holds them exactly only up to 2^53:
        // 9007199254740993 becomes 9007199254740992.
        case Token::unsigned_integer: out = static_cast<double>(e->number.u); break;
        case Token::signed_integer: out = static_cast<double>(e->number.i); break;
        case Token::floating: out = e->number.f; break;
        default: return fail_invalid_type(expected);
    }
    consume();
    return true;
}

bool Reader::begin_object(std::string_view expected) {
    const Event* e = look();
    if (e == nullptr) return false;
    if (e->token != Token::begin_object) return fail_invalid_type(expected);
    consume();
    // Each open container takes one from depth_left_, and the matching end gives it back. With 2
    // left an opening brace passes and leaves 1; with 1 left it fails. This bounds the recursion
    // of read_value().
    if (--depth_left_ <= 0) return fail("recursion limit exceeded");
    return true;
}

// After each true the caller must read or skip the value, or the next call finds a value where a
// key belongs and fails. On false, key is left as it was.
bool Reader::next_key(std::string& key) {
    const Event* e = look();
    if (e == nullptr) return false;
    if (e->token == Token::end_object) {
        consume();
        ++depth_left_;
        return false;
    }
    if (e->token != Token::key) return fail_at("expected a key", e->end);
    key.assign(tape_->string_of(*e));
    consume();
    return true;
}

bool Reader::begin_array(std::string_view expected) {
    const Event* e = look();
    if (e == nullptr) return false;
    if (e->token != Token::begin_array) return fail_invalid_type(expected);
    consume();
    if (--depth_left_ <= 0) return fail("recursion limit exceeded");
    return true;
}

// Returns true without consuming anything, so the loop body must read or skip the element;
// otherwise the next call would see the same one again.
bool Reader::next_element() {
    const Event* e = look();
    if (e == nullptr) return false;
    if (e->token == Token::end_array) {
        consume();
        ++depth_left_;
        return false;
    }
    if (!is_value_start(e->token)) return fail_at("expected a value", e->end);
    return true;
}

// Passes over one whole value, used for unknown fields and surplus elements. The check below also
// keeps level from going under zero, since the first event cannot be a closing one.
bool Reader::skip() {
    const Event* e = look();
    if (e == nullptr) return false;
    if (!is_value_start(e->token)) return fail_at("expected a value", e->end);
    // Iterative and uncounted: what is skipped may nest to any depth.
    std::size_t level = 0;
    // A scalar ends the loop after one round. For [1,{"a":2}] level runs 1, 1, 2, 2, 2, 1, 0 and
    // the loop stops after the closing bracket.
    do {
        e = look();
        if (e == nullptr) return false;
        switch (e->token) {
            case Token::begin_array:
            case Token::begin_object: ++level; break;
            case Token::end_array:
            case Token::end_object: --level; break;
            case Token::end: return fail_at("expected a value", e->end);
            default: break;
        }
        consume();
    } while (level > 0);
    return true;
}

// Scalars break out of the switch to the shared consume() at the bottom, while containers return
// from their own case because their closing event is already consumed. On failure out may hold a
// partly filled value.
bool Reader::read_value(Value& out, DuplicateKeys duplicates) {
    switch (peek()) {
        case Kind::invalid: return false;
        case Kind::null: out = nullptr; break;
        case Kind::boolean: out = tape_->events[next_].boolean; break;
        case Kind::unsigned_integer: out = tape_->events[next_].number.u; break;
        case Kind::signed_integer: out = tape_->events[next_].number.i; break;
        case Kind::floating: out = tape_->events[next_].number.f; break;
        case Kind::string: out = std::string(tape_->string_of(tape_->events[next_])); break;
        case Kind::array: {
            if (!begin_array("any valid JSON value")) return false;
            out = Value::array();
            auto& items = out.get_ref<Value::array_t&>();
            while (next_element()) {
                items.emplace_back();
                if (!read_value(items.back(), duplicates)) return false;
            }
            return !failed();
        }
        case Kind::object: {
            if (!begin_object("any valid JSON value")) return false;
            out = Value::object();
            // ordered_map looks keys up linearly; a side index keeps big objects linear.
            auto& members = static_cast<Value::object_t::Container&>(out.get_ref<Value::object_t&>());
            // Maps each key to its slot in members. Appending to the underlying vector bypasses
            // the lookup by key, so this index alone keeps the keys unique.
            std::unordered_map<std::string, std::size_t> index;
            std::string key;
            while (next_key(key)) {
                // members.size() is the slot the new entry is about to take. With duplicates
                // allowed, {"a":1,"b":2,"a":3} finds slot 0 for the second "a" and yields a=3,
                // b=2.
                auto [it, inserted] = index.try_emplace(key, members.size());
                if (!inserted && duplicates == DuplicateKeys::refuse)
                    return fail(fmt::format("duplicate key `{}`", key));
                Value item;
                if (!read_value(item, duplicates)) return false;
                // A repeated key keeps its first place and takes the last value.
                if (inserted) members.emplace_back(key, std::move(item));
                else members[it->second].second = std::move(item);
            }
            return !failed();
        }
    }
    consume();
    return true;
}

// Only looks, so it can be called repeatedly. Anything but the end event is reported as trailing
// input.
bool Reader::at_end() {
    const Event* e = look();
    if (e == nullptr) return false;
    if (e->token != Token::end) return fail_at("trailing characters", e->end);
    return true;
}

// Reads an already parsed value as if it stood at the current place of this reader. The value gets
// its own tape and Reader, whose messages all carry the position of the last event consumed here.
bool Reader::read_nested(const Value& value, bool (*read)(Reader&, void*), void* out) {
    if (error_) return false;
    std::size_t line = 0, column = 0;
    tape_->line_column(last_end_, line, column);
    detail::Tape tape = detail::tape_from_value(value, line, column);
    Reader nested(tape);
    if (read(nested, out) && nested.at_end()) return true;
    // The nested error moves to this reader so that the outer read stops too. The fallback covers
    // a callback that returned false without recording a reason.
    if (nested.error_) error_ = nested.error_;
    else error_ = Error("invalid value");
    return false;
}

namespace detail {

Result<void> read_text(std::string_view text, ReadFn read, void* out) {
    Tape tape = tape_from_text(text);
    Reader reader(tape);
    if (read(reader, out) && reader.at_end() && !reader.failed()) return success();
    if (!reader.failed()) return Error("invalid value");
    return reader.error();
}

Result<void> read_value(const Value& value, ReadFn read, void* out) {
    Tape tape = tape_from_value(value, 0, 0);
    Reader reader(tape);
    if (read(reader, out) && reader.at_end() && !reader.failed()) return success();
    if (!reader.failed()) return Error("invalid value");
    return reader.error();
}

}  // namespace detail

// Duplicate keys are refused at every level, since read_value() passes the setting down. A partly
// filled value is never returned, because the error is checked first.
Result<Value> parse(std::string_view text) {
    Value value;
    auto done = detail::read_text(
        text, [](Reader& r, void* p) { return r.read_value(*static_cast<Value*>(p), DuplicateKeys::refuse); },
        &value);
    if (!done.ok()) return done.error();
    return value;
}

}  // namespace platform::json
