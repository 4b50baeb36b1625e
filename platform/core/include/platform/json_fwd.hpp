#pragma once
// The names of platform/json.hpp for headers that only declare what takes or
// gives JSON: the generic value and the record, enum and reader types, without
// the JSON library's definitions, which cost every unit that parses them
// several seconds of compile time. Sources that read or write JSON include
// platform/json.hpp.

#include <nlohmann/json_fwd.hpp>

namespace platform::json {

using Value = nlohmann::ordered_json;

template <class T>
struct Tag {};

class Reader;
template <class T>
class Record;
template <class E>
class Enum;

}  // namespace platform::json
