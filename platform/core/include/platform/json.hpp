#pragma once
// JSON reading and writing.
//
// Reading is strict: one value, nothing but white space (space, tab, LF, CR)
// around it, no byte-order mark, no comments, no trailing commas. Errors carry
// the place where reading stopped: "missing field `x` at line 3 column 1"
// (lines from 1, columns count bytes from 1).
//
// Typed reading goes through a `Codec<T>`. Built in: bool, std::string, the
// integer types (strict: 77.0, -1 and 1e2 are no u64), float and double (any
// number), Value, std::optional (null reads as absent), std::vector, maps from
// std::string (std::map, std::unordered_map, nlohmann::ordered_map; a repeated
// key keeps its last value), and every type that declares a Record or an Enum:
//
//   struct Theme { std::string mode = "light"; std::optional<std::string> dark; };
//   const json::Record<Theme>& json_record(json::Tag<Theme>) {   // found by ADL
//       static const auto record = json::Record<Theme>("Theme")
//           .field("mode", &Theme::mode)
//           .field("dark", &Theme::dark);
//       return record;
//   }
//   Result<Theme> theme = json::read<Theme>(text);
//
// Declare json_record / json_enum beside the type (in its header), before any
// record that holds the type as a field.
//
// A record starts from its default value (T{} or the `defaults` function), so a
// missing key keeps its default; unknown keys are skipped with their value; a key
// given twice is a "duplicate field" error; a record may also be given as an
// array of its field values in declaration order (missing trailing values keep
// their defaults). Nesting of what is read (not of what is skipped) is limited:
// the 128th level of arrays and objects is refused.
//
// Writing turns a value into a Value (`to_value`) and a Value into text
// (`write_pretty`): two-space indent, `"key": value`, "[]" and "{}" for empty
// containers, shortest floats with ".0" for whole values, strings escaped only
// where JSON requires it.

#include "platform/json_fwd.hpp"
#include "platform/result.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform::json {

// The generic value: objects keep their keys in document order; numbers keep
// the kind they were written as (unsigned, signed, float).

enum class DuplicateKeys { refuse, last_wins };

// Reads a whole text as a generic value; a key given twice in one object is an error.
Result<Value> parse(std::string_view text);

// Removes "//" comments from JSON-with-comments text: a line whose first
// non-blank characters are "//" becomes empty, and outside strings the rest of a
// line from "//" on is dropped. Every line keeps its place and ends with LF (a CR
// before an LF is dropped), so error positions still match the original text.
std::string strip_comments(std::string_view text);

// ---------------------------------------------------------------------------
// Writing

enum class NonFinite {
    error,  // writing NaN or an infinity fails
    null,   // they are written as null
};

struct WriteOptions {
    bool final_newline = false;
    NonFinite non_finite = NonFinite::error;
};

// Fails on a non-finite float (unless written as null), on invalid UTF-8 in a
// string or key, and on nesting deeper than the reader accepts.
Result<std::string> write_pretty(const Value& value, const WriteOptions& options = {});

// The Value for a 32-bit float: the double nearest its shortest decimal form,
// so that 0.1f is written "0.1" rather than "0.10000000149011612".
Value float_value(float value);

// ---------------------------------------------------------------------------
// Reading with field mapping

template <class T>
struct Codec;  // specialisations below; a type without one does not compile

namespace detail {
struct Tape;
struct Event;
template <class U>
inline constexpr bool is_optional = false;
template <class U>
inline constexpr bool is_optional<std::optional<U>> = true;
}  // namespace detail

// A cursor over one text (or one Value) for the codecs and for custom field
// readers. Every operation returns false once an error is set; the first error
// stays. A custom reader must read exactly one value or fail.
class Reader {
public:
    enum class Kind { null, boolean, unsigned_integer, signed_integer, floating, string, array, object, invalid };

    explicit Reader(detail::Tape& tape);

    // What the next value is; `invalid` when reading has failed (a malformed
    // text fails here).
    Kind peek();

    // Consumes the next value when it is null and says so.
    bool consume_null();
    bool read_bool(bool& out);
    bool read_string(std::string& out);
    // Integers written without fraction or exponent, within the range; `expected`
    // names the type in messages ("u64").
    bool read_unsigned(std::uint64_t& out, std::uint64_t max, std::string_view expected);
    bool read_signed(std::int64_t& out, std::int64_t min, std::int64_t max, std::string_view expected);
    // Any number.
    bool read_number(double& out, std::string_view expected);
    bool read_value(Value& out, DuplicateKeys duplicates = DuplicateKeys::last_wins);
    // Skips one value of any kind and depth.
    bool skip();

    // Containers: begin_* fails with an invalid-type error naming `expected`
    // unless the next value is that container. next_key / next_element return
    // false at the end (consuming the bracket) or on an error (see failed()).
    bool begin_object(std::string_view expected);
    bool next_key(std::string& key);
    bool begin_array(std::string_view expected);
    bool next_element();

    template <class T>
    bool read(T& out) {
        return Codec<T>::read(*this, out);
    }

    // Reads `out` from a Value as if it stood here; errors are placed at the end
    // of what this reader read last.
    template <class T>
    bool read_from(const Value& value, T& out) {
        return read_nested(value, [](Reader& r, void* p) { return r.read(*static_cast<T*>(p)); }, &out);
    }

    // Sets the error "<message> at line L column C", placed at the end of the
    // last value read; returns false.
    bool fail(std::string_view message);
    // "invalid type: <the next value>, expected <expected>"; returns false.
    bool fail_invalid_type(std::string_view expected);

    bool failed() const { return error_.has_value(); }
    const Error& error() const;

    // Used by the reading entry points: true when the text holds nothing more.
    bool at_end();

private:
    friend class RecordBase;
    friend class EnumBase;

    const detail::Event* look();
    void consume();
    bool fail_at(std::string_view message, std::size_t offset);
    bool read_nested(const Value& value, bool (*read)(Reader&, void*), void* out);

    detail::Tape* tape_;
    std::size_t next_ = 0;
    std::size_t last_end_ = 0;
    int depth_left_ = 128;
    std::optional<Error> error_;
};

// Type-erased part of a record declaration; see Record<T>.
class RecordBase {
public:
    const std::string& name() const { return name_; }

protected:
    using ReadFn = std::function<bool(Reader&, void* record)>;
    // Fills `out` and returns true, or returns false to leave the field out.
    using WriteFn = std::function<bool(const void* record, Value& out, bool skip_if_absent)>;

    explicit RecordBase(std::string name);
    void add_field(std::string key, ReadFn read, WriteFn write);
    void add_alias(std::string alias);
    void set_required();
    void set_skip_if_absent();
    bool read_fields(Reader& reader, void* record) const;
    Value write_fields(const void* record) const;

private:
    struct Field {
        std::string key;
        ReadFn read;
        WriteFn write;
        bool required = false;
        bool skip_if_absent = false;
    };
    bool read_object(Reader& reader, void* record) const;
    bool read_array(Reader& reader, void* record) const;

    std::string name_;
    std::string expected_;  // "struct Name"
    std::vector<Field> fields_;
    std::unordered_map<std::string, std::size_t> index_;  // keys and aliases
};

template <class T>
class Record : public RecordBase {
public:
    // `name` is how messages refer to it: "struct <name>".
    explicit Record(std::string name) : RecordBase(std::move(name)) {}

    // A field from a member pointer or an accessor `(auto& record) -> auto&`
    // (the accessor lets a record take keys of a nested member as its own).
    template <class Access>
    Record& field(std::string key, Access access) {
        using M = member_type<Access>;
        add_field(
            std::move(key),
            [access](Reader& r, void* record) { return r.read(std::invoke(access, *static_cast<T*>(record))); },
            [access](const void* record, Value& out, bool skip_if_absent) {
                const M& m = std::invoke(access, *static_cast<const T*>(record));
                if constexpr (detail::is_optional<M>) {
                    if (skip_if_absent && !m) return false;
                }
                out = Codec<M>::write(m);
                return true;
            });
        return *this;
    }

    // A field with its own reader (and writer; without one the field is not written).
    template <class Access, class ReadFn, class WriteFn = std::nullptr_t>
    Record& field(std::string key, Access access, ReadFn read, WriteFn write = nullptr) {
        using M = member_type<Access>;
        RecordBase::WriteFn writer;
        if constexpr (!std::is_same_v<WriteFn, std::nullptr_t>) {
            writer = [access, write](const void* record, Value& out, bool) {
                out = write(std::invoke(access, *static_cast<const T*>(record)));
                return true;
            };
        } else {
            writer = [](const void*, Value&, bool) { return false; };
        }
        add_field(
            std::move(key),
            [access, read](Reader& r, void* record) {
                M& m = std::invoke(access, *static_cast<T*>(record));
                return read(r, m);
            },
            std::move(writer));
        return *this;
    }

    // Modifiers of the field declared last.
    Record& alias(std::string other_key) { add_alias(std::move(other_key)); return *this; }
    // A missing required field is a "missing field" error.
    Record& required() { set_required(); return *this; }
    // An absent optional value is left out when writing instead of written as null.
    Record& skip_if_absent() { set_skip_if_absent(); return *this; }
    // Where the values of missing fields come from (default: T{}).
    Record& defaults(T (*make)()) { make_ = make; return *this; }

    bool read(Reader& reader, T& out) const {
        T value = make_ != nullptr ? make_() : T{};
        if (!read_fields(reader, &value)) return false;
        out = std::move(value);
        return true;
    }
    Value write(const T& value) const { return write_fields(&value); }

private:
    template <class Access>
    using member_type = std::remove_cvref_t<std::invoke_result_t<Access, T&>>;

    T (*make_)() = nullptr;
};

// Type-erased part of an enum declaration; see Enum<E>.
class EnumBase {
public:
    const std::string& name() const { return name_; }

protected:
    EnumBase(std::string name, std::vector<std::pair<std::string, std::int64_t>> variants);
    // From "variant" or {"variant": null}.
    bool read_variant(Reader& reader, std::int64_t& out) const;
    Value write_variant(std::int64_t value) const;

private:
    std::string name_;
    std::string expected_;  // "enum Name"
    std::vector<std::pair<std::string, std::int64_t>> variants_;
};

template <class E>
class Enum : public EnumBase {
public:
    Enum(std::string name, std::initializer_list<std::pair<const char*, E>> variants)
        : EnumBase(std::move(name), convert(variants)) {}

    bool read(Reader& reader, E& out) const {
        std::int64_t v = 0;
        if (!read_variant(reader, v)) return false;
        out = static_cast<E>(v);
        return true;
    }
    Value write(E value) const { return write_variant(static_cast<std::int64_t>(value)); }

private:
    static std::vector<std::pair<std::string, std::int64_t>> convert(
        std::initializer_list<std::pair<const char*, E>> variants) {
        std::vector<std::pair<std::string, std::int64_t>> out;
        for (const auto& [name, value] : variants) out.emplace_back(name, static_cast<std::int64_t>(value));
        return out;
    }
};

template <class T>
concept HasRecord = requires { { json_record(Tag<T>{}) } -> std::convertible_to<const Record<T>&>; };
template <class T>
concept HasEnum = requires { { json_enum(Tag<T>{}) } -> std::convertible_to<const Enum<T>&>; };
template <class M>
concept StringMap = requires(M m, std::string k) {
    typename M::mapped_type;
    requires std::is_same_v<typename M::key_type, std::string>;
    m[k];
};

// ---------------------------------------------------------------------------
// Codecs

template <>
struct Codec<bool> {
    static bool read(Reader& r, bool& out) { return r.read_bool(out); }
    static Value write(bool v) { return Value(v); }
};

template <>
struct Codec<std::string> {
    static bool read(Reader& r, std::string& out) { return r.read_string(out); }
    static Value write(const std::string& v) { return Value(v); }
};

namespace detail {
template <class I>
constexpr const char* integer_name() {
    constexpr bool s = std::is_signed_v<I>;
    switch (sizeof(I)) {
        case 1: return s ? "i8" : "u8";
        case 2: return s ? "i16" : "u16";
        case 4: return s ? "i32" : "u32";
        default: return s ? "i64" : "u64";
    }
}
}  // namespace detail

template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>)
struct Codec<I> {
    static bool read(Reader& r, I& out) {
        if constexpr (std::is_unsigned_v<I>) {
            std::uint64_t v = 0;
            if (!r.read_unsigned(v, std::numeric_limits<I>::max(), detail::integer_name<I>())) return false;
            out = static_cast<I>(v);
        } else {
            std::int64_t v = 0;
            if (!r.read_signed(v, std::numeric_limits<I>::min(), std::numeric_limits<I>::max(),
                               detail::integer_name<I>()))
                return false;
            out = static_cast<I>(v);
        }
        return true;
    }
    static Value write(I v) {
        if constexpr (std::is_unsigned_v<I>) return Value(static_cast<std::uint64_t>(v));
        else return Value(static_cast<std::int64_t>(v));
    }
};

template <>
struct Codec<float> {
    static bool read(Reader& r, float& out) {
        double v = 0;
        if (!r.read_number(v, "f32")) return false;
        out = static_cast<float>(v);
        return true;
    }
    static Value write(float v) { return float_value(v); }
};

template <>
struct Codec<double> {
    static bool read(Reader& r, double& out) { return r.read_number(out, "f64"); }
    static Value write(double v) { return Value(v); }
};

template <>
struct Codec<Value> {
    static bool read(Reader& r, Value& out) { return r.read_value(out); }
    static Value write(const Value& v) { return v; }
};

template <class T>
struct Codec<std::optional<T>> {
    static bool read(Reader& r, std::optional<T>& out) {
        if (r.consume_null()) {
            out.reset();
            return true;
        }
        T value{};
        if (!Codec<T>::read(r, value)) return false;
        out = std::move(value);
        return true;
    }
    static Value write(const std::optional<T>& v) { return v ? Codec<T>::write(*v) : Value(nullptr); }
};

template <class T>
struct Codec<std::vector<T>> {
    static bool read(Reader& r, std::vector<T>& out) {
        if (!r.begin_array("a sequence")) return false;
        out.clear();
        while (r.next_element()) {
            T value{};
            if (!Codec<T>::read(r, value)) return false;
            out.push_back(std::move(value));
        }
        return !r.failed();
    }
    static Value write(const std::vector<T>& v) {
        Value out = Value::array();
        for (const T& item : v) out.push_back(Codec<T>::write(item));
        return out;
    }
};

template <class M>
    requires StringMap<M>
struct Codec<M> {
    using T = typename M::mapped_type;
    static bool read(Reader& r, M& out) {
        if (!r.begin_object("a map")) return false;
        out.clear();
        std::string key;
        while (r.next_key(key)) {
            T value{};
            if (!Codec<T>::read(r, value)) return false;
            out[key] = std::move(value);
        }
        return !r.failed();
    }
    static Value write(const M& m) {
        Value out = Value::object();
        for (const auto& [key, value] : m) out[key] = Codec<T>::write(value);
        return out;
    }
};

template <class T>
    requires HasRecord<T>
struct Codec<T> {
    static bool read(Reader& r, T& out) { return json_record(Tag<T>{}).read(r, out); }
    static Value write(const T& v) { return json_record(Tag<T>{}).write(v); }
};

template <class T>
    requires HasEnum<T>
struct Codec<T> {
    static bool read(Reader& r, T& out) { return json_enum(Tag<T>{}).read(r, out); }
    static Value write(T v) { return json_enum(Tag<T>{}).write(v); }
};

// ---------------------------------------------------------------------------
// Entry points

namespace detail {
using ReadFn = bool (*)(Reader&, void*);
Result<void> read_text(std::string_view text, ReadFn read, void* out);
Result<void> read_value(const Value& value, ReadFn read, void* out);
}  // namespace detail

// Reads a whole text as a T.
template <class T>
Result<T> read(std::string_view text) {
    T value{};
    auto done = detail::read_text(text, [](Reader& r, void* p) { return r.read(*static_cast<T*>(p)); }, &value);
    if (!done.ok()) return done.error();
    return value;
}

// Reads a T from a generic value; messages carry no position.
template <class T>
Result<T> from_value(const Value& source) {
    T value{};
    auto done = detail::read_value(source, [](Reader& r, void* p) { return r.read(*static_cast<T*>(p)); }, &value);
    if (!done.ok()) return done.error();
    return value;
}

template <class T>
Value to_value(const T& value) {
    return Codec<T>::write(value);
}

}  // namespace platform::json
