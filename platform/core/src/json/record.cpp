/*
 * Reads and writes structs and enums through tables filled at run time. A record keeps its fields
 * in the order they were added, plus an index from keys and aliases to slots; the callbacks of
 * each field work on an untyped record pointer. Reading accepts an object, matched by key, or an
 * array, matched by position, and writing produces an object. Enums are a list of names paired
 * with integers, read from a string or a single-key map.
 */
#include "json/tape.hpp"

#include <fmt/format.h>

namespace platform::json {

// The text is built from name_, not from the parameter, which has been moved from. This needs
// name_ to be declared before expected_ in the class.
RecordBase::RecordBase(std::string name) : name_(std::move(name)), expected_("struct " + name_) {}

void RecordBase::add_field(std::string key, ReadFn read, WriteFn write) {
    // Must come before push_back: the current size is the slot the field will get, and key is
    // moved away on the next line.
    index_.emplace(key, fields_.size());
    fields_.push_back(Field{std::move(key), std::move(read), std::move(write)});
}

// Applies to the field added last, as do the two setters below, so call them right after its
// add_field(). Before the first field they do nothing.
void RecordBase::add_alias(std::string alias) {
    if (!fields_.empty()) index_.emplace(std::move(alias), fields_.size() - 1);
}

void RecordBase::set_required() {
    if (!fields_.empty()) fields_.back().required = true;
}

void RecordBase::set_skip_if_absent() {
    if (!fields_.empty()) fields_.back().skip_if_absent = true;
}

bool RecordBase::read_fields(Reader& reader, void* record) const {
    switch (reader.peek()) {
        case Reader::Kind::invalid: return false;
        case Reader::Kind::object: return read_object(reader, record);
        case Reader::Kind::array: return read_array(reader, record);
        default: return reader.fail_invalid_type(expected_);
    }
}

bool RecordBase::read_object(Reader& reader, void* record) const {
    if (!reader.begin_object(expected_)) return false;
    // Tracks slots and not keys, so giving a field once by key and once by alias counts as a
    // duplicate.
    std::vector<bool> seen(fields_.size(), false);
    std::string key;
    while (reader.next_key(key)) {
        auto it = index_.find(key);
        if (it == index_.end()) {
            // Unknown keys are ignored, but their value has to be passed over so that next_key()
            // finds the next key.
            if (!reader.skip()) return false;
            continue;
        }
        const Field& field = fields_[it->second];
        // Messages name a field by its key, not by the alias it was given under.
        if (seen[it->second]) return reader.fail(fmt::format("duplicate field `{}`", field.key));
        seen[it->second] = true;
        if (!field.read(reader, record)) return false;
    }
    // next_key() also returns false on errors, so this check comes before any talk of missing
    // fields. The closing brace is already consumed; stepping back one byte puts the message for
    // {} at column 1, and the guard keeps 0 from wrapping.
    if (reader.failed()) return false;
    // Placed at the closing brace.
    const std::size_t brace = reader.last_end_ > 0 ? reader.last_end_ - 1 : 0;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i].required && !seen[i])
            return reader.fail_at(fmt::format("missing field `{}`", fields_[i].key), brace);
    }
    return true;
}

// Elements fill the fields in the order they were added. A short array is accepted if no remaining
// field is required: with three fields and only the first required, [1] succeeds and leaves the
// other two members untouched.
bool RecordBase::read_array(Reader& reader, void* record) const {
    if (!reader.begin_array(expected_)) return false;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (!reader.next_element()) {
            if (reader.failed()) return false;
            const std::size_t bracket = reader.last_end_ > 0 ? reader.last_end_ - 1 : 0;
            for (std::size_t j = i; j < fields_.size(); ++j) {
                if (fields_[j].required)
                    return reader.fail_at(
                        fmt::format("invalid length {}, expected {} with {} elements", i, expected_, fields_.size()),
                        bracket);
            }
            return true;
        }
        if (!fields_[i].read(reader, record)) return false;
    }
    // Surplus elements are read through to the end so that the message can give the real length: 5
    // elements for 3 fields report length 5.
    std::size_t count = fields_.size();
    while (reader.next_element()) {
        if (!reader.skip()) return false;
        ++count;
    }
    if (reader.failed()) return false;
    if (count > fields_.size())
        return reader.fail(fmt::format("invalid length {}, expected fewer elements in array", count));
    return true;
}

Value RecordBase::write_fields(const void* record) const {
    Value out = Value::object();
    auto& members = static_cast<Value::object_t::Container&>(out.get_ref<Value::object_t&>());
    for (const Field& field : fields_) {
        Value v;
        // The callback decides whether the key appears at all; false leaves it out. Appending
        // directly keeps the field order and skips the search for an existing key.
        if (field.write(record, v, field.skip_if_absent)) members.emplace_back(field.key, std::move(v));
    }
    return out;
}

EnumBase::EnumBase(std::string name, std::vector<std::pair<std::string, std::int64_t>> variants)
    : name_(std::move(name)), expected_("enum " + name_), variants_(std::move(variants)) {}

bool EnumBase::read_variant(Reader& reader, std::int64_t& out) const {
    // Looks the name up and sets out, or fails with a list of the accepted names. It runs right
    // after the name is consumed, so the message is placed there.
    auto pick = [&](const std::string& name) {
        for (const auto& [variant, value] : variants_) {
            if (variant == name) {
                out = value;
                return true;
            }
        }
        std::string expected;
        if (variants_.empty()) {
            expected = "there are no variants";
        } else if (variants_.size() == 1) {
            expected = fmt::format("expected `{}`", variants_[0].first);
        } else if (variants_.size() == 2) {
            expected = fmt::format("expected `{}` or `{}`", variants_[0].first, variants_[1].first);
        } else {
            expected = "expected one of ";
            for (std::size_t i = 0; i < variants_.size(); ++i) {
                if (i > 0) expected += ", ";
                expected += fmt::format("`{}`", variants_[i].first);
            }
        }
        return reader.fail(fmt::format("unknown variant `{}`, {}", name, expected));
    };

    std::string name;
    switch (reader.peek()) {
        case Reader::Kind::invalid: return false;
        case Reader::Kind::string:
            if (!reader.read_string(name)) return false;
            return pick(name);
        case Reader::Kind::object: {
            // {"variant": null}, the form a unit variant also has.
            if (!reader.begin_object(expected_)) return false;
            if (!reader.next_key(name)) {
                if (reader.failed()) return false;
                return reader.fail("invalid value: map, expected map with a single key");
            }
            // Picked before the value is looked at, so out may already be set when a wrong value
            // such as {"a":1} makes the whole read fail.
            if (!pick(name)) return false;
            if (!reader.consume_null()) return reader.failed() ? false : reader.fail_invalid_type("unit");
            if (reader.next_key(name)) return reader.fail("invalid value: map, expected map with a single key");
            return !reader.failed();
        }
        default: return reader.fail_invalid_type(expected_);
    }
}

Value EnumBase::write_variant(std::int64_t value) const {
    // If several names share a number, the first one listed is written, though reading accepts
    // each of them.
    for (const auto& [variant, v] : variants_) {
        if (v == value) return Value(variant);
    }
    // A number without a name is written as null, which read_variant() does not accept back.
    return Value(nullptr);
}

}  // namespace platform::json
