// Random Org-like text through the property, column-view and tag operations:
// nothing may crash, results stay valid UTF-8 and offsets stay in the text.

#include "org_core/properties.hpp"
#include "org_core/tags.hpp"

#include "platform/unicode.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// Inserting or reordering pieces changes what a saved input decodes to, because org_like picks
// them by index.
constexpr std::string_view kPieces[] = {
    "* ", "** ", "*** ", "*\t", "\n", "\r\n", " ", "\t", ":PROPERTIES:\n", ":END:\n", ":A: 1\n", ":a:\n",
    ":Effort: 0:30\n", ":Effort_ALL: 0:10 0:30 \"a b\"\n", ":COLUMNS: %ITEM %Effort{:} %X{X/}\n",
    "SCHEDULED: <2024-01-05 Fri>\n", "CLOSED: [x]", "#+PROPERTY: A+ v\n", "#+PROPERTY: Effort_ALL 1 2\n",
    "#+COLUMNS: %25ITEM(T){+} %B{est+}\n", "#+FILETAGS: :f:g:\n", "#+TAGS: [ G : a {b.*} ] { x(x) y }\n",
    "#+TAG_FACES: (\"a\" . (:foreground \"red\")) b:blue\n", ":a:", ":b:c:", "TODO ", "[#A] ", "nil", "{", "}",
    "[", "]", "(", ")", "\"", "\xC3\xA9", "\xE2\x80\x94", "1-3", "1:30", "[X]", "x", "\n\n",
};

// Bytes below 0xC0 pick one of the 42 pieces: 50 % 42 = 8 gives ":PROPERTIES:\n". Higher bytes
// lose their top bit and become one ASCII character, so 0xC1 gives 'A'. Both roads yield valid
// UTF-8, which the checks on the results rely on.
std::string org_like(const std::uint8_t* data, std::size_t size) {
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t b = data[i];
        if (b < 0xC0) {
            text += kPieces[b % std::size(kPieces)];
        } else {
            text += static_cast<char>(b & 0x7F);
        }
    }
    return text;
}

bool valid(std::string_view s) { return platform::unicode::is_valid_utf8(s); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first two bytes are settings: data[0] places the cursor, and data[1] supplies the
    // cycling direction, the search value and the tag column.
    if (size < 2) return 0;
    const std::string text = org_like(data + 2, size - 2);
    // The multiplier spreads one byte over texts longer than 255 bytes, and the + 1 lets the
    // cursor land at the end. With 99 bytes of text and data[0] = 1 it is 7919 % 100 = 19.
    std::size_t cursor = text.empty() ? 0 : (data[0] * 7919u) % (text.size() + 1);
    cursor = platform::unicode::floor_char_boundary(text, cursor);
    if (cursor > 0 && cursor < text.size() && text[cursor - 1] == '\r' && text[cursor] == '\n') --cursor;

    using namespace properties;
    const auto heading = find_heading_at_offset(text, cursor);
    // Without a heading the operations below still run, at offset 0.
    const std::size_t h = heading ? heading->offset : 0;
    check(valid(set_property(text, h, "K", "v").value()));
    if (auto e = set_property_in_place(text, h, "A", "v2"); e.ok()) {
        // The bounds are tested first because substr throws when its start is past the end. The
        // edit is then applied by hand: bytes from start up to end give way to the replacement,
        // and a range that split a character would show up as invalid UTF-8.
        check(e->start <= e->end && e->end <= text.size());
        const std::string edited = text.substr(0, e->start) + e->replacement + text.substr(e->end);
        check(valid(edited));
    }
    check(valid(delete_property(text, h, "A")));
    check(valid(delete_property_globally(text, "a")));
    check(valid(insert_property_drawer(text, h)));
    check(valid(insert_property_drawer_buffer_level(text)));
    if (auto c = cycle_property_value(text, cursor, data[1] & 1)) check(valid(*c));
    if (auto d = find_property_drawer_for_heading(text, h)) check(d->start <= d->end && d->end <= text.size());
    for (const auto& a : ancestor_headings(text, cursor)) check(a.offset < h || !heading);
    (void)get_special_property(text, h, "ITEM");
    (void)get_special_property(text, h, "SCHEDULED");
    (void)collect_property_keys_with_standard(text);
    (void)sparse_tree_property_search(text, "A", data[1] & 2 ? "{.}" : "1");

    // The order matters: the rows are built from the columns, the summaries are then filled into
    // those rows in place, and the block is generated from both.
    const auto columns = resolve_columns_format(text, h);
    auto rows = build_column_view_for_buffer(text, columns);
    apply_column_summaries(rows, columns);
    check(valid(generate_columnview_dblock(columns, rows, std::nullopt, std::nullopt)));

    const std::string aligned = tags::align_all_tags(text, data[1]);
    // Aligning twice to the same column must change nothing the second time.
    check(valid(aligned) && tags::align_all_tags(aligned, data[1]) == aligned);
    const auto tree = tags::sparse_tree_tag_search(text, "G");
    for (const auto& m : tree.matches) check(m.offset <= text.size());
    if (auto ref = tags::find_heading_at_offset(text, cursor)) check(ref->start <= ref->end && ref->end <= text.size());
    (void)tags::collect_available_tags(text);
    (void)tags::parse_tag_faces(text);
    // Both calls below use these groups. The second takes the first eight bytes of the text as its
    // input, which may end inside a multi-byte character.
    const auto groups = tags::parse_tag_definitions(text);
    (void)tags::format_tag_completions(tags::collect_all_tags(text), {"a"}, groups);
    (void)tags::resolve_tag_input(text.substr(0, 8), groups);
    return 0;
}
