// Field mapping: records, enums, strict numbers, optional values, the array form.
#include "platform/json.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace json = platform::json;

namespace sample {

// Tests the mapping of JSON onto C++ types. The sample types describe themselves through json_enum
// and json_record functions; the Tag argument lets lookup find these in the type's own namespace,
// so they must stay beside their types. json::read follows the descriptions while it scans, which
// is why its errors carry a line and column, whereas from_value works on a finished value and has
// no place to report. Most tests run a table of texts through Prefs and compare the exact message
// or "ok".
enum class Mode { light, dark };
enum class SubSuper { all, curly_only, off };

// The initial values are the defaults that remain when a key is missing. `mode` is a plain string
// and refuses null, while the two optional members accept it.
struct Look {
    std::string mode = "light";
    std::optional<std::string> light;
    std::optional<std::string> dark;
};

// It has no record of its own. Prefs maps these two members under its own keys.
struct Status {
    std::optional<std::string> error;
    std::optional<std::string> error_background;
};

struct Prefs {
    Look look;
    float font_size = 16.0f;
    bool soft_wrap = true;
    std::uint64_t tags_column = 77;
    SubSuper sub_super = SubSuper::all;
    std::optional<float> window_x;
    std::vector<std::string> favorites;
    // The optional in the map keeps a key bound to null apart from a key that is not there at all.
    std::map<std::string, std::optional<std::string>> bindings;
    Mode mode = Mode::light;
    Status status;  // its keys stand in the record itself
    std::uint16_t weight = 400;
    // Takes JSON of any shape. The nesting test uses it to reach deep levels that are read and not
    // skipped.
    json::Value extra;
};

// `scale` may be left out and stays 0, but `hsla` is marked as required in the record.
struct Entry {
    std::uint64_t scale = 0;
    std::string hsla;
};

// The table is a function-local static: it is built on the first call and the returned reference
// stays valid afterwards. "Mode" is the name that appears in errors such as `expected enum Mode`.
const json::Enum<Mode>& json_enum(json::Tag<Mode>) {
    static const json::Enum<Mode> e("Mode", {{"light", Mode::light}, {"dark", Mode::dark}});
    return e;
}

// The JSON spellings are independent of the C++ names, and matching is by exact case: `All` is
// known, `all` is not. Errors list the variants in the order given here.
const json::Enum<SubSuper>& json_enum(json::Tag<SubSuper>) {
    static const json::Enum<SubSuper> e(
        "SubSuper", {{"All", SubSuper::all}, {"CurlyOnly", SubSuper::curly_only}, {"Off", SubSuper::off}});
    return e;
}

// The order of the field calls matters: it gives the positions when a record is read from an
// array, so the second element of such an array is `light`.
const json::Record<Look>& json_record(json::Tag<Look>) {
    static const auto r = json::Record<Look>("Look")
                              .field("mode", &Look::mode)
                              .field("light", &Look::light)
                              .field("dark", &Look::dark);
    return r;
}

// Accepts the hundreds from 100 to 900.
bool read_weight(json::Reader& r, std::uint16_t& out) {
    std::uint16_t w = 0;
    // Reading into a 16-bit local rejects wrong types and values such as 70000 with the usual
    // messages before the check below, and leaves `out` alone until the weight is accepted.
    if (!r.read(w)) return false;
    // 450 leaves a remainder of 50 and fails. 0 is a multiple of 100 as well, which is why the
    // lower bound is needed.
    if (w % 100 != 0 || w < 100 || w > 900) return r.fail("invalid font weight");
    out = w;
    return true;
}

const json::Record<Prefs>& json_record(json::Tag<Prefs>) {
    // A member pointer cannot reach into `status`, so the two `error` keys use lambdas. They must
    // return a reference, or the reader would fill a copy; the generic parameter lets them accept
    // a const record as well. `weight` brings its own reader and a function that turns the weight
    // back into a value.
    static const auto r = json::Record<Prefs>("Prefs")
                              .field("look", &Prefs::look)
                              .field("font_size", &Prefs::font_size)
                              .field("soft_wrap", &Prefs::soft_wrap)
                              .field("tags_column", &Prefs::tags_column)
                              .field("sub_super", &Prefs::sub_super)
                              .field("window_x", &Prefs::window_x)
                              .field("favorites", &Prefs::favorites)
                              .field("bindings", &Prefs::bindings)
                              .field("mode", &Prefs::mode)
                              .field("error", [](auto& p) -> auto& { return p.status.error; })
                              .field("error.background", [](auto& p) -> auto& { return p.status.error_background; })
                              .field("weight", &Prefs::weight, read_weight,
                                     [](std::uint16_t w) { return json::Value(w); })
                              .field("extra", &Prefs::extra);
    return r;
}

const json::Record<Entry>& json_record(json::Tag<Entry>) {
    // `alias` and `required` apply to the field named just before them, here `hsla`. Either
    // spelling satisfies the requirement, and errors use the name `hsla` for both.
    static const auto r = json::Record<Entry>("Entry")
                              .field("scale", &Entry::scale)
                              .field("hsla", &Entry::hsla)
                              .alias("hslChannel")
                              .required();
    return r;
}

}  // namespace sample

namespace {

using sample::Prefs;

// Gives "ok" or the message, so that accepted and refused inputs can share a table.
std::string record_error_of(std::string_view text) {
    auto r = json::read<Prefs>(text);
    return r.ok() ? std::string("ok") : r.error().message();
}

struct Case {
    const char* text;
    const char* error;
};

TEST(JsonRecord, MissingKeysKeepDefaultsAndUnknownKeysAreSkipped) {
    // An unknown key is skipped together with its whole value, however it is nested. The empty
    // `look` is still read as a record and keeps the defaults of its members.
    auto p = json::read<Prefs>(R"({"zzz": {"deep": [1, {"x": null}]}, "look": {}, "other": "x"})");
    ASSERT_TRUE(p.ok()) << p.error().message();
    EXPECT_EQ(p->look.mode, "light");
    EXPECT_FALSE(p->look.light);
    EXPECT_EQ(p->font_size, 16.0f);
    EXPECT_EQ(p->tags_column, 77u);
    EXPECT_EQ(p->sub_super, sample::SubSuper::all);
    EXPECT_TRUE(p->favorites.empty());
}

TEST(JsonRecord, ReadsEveryKindOfField) {
    // Besides plain values this uses the less common forms: a whole number for a float, null for
    // optional members, and an enum written as an object with its variant as the key and null as
    // the value.
    auto p = json::read<Prefs>(R"({
        "look": {"mode": "dark", "light": null, "dark": "Night"},
        "font_size": 13, "soft_wrap": false, "tags_column": 0, "sub_super": "CurlyOnly",
        "window_x": -12.5, "favorites": ["a", "b"], "bindings": {"ctrl-a": "go", "ctrl-b": null, "ctrl-a": "last"},
        "mode": {"dark": null}, "error": "#f00", "error.background": null, "weight": 700})");
    ASSERT_TRUE(p.ok()) << p.error().message();
    EXPECT_EQ(p->look.mode, "dark");
    EXPECT_EQ(p->look.dark, "Night");
    EXPECT_EQ(p->font_size, 13.0f);
    EXPECT_FALSE(p->soft_wrap);
    EXPECT_EQ(p->tags_column, 0u);
    EXPECT_EQ(p->sub_super, sample::SubSuper::curly_only);
    EXPECT_EQ(p->window_x, -12.5f);
    EXPECT_EQ(p->favorites, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(p->bindings.at("ctrl-a"), "last");  // a map keeps the last of a repeated key
    // at() throws for a missing key, so this also shows that the null entry was stored.
    EXPECT_EQ(p->bindings.at("ctrl-b"), std::nullopt);
    EXPECT_EQ(p->mode, sample::Mode::dark);
    EXPECT_EQ(p->status.error, "#f00");
    EXPECT_EQ(p->weight, 700);
}

TEST(JsonRecord, NumbersAreStrictForIntegersAndLooseForFloats) {
    // An integer field refuses what is written as a float even when the value is whole, such as
    // 77.0 or 1e2, and `-0` counts as a float as well. 18446744073709551615 is the largest u64;
    // one more no longer fits an integer and is reported as a float. A float field takes integers,
    // and also 1e39, which is beyond the largest finite float. Type errors stand at the last
    // character of the value: 77.0 fills columns 17 to 20.
    const Case cases[] = {
        {R"({"tags_column": 77})", "ok"},
        {R"({"tags_column": 77.0})", "invalid type: floating point `77.0`, expected u64 at line 1 column 20"},
        {R"({"tags_column": -1})", "invalid value: integer `-1`, expected u64 at line 1 column 18"},
        {R"({"tags_column": 1e2})", "invalid type: floating point `100.0`, expected u64 at line 1 column 19"},
        {R"({"tags_column": -0})", "invalid type: floating point `-0.0`, expected u64 at line 1 column 18"},
        {R"({"tags_column": "77"})", "invalid type: string \"77\", expected u64 at line 1 column 20"},
        {R"({"tags_column": 18446744073709551615})", "ok"},
        {R"({"tags_column": 18446744073709551616})",
         "invalid type: floating point `1.8446744073709552e19`, expected u64 at line 1 column 36"},
        {R"({"weight": 70000})", "invalid value: integer `70000`, expected u16 at line 1 column 16"},
        {R"({"weight": 450})", "invalid font weight at line 1 column 14"},
        {R"({"font_size": 1e2})", "ok"},
        {R"({"font_size": -3})", "ok"},
        {R"({"font_size": 1e39})", "ok"},
        {R"({"font_size": "13"})", "invalid type: string \"13\", expected f32 at line 1 column 18"},
        {R"({"soft_wrap": "true"})", "invalid type: string \"true\", expected a boolean at line 1 column 20"},
        {R"({"soft_wrap": 1})", "invalid type: integer `1`, expected a boolean at line 1 column 15"},
    };
    for (const auto& c : cases) EXPECT_EQ(record_error_of(c.text), c.error) << c.text;
    auto p = json::read<Prefs>(R"({"font_size": 0.1})");
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p->font_size, 0.1f);
}

TEST(JsonRecord, NullOnlyWhereAFieldIsOptional) {
    // A missing key and a null differ: leaving out `font_size` keeps its default, while null is a
    // type error. The rule holds for list elements and members of nested records too.
    const Case cases[] = {
        {R"({"window_x": null, "look": {"light": null, "dark": null}})", "ok"},
        {R"({"look": null})", "invalid type: null, expected struct Look at line 1 column 13"},
        {R"({"font_size": null})", "invalid type: null, expected f32 at line 1 column 18"},
        {R"({"favorites": null})", "invalid type: null, expected a sequence at line 1 column 18"},
        {R"({"favorites": ["a", null]})", "invalid type: null, expected a string at line 1 column 24"},
        {R"({"look": {"mode": null}})", "invalid type: null, expected a string at line 1 column 22"},
        {R"({"mode": null})", "invalid type: null, expected enum Mode at line 1 column 13"},
    };
    for (const auto& c : cases) EXPECT_EQ(record_error_of(c.text), c.error) << c.text;
}

TEST(JsonRecord, WrongShapesNameTheRecordAndTheVariants) {
    // The object form of an enum must hold exactly one key whose value is null. `{}` fails at its
    // closing brace, and a second key fails as soon as it has been read, at column 31. A wrong
    // scalar is reported at its last character, but the array given for `bindings` at its opening
    // bracket.
    const Case cases[] = {
        {R"("x")", "invalid type: string \"x\", expected struct Prefs at line 1 column 3"},
        {R"({"look": 5})", "invalid type: integer `5`, expected struct Look at line 1 column 10"},
        {R"({"look": {"mode": 1}})", "invalid type: integer `1`, expected a string at line 1 column 19"},
        {R"({"sub_super": "all"})", "unknown variant `all`, expected one of `All`, `CurlyOnly`, `Off` at line 1 column 19"},
        {R"({"mode": "Dark"})", "unknown variant `Dark`, expected `light` or `dark` at line 1 column 15"},
        {R"({"mode": ""})", "unknown variant ``, expected `light` or `dark` at line 1 column 11"},
        {R"({"mode": {"dark": 1}})", "invalid type: integer `1`, expected unit at line 1 column 19"},
        {R"({"mode": {}})", "invalid value: map, expected map with a single key at line 1 column 11"},
        {R"({"mode": {"dark": null, "light": null}})", "invalid value: map, expected map with a single key at line 1 column 31"},
        {R"({"favorites": "a"})", "invalid type: string \"a\", expected a sequence at line 1 column 17"},
        {R"({"bindings": []})", "invalid type: sequence, expected a map at line 1 column 14"},
    };
    for (const auto& c : cases) EXPECT_EQ(record_error_of(c.text), c.error) << c.text;
}

TEST(JsonRecord, DuplicateFieldsAreRefusedAtEveryDepth) {
    // A repeated field is reported at the closing quote of the second key, before its value is
    // read. Unlike json::parse, this check covers known fields only, and the same key in a
    // different object is no repetition.
    const Case cases[] = {
        {"{\n  \"soft_wrap\": true,\n  \"soft_wrap\": false\n}", "duplicate field `soft_wrap` at line 3 column 13"},
        {R"({"look": {"mode": "a", "mode": "b"}})", "duplicate field `mode` at line 1 column 29"},
        {R"({"error": "a", "error": "b"})", "duplicate field `error` at line 1 column 22"},
        {R"({"x": 1, "x": 2})", "ok"},  // keys outside the record are only skipped
        {R"({"look": {"mode": "a"}, "zz": {"mode": "b"}})", "ok"},
    };
    for (const auto& c : cases) EXPECT_EQ(record_error_of(c.text), c.error) << c.text;
    // Both spellings fill one field, so using the two together is a repetition, and the message
    // names the field and not the alias.
    auto e = json::read<sample::Entry>(R"({"hslChannel": "1 2 3", "hsla": "4 5 6"})");
    ASSERT_FALSE(e.ok());
    EXPECT_EQ(e.error().message(), "duplicate field `hsla` at line 1 column 30");
}

TEST(JsonRecord, RecordsAlsoReadFromArraysOfTheirFields) {
    auto look = json::read<sample::Look>(R"(["dark", null, "Night"])");
    ASSERT_TRUE(look.ok()) << look.error().message();
    EXPECT_EQ(look->mode, "dark");
    EXPECT_EQ(look->dark, "Night");
    // A short array fills the first fields and leaves the rest at their defaults.
    auto short_look = json::read<sample::Look>(R"(["dark"])");
    ASSERT_TRUE(short_look.ok());
    EXPECT_EQ(short_look->mode, "dark");
    EXPECT_FALSE(short_look->dark);

    // The empty array passes because Look has no required field. The fourth element has no field
    // to go to, and that is reported at the closing bracket, column 23.
    const Case cases[] = {
        {R"([])", "ok"},
        {R"(["dark", null, null, 4])", "invalid length 4, expected fewer elements in array at line 1 column 23"},
        {R"([5])", "invalid type: integer `5`, expected a string at line 1 column 2"},
    };
    for (const auto& c : cases) {
        auto r = json::read<sample::Look>(c.text);
        EXPECT_EQ(r.ok() ? std::string("ok") : r.error().message(), c.error) << c.text;
    }
    auto entry = json::read<sample::Entry>(R"([50, "1 2 3"])");
    ASSERT_TRUE(entry.ok());
    EXPECT_EQ(entry->scale, 50u);
    // `hsla` is second and required, so one element is too few. The message states the expected
    // count instead of naming the missing field.
    auto short_entry = json::read<sample::Entry>(R"([50])");
    ASSERT_FALSE(short_entry.ok());
    EXPECT_EQ(short_entry.error().message(), "invalid length 1, expected struct Entry with 2 elements at line 1 column 3");
}

TEST(JsonRecord, RequiredFieldsAndAliases) {
    auto by_alias = json::read<sample::Entry>(R"({"hslChannel": "210 40% 98%"})");
    ASSERT_TRUE(by_alias.ok());
    EXPECT_EQ(by_alias->hsla, "210 40% 98%");
    EXPECT_EQ(by_alias->scale, 0u);
    auto missing = json::read<sample::Entry>("{\n  \"scale\": 5\n}");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().message(), "missing field `hsla` at line 3 column 0");
}

TEST(JsonRecord, NestingIsCountedInWhatIsReadNotInWhatIsSkipped) {
    // 300 levels are far beyond the limit, but they belong to an unknown key and are skipped
    // without being counted.
    const std::string deep_skipped = "{\"unknown\": " + std::string(300, '[') + std::string(300, ']') + "}";
    EXPECT_EQ(record_error_of(deep_skipped), "ok");
    // 126 arrays inside the record reach the 127th level; one more is refused.
    auto deep_value = [](int n) { return "{\"extra\": " + std::string(n, '[') + std::string(n, ']') + "}"; };
    EXPECT_EQ(record_error_of(deep_value(126)), "ok");
    // The text before the arrays takes 10 columns, so the 127th bracket stands in column 137. With
    // the record itself as the first level, that bracket opens the 128th.
    EXPECT_EQ(record_error_of(deep_value(127)), "recursion limit exceeded at line 1 column 137");
}

TEST(JsonRecord, TypeErrorsComeBeforeLaterSyntaxErrors) {
    // Values are converted while the text is scanned, not after a complete syntax check. 7.5 is
    // refused before `oops` is reached, and with a valid 7 the scan goes on and finds `oops` in
    // column 20.
    EXPECT_EQ(record_error_of(R"({"tags_column": 7.5, oops)"),
              "invalid type: floating point `7.5`, expected u64 at line 1 column 19");
    EXPECT_EQ(record_error_of(R"({"tags_column": 7, oops)"), "key must be a string at line 1 column 20");
    EXPECT_EQ(record_error_of(R"({"tags_column": 7} x)"), "trailing characters at line 1 column 20");
}

}  // namespace

// A custom field reader that reads a generic value, flattens it and reads a
// record from the result, as the theme colours do.
namespace sample {

struct Colors {
    std::optional<std::string> background;
    std::optional<std::string> tab_background;
};

struct Theme {
    Colors colors;
    std::string name;
};

// The keys are the dotted names that read_colors produces, so nested input has to be flattened
// before this record can match it.
const json::Record<Colors>& json_record(json::Tag<Colors>) {
    static const auto r = json::Record<Colors>("Colors")
                              .field("background", &Colors::background)
                              .field("tab.background", &Colors::tab_background);
    return r;
}

// Joins one level of nesting with a dot: `{"tab": {"background": "#111"}}` becomes
// `{"tab.background": "#111"}`. Objects nested deeper are kept as they are under the joined key.
bool read_colors(json::Reader& reader, Colors& out) {
    json::Value v;
    if (!reader.read(v)) return false;
    // Anything but an object goes to the record unchanged, which gives a string the usual
    // `expected struct Colors` error and keeps the array form working.
    if (!v.is_object()) return reader.read_from(v, out);
    // Starts as an object and not as a default value, so that an empty `colors` still reaches the
    // record as an object.
    json::Value flat = json::Value::object();
    for (const auto& [key, item] : v.items()) {
        if (!item.is_object()) {
            // A key that is already dotted passes through unchanged, so both spellings end up the
            // same. If both are present, the one that comes later in the input replaces the other
            // here, before the record could see a repetition.
            flat[key] = item;
            continue;
        }
        for (const auto& [inner, value] : item.items()) flat[key + "." + inner] = value;
    }
    // read_from goes through the same reader, so its errors still get a line and column. The
    // members of a value have no places of their own, which leaves the end of the value just read.
    return reader.read_from(flat, out);
}

const json::Record<Theme>& json_record(json::Tag<Theme>) {
    static const auto r =
        json::Record<Theme>("Theme").field("colors", &Theme::colors, read_colors).field("name", &Theme::name);
    return r;
}

}  // namespace sample

namespace {

TEST(JsonRecord, CustomReadersCanReadRecordsFromValues) {
    auto nested = json::read<sample::Theme>(R"({"colors": {"tab": {"background": "#111"}}, "name": "n"})");
    ASSERT_TRUE(nested.ok()) << nested.error().message();
    EXPECT_EQ(nested->colors.tab_background, "#111");
    EXPECT_EQ(nested->name, "n");
    auto dotted = json::read<sample::Theme>(R"({"colors": {"tab.background": "#111"}})");
    ASSERT_TRUE(dotted.ok());
    EXPECT_EQ(dotted->colors.tab_background, "#111");

    // The error of a key inside is placed at the end of the whole value.
    auto bad = json::read<sample::Theme>("{\"colors\": {\n  \"background\": 5\n}}");
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().message(), "invalid type: integer `5`, expected a string at line 3 column 1");
    auto wrong = json::read<sample::Theme>(R"({"colors": "red"})");
    ASSERT_FALSE(wrong.ok());
    EXPECT_EQ(wrong.error().message(), "invalid type: string \"red\", expected struct Colors at line 1 column 16");
    // An array skips the flattening and is matched by position. Colors has two fields, so the
    // third element is refused.
    auto positional = json::read<sample::Theme>(R"({"colors": [null, "#222", 3]})");
    ASSERT_FALSE(positional.ok());
    EXPECT_EQ(positional.error().message(), "invalid length 3, expected fewer elements in array at line 1 column 28");
}

TEST(JsonRecord, FromValueReportsWithoutPosition) {
    // Value::parse gives the value directly and not a result to check. The message has the same
    // wording as when reading text, without the place at its end.
    auto direct = json::from_value<sample::Look>(json::Value::parse(R"({"mode": 1})"));
    ASSERT_FALSE(direct.ok());
    EXPECT_EQ(direct.error().message(), "invalid type: integer `1`, expected a string");
    auto good = json::from_value<sample::Look>(json::Value::parse(R"({"mode": "dark"})"));
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(good->mode, "dark");
}

}  // namespace
