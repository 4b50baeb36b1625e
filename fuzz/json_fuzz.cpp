// The JSON reader never crashes; what it reads, the writer writes and the
// reader reads back equal; records read from any text write and read back too.
#include "platform/json.hpp"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace json = platform::json;

namespace {

enum class Mode { light, dark };

// The fields mix a string, an optional, an integer, a flag, an enum, nested items, a map with
// optional values and a free-form value, so one text can exercise all these conversions. A field
// added here needs its line in json_record as well, or the round trip below does not carry it.
struct Item {
    std::string name;
    std::optional<float> size;
    std::uint64_t count = 0;
    bool flag = false;
    Mode mode = Mode::light;
    std::vector<Item> children;
    std::map<std::string, std::optional<std::string>> map;
    json::Value extra;

    bool operator==(const Item&) const = default;
};

const json::Enum<Mode>& json_enum(json::Tag<Mode>) {
    static const json::Enum<Mode> e("Mode", {{"light", Mode::light}, {"dark", Mode::dark}});
    return e;
}

// The record is built on the first call and then kept, since callers get a reference that must
// outlive the call.
const json::Record<Item>& json_record(json::Tag<Item>) {
    static const auto r = json::Record<Item>("Item")
                              .field("name", &Item::name)
                              .field("size", &Item::size)
                              .field("count", &Item::count)
                              .field("flag", &Item::flag)
                              .field("mode", &Item::mode)
                              .field("children", &Item::children)
                              .field("map", &Item::map)
                              .field("extra", &Item::extra);
    return r;
}

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)json::parse(json::strip_comments(text));

    if (auto value = json::parse(text); value.ok()) {
        auto written = json::write_pretty(*value);
        check(written.ok());
        auto back = json::parse(*written);
        check(back.ok() && *back == *value);
        // Values that compare equal could still print differently, so the second text must also
        // match the first byte for byte.
        auto again = json::write_pretty(*back);
        check(again.ok() && *again == *written);
    }

    // This runs whether or not the block above could parse the text. Text that does not read as an
    // Item is skipped, not treated as a failure.
    if (auto item = json::read<Item>(text); item.ok()) {
        auto written = json::write_pretty(json::to_value(*item));
        // A size of 1e39 gets here: it is above the float limit of about 3.4e38. rfind from
        // position 0 accepts the message only as a prefix, and a different error aborts.
        if (!written.ok()) {
            // Only a float too large for 32 bits (an infinity now) cannot be written.
            check(written.error().message().rfind("cannot write the non-finite number", 0) == 0);
        } else {
            auto back = json::read<Item>(*written);
            check(back.ok() && *back == *item);
        }
    }
    return 0;
}
