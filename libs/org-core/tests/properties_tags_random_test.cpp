// Random Org-like texts through the property and tag edits: what is set reads
// back, what is deleted is gone, other headings keep their drawers, and tag
// alignment keeps every line end and non-heading line.

#include "org_core/properties.hpp"
#include "org_core/tags.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <string_view>

namespace properties_tags_random_test {

namespace {

// The pieces are joined without regard to lines, so stars land in mid-line, drawers stay open and
// markers follow other text. The bare line feed is listed twice, which doubles its chance. The
// two-byte character makes byte and character counts differ.
constexpr std::string_view kPieces[] = {
    "* ",  "** ", "*** ", "\n", "\n", "\r\n", " ", "\t", "Title", "x", ":a:", ":b:c:", "  ",
    ":PROPERTIES:\n", ":END:\n", ":A: 1\n", ":a:\n", ":B:  two words \n", "SCHEDULED: <2024-01-05 Fri>\n",
    "DEADLINE: [2024-01-05]\n", "#+PROPERTY: A top\n", "#+FILETAGS: :f:\n", "*bold*", "\xC3\xA9", "::",
};

std::string random_text(std::mt19937& rng) {
    std::string text;
    // Between 0 and 39 pieces, so the empty text occurs too. The C++ standard fixes the sequence
    // of mt19937 but not the results of its distributions; with a plain modulo a seed stands for
    // the same texts wherever std::size_t has the same width.
    const std::size_t n = rng() % 40;
    for (std::size_t i = 0; i < n; ++i) text += kPieces[rng() % std::size(kPieces)];
    return text;
}

// Compares the key byte for byte, although the library matches keys in any case, so the spelling
// that was written is checked too. A missing drawer and a missing key both give nullopt.
std::optional<std::string> drawer_value(std::string_view text, std::size_t heading, std::string_view key) {
    const auto d = properties::find_property_drawer_for_heading(text, heading);
    if (!d) return std::nullopt;
    for (const auto& p : d->properties) {
        if (p.key == key) return p.value;
    }
    return std::nullopt;
}

TEST(PropertiesRandom, SetReadsBackDeleteRemovesOthersUntouched) {
    std::mt19937 rng(20261215);
    for (int step = 0; step < 3000; ++step) {
        const std::string text = random_text(rng);
        const auto headings = properties::collect_heading_offsets_and_levels(text);
        if (headings.empty()) continue;
        const std::size_t pick = rng() % headings.size();
        const std::size_t h = headings[pick].offset;

        const std::string set = properties::set_property(text, h, "Zk", "v 1").value();
        ASSERT_EQ(drawer_value(set, h, "Zk"), "v 1") << text;
        const auto after = properties::collect_heading_offsets_and_levels(set);
        ASSERT_EQ(after.size(), headings.size()) << text;
        // Headings below moved by the inserted bytes; their drawers are the same.
        const std::size_t shift = set.size() - text.size();
        for (std::size_t i = 0; i < headings.size(); ++i) {
            if (i == pick) continue;
            const std::size_t moved = headings[i].offset + (i > pick ? shift : 0);
            ASSERT_EQ(after[i].offset, moved) << text;
            const auto old_drawer = properties::find_property_drawer_for_heading(text, headings[i].offset);
            const auto new_drawer = properties::find_property_drawer_for_heading(set, moved);
            // What is compared is whether a drawer exists and how many properties it has, not
            // their keys or values.
            ASSERT_EQ(old_drawer.has_value(), new_drawer.has_value()) << text;
            if (old_drawer) {
                ASSERT_EQ(old_drawer->properties.size(), new_drawer->properties.size()) << text;
            }
        }

        // Deleting by zk has to remove the line written as Zk.
        const std::string deleted = properties::delete_property(set, h, "zk");
        ASSERT_EQ(drawer_value(deleted, h, "Zk"), std::nullopt) << text;
        ASSERT_EQ(properties::collect_heading_offsets_and_levels(deleted).size(), headings.size()) << text;
    }
}

// The column view's rows agree with the per-heading value rules.
TEST(PropertiesRandom, ColumnViewCellsFollowTheValueRules) {
    std::mt19937 rng(99);
    const auto columns = properties::parse_column_format("%ITEM %A %b %SCHEDULED %LEVEL");
    for (int step = 0; step < 2000; ++step) {
        const std::string text = random_text(rng);
        const auto buffer = properties::parse_buffer_properties(text);
        for (const auto& row : properties::build_column_view_for_buffer(text, columns)) {
            for (std::size_t c = 0; c < columns.size(); ++c) {
                // The special value comes first, the inherited one is the fallback, and a cell
                // with neither is empty. Swapping the two would let a drawer entry named like a
                // special property win over the heading itself.
                auto expected = properties::get_special_property(text, row.offset, columns[c].property);
                if (!expected) expected = properties::resolve_inherited_property(text, row.offset, columns[c].property, buffer);
                ASSERT_EQ(row.values[c], expected.value_or("")) << text;
            }
        }
    }
}

TEST(PropertiesRandom, SparseTreeAncestorsAreThoseOfEachMatch) {
    std::mt19937 rng(5);
    for (int step = 0; step < 2000; ++step) {
        const std::string text = random_text(rng);
        // Braces mark the value as a pattern, and an empty pattern matches whatever the value is,
        // so the matches are the headings whose own drawer has the key.
        const auto tree = properties::sparse_tree_property_search(text, "a", "{}");
        std::set<std::size_t> expected;
        for (const auto& m : tree.matches) {
            for (const auto& a : properties::ancestor_headings(text, m.offset)) {
                // The number of line feeds before a heading is its zero-based line index. The set
                // sorts these and drops repeats, so a parent shared by several matches is expected
                // once.
                expected.insert(static_cast<std::size_t>(std::count(text.begin(), text.begin() + a.offset, '\n')));
            }
        }
        ASSERT_EQ(tree.ancestor_lines, std::vector<std::size_t>(expected.begin(), expected.end())) << text;
        ASSERT_EQ(tree.matches.size(), properties::search_by_property_regex(text, "A", "").size()) << text;
    }
}

TEST(TagsRandom, AlignmentKeepsLinesAndIsStable) {
    std::mt19937 rng(7);
    for (int step = 0; step < 3000; ++step) {
        const std::string text = random_text(rng);
        const std::size_t column = rng() % 90;
        const std::string aligned = tags::align_all_tags(text, column);
        EXPECT_EQ(std::count(aligned.begin(), aligned.end(), '\n'), std::count(text.begin(), text.end(), '\n')) << text;
        std::size_t crlf = 0, crlf_after = 0;
        // With i + 1 on the left the empty text skips the loop; size() - 1 would wrap around to a
        // huge number.
        for (std::size_t i = 0; i + 1 < text.size(); ++i) crlf += text[i] == '\r' && text[i + 1] == '\n';
        for (std::size_t i = 0; i + 1 < aligned.size(); ++i) crlf_after += aligned[i] == '\r' && aligned[i + 1] == '\n';
        EXPECT_EQ(crlf_after, crlf) << text;
        // Aligning an aligned text must change nothing, or repeated saves would keep altering it.
        EXPECT_EQ(tags::align_all_tags(aligned, column), aligned) << text;
        // Line by line, terminators copied: what a save has always written.
        std::string by_line;
        for (std::size_t start = 0; start < text.size();) {
            std::size_t next = text.find('\n', start);
            next = next == std::string::npos ? text.size() : next + 1;
            // For a first line "* x" ended by CR LF, next is 5 and end goes from 4 to 3, so three
            // bytes are aligned and both terminator bytes are copied behind them. A last line
            // without a line feed has end equal to next and copies nothing.
            std::size_t end = next > start && text[next - 1] == '\n' ? next - 1 : next;
            if (end > start && next != end && text[end - 1] == '\r') --end;
            const std::string content = text.substr(start, end - start);
            by_line += tags::align_tags(content, column).value_or(content) + text.substr(end, next - end);
            start = next;
        }
        EXPECT_EQ(aligned, by_line) << text;

        const auto tree = tags::sparse_tree_tag_search(text, "a");
        for (const auto& m : tree.matches) {
            // The search must report the effective tags of the heading, looked up here by line
            // index rather than by offset.
            EXPECT_EQ(m.tags, tags::effective_tags_for_heading(text, m.line_index).effective) << text;
        }
    }
}

}  // namespace

}  // namespace properties_tags_random_test
