// The text of blocks by kind: plain, selected plain, selected Markdown; lists,
// quotes, code fences and tables; the copy data of a table; list markers.
#include "base/text/copy.hpp"

#include <string_view>

#include "platform/unicode.hpp"

namespace base {

namespace {

// Empty text stays empty, so a block that contributes nothing leaves no blank line behind in the
// copied text.
std::string with_newline(std::string text) {
    if (!text.empty()) text += '\n';
    return text;
}

std::string trim_trailing_newlines(std::string text) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// Lines split at "\n", a "\r" before each newline dropped.
std::vector<std::string> split_lines(const std::string& text) {
    // The result has at least one entry, even for empty text, so callers may read `lines[0]`. Text
    // that ends in a newline gives a last empty entry: "a\r\nb\n" becomes "a", "b" and "". That is
    // why the callers trim trailing newlines first.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        std::size_t nl = text.find('\n', start);
        std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (nl != std::string::npos && !line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

std::string trimmed(std::string_view text) { return std::string(platform::unicode::trim(text)); }

// Cells "a" and "b" give "| a | b |". There is no newline at the end; callers put one between
// lines.
std::string table_line(const std::vector<std::string>& cells) {
    std::string out = "| ";
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i) out += " | ";
        out += cells[i];
    }
    return out + " |";
}

// Takes the column count from the caller, which passes the width of the first row. Three columns
// aligned center, right and otherwise give "| :-: | --: | :-- |".
std::string separator_line(const Table& table, std::size_t columns) {
    std::vector<std::string> entries;
    for (std::size_t c = 0; c < columns; ++c) {
        switch (table.alignment(c)) {
            case platform::TextAlign::center: entries.push_back(":-:"); break;
            case platform::TextAlign::right: entries.push_back("--:"); break;
            default: entries.push_back(":--"); break;
        }
    }
    return table_line(entries);
}

// A Markdown table row has to stay on one line, so a newline inside a cell becomes a space.
std::string replace_newlines(std::string text) {
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text;
}

std::string table_plain_lines(const Table& table, TextKind kind) {
    std::string out;
    for (const auto& row : table.rows) {
        if (row.empty()) continue;
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i) out += ' ';
            out += kind == TextKind::Plain ? row[i].paragraph.text() : selected_text(row[i].paragraph);
        }
        out += '\n';
    }
    // Each row already ended its own line, so this second newline leaves a blank line after the
    // table.
    return with_newline(out);
}

// Cells without a selection are written as empty cells, so the selected ones keep their row and
// column. The first row serves as the header even when nothing in it is selected.
std::string table_markdown_selection(const Table& table) {
    std::vector<std::vector<std::string>> cells;
    bool any = false;
    for (const auto& row : table.rows) {
        auto& line = cells.emplace_back();
        for (const auto& cell : row) {
            line.push_back(trimmed(replace_newlines(selected_source(cell.paragraph))));
            any = any || !line.back().empty();
        }
    }
    // Past this check at least one cell has text, so `cells[0]` exists.
    if (!any) return {};
    std::string out = table_line(cells[0]) + "\n" + separator_line(table, cells[0].size());
    for (std::size_t r = 1; r < cells.size(); ++r) out += "\n" + table_line(cells[r]);
    return out + "\n";
}

// Puts the quote mark on each line, blank ones included, so that the quote is not split:
// "a\n\nb\n" becomes "> a\n>\n> b\n". A quote inside a quote arrives here already marked and gets
// a second mark in front.
std::string quoted(const std::string& source) {
    if (source.empty()) return {};
    std::string out;
    auto lines = split_lines(trim_trailing_newlines(source));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) out += '\n';
        out += lines[i].empty() ? ">" : "> " + lines[i];
    }
    return out + "\n";
}

}  // namespace

// Adds no separator, because each block brings its own line ending from `text_by_kind`. The two
// functions call each other down the tree.
std::string children_text(const std::vector<BlockNode>& blocks, TextKind kind) {
    std::string out;
    for (const auto& b : blocks) out += text_by_kind(b, kind);
    return out;
}

// For the selected kinds, a paragraph, heading or code block without selected text gives an empty
// string, which `with_newline` keeps empty in the containers above it.
std::string text_by_kind(const BlockNode& block, TextKind kind) {
    return std::visit(
        [kind](const auto& node) -> std::string {
            using T = std::decay_t<decltype(node)>;
            if constexpr (std::is_same_v<T, BlockNode::Div>) {
                // The children have ended their own lines, so this adds a blank line after the
                // group.
                return with_newline(children_text(node.children, kind));
            } else if constexpr (std::is_same_v<T, Paragraph>) {
                switch (kind) {
                    case TextKind::Plain: return with_newline(node.text());
                    case TextKind::SelectedText: return with_newline(selected_text(node));
                    case TextKind::SelectedSource: return with_newline(selected_source(node));
                }
                return {};
            } else if constexpr (std::is_same_v<T, BlockNode::Heading>) {
                if (kind != TextKind::SelectedSource)
                    return with_newline(kind == TextKind::Plain ? node.paragraph.text() : selected_text(node.paragraph));
                std::string source = selected_source(node.paragraph);
                // Without this check an unselected heading would still write its "#" marks. With
                // level 2 and the source "Intro" the result is "## Intro\n".
                if (source.empty()) return {};
                return std::string(node.level, '#') + " " + source + "\n";
            } else if constexpr (std::is_same_v<T, BlockNode::Blockquote> || std::is_same_v<T, BlockNode::Center>) {
                if (kind == TextKind::SelectedSource) return quoted(children_text(node.children, kind));
                return with_newline(children_text(node.children, kind));
            } else if constexpr (std::is_same_v<T, BlockNode::List>) {
                // Markdown for a list needs the item's number and the indent of its parents, so it
                // has its own recursion, starting with no indent.
                if (kind == TextKind::SelectedSource) return list_selected_source(node.children, node.ordered, "");
                return children_text(node.children, kind);
            } else if constexpr (std::is_same_v<T, BlockNode::ListItem>) {
                // Writes no marker: an item reached this way does not know its position in the
                // list.
                return children_text(node.children, kind);
            } else if constexpr (std::is_same_v<T, CodeBlock>) {
                if (kind == TextKind::Plain) return with_newline(text_of(node.code()));
                std::string selected = selected_text(node);
                if (kind == TextKind::SelectedText) return with_newline(selected);
                if (selected.empty()) return {};
                // The selection may or may not end in a newline; trimming first puts the closing
                // fence on the line right after the code in both cases.
                return "```" + text_of(node.lang) + "\n" + trim_trailing_newlines(selected) + "\n```\n";
            } else if constexpr (std::is_same_v<T, MarkdownNode>) {
                // This node contributes its text to the plain kind only, and nothing to a
                // selection.
                return kind == TextKind::Plain ? with_newline(text_of(node.text)) : std::string();
            } else if constexpr (std::is_same_v<T, Table>) {
                if (kind == TextKind::SelectedSource) return table_markdown_selection(node);
                return table_plain_lines(node, kind);
            } else {
                return {};
            }
        },
        block.node);
}

// Writes the selected items at `indent` and calls itself for nested lists with a deeper one. An
// item with no selected text in itself or its nested lists is left out.
std::string list_selected_source(const std::vector<BlockNode>& items, bool ordered, const std::string& indent) {
    std::string out;
    std::size_t counter = 0;
    for (const auto& child : items) {
        const auto* item = child.get<BlockNode::ListItem>();
        if (!item) continue;
        // Numbers follow the position in the list, not the count of selected items: selecting only
        // the third item gives "3. ".
        std::string marker = ordered ? std::to_string(counter + 1) + ". " : "- ";
        std::string box = !item->checked ? "" : *item->checked ? "[x] " : "[ ] ";
        // Continuation lines and nested lists line up with the text after the marker: two spaces
        // under "- ", four under "10. ". The checkbox does not count towards this width.
        std::string child_indent = indent + std::string(marker.size(), ' ');
        std::string content, nested;
        // Nested lists are collected apart from the other blocks and written after them, whatever
        // their order among the children.
        for (const auto& block : item->children) {
            if (const auto* list = block.get<BlockNode::List>())
                nested += list_selected_source(list->children, list->ordered, child_indent);
            else
                content += text_by_kind(block, TextKind::SelectedSource);
        }
        content = trim_trailing_newlines(content);
        if (content.empty()) {
            // Only something nested is selected. The marker is still written on a line of its own,
            // so that the nested list keeps its parent; the box loses its trailing space, as in "-
            // [x]".
            if (!nested.empty()) {
                std::string bare_box = box;
                while (!bare_box.empty() && bare_box.back() == ' ') bare_box.pop_back();
                out += indent + marker + bare_box + "\n" + nested;
            }
        } else {
            auto lines = split_lines(content);
            out += indent + marker + box + lines[0] + "\n";
            for (std::size_t i = 1; i < lines.size(); ++i) out += child_indent + lines[i] + "\n";
            out += nested;
        }
        // Reached for items without a selection too, which keeps the numbers in step with the
        // positions.
        ++counter;
    }
    return out;
}

// The first row becomes the headers and the rest the rows, as trimmed plain text, while `markdown`
// keeps the inline formatting of the whole table. A table without rows returns just its span.
TableData table_data(const Table& table) {
    TableData data;
    data.span = table.span;
    if (table.rows.empty()) return data;
    for (const auto& cell : table.rows[0]) data.headers.push_back(trimmed(cell.paragraph.text()));
    for (std::size_t r = 1; r < table.rows.size(); ++r) {
        auto& row = data.rows.emplace_back();
        for (const auto& cell : table.rows[r]) row.push_back(trimmed(cell.paragraph.text()));
    }
    auto cell_markdown = [](const Paragraph& p) {
        std::string text = replace_newlines(trimmed(to_markdown(p)));
        std::string escaped;
        for (char c : text) {
            // A bare "|" would start a new cell, so "a|b" is written as "a\|b".
            if (c == '|') escaped += '\\';
            escaped += c;
        }
        return escaped;
    };
    auto line_of = [&](const TableRow& row) {
        std::vector<std::string> cells;
        for (const auto& cell : row) cells.push_back(cell_markdown(cell.paragraph));
        return table_line(cells);
    };
    data.markdown = line_of(table.rows[0]) + "\n" + separator_line(table, table.rows[0].size());
    for (std::size_t r = 1; r < table.rows.size(); ++r) data.markdown += "\n" + line_of(table.rows[r]);
    return data;
}

// `index` counts from zero. Bullets change with depth and stay at the last one from depth 4 on.
std::string list_item_prefix(std::size_t index, bool ordered, std::size_t depth) {
    if (!ordered) {
        static const char* const bullets[] = {"•", "◦", "▪", "‣", "⁃"};
        return std::string(bullets[std::min<std::size_t>(depth, 4)]) + " ";
    }
    if (depth == 0) return std::to_string(index + 1) + ". ";
    // Letters start again after 26 items: at depth 1, index 0 gives "A. ", index 25 "Z. " and
    // index 26 "A. " again. Deeper levels use lower case.
    char letter = static_cast<char>((depth == 1 ? 'A' : 'a') + index % 26);
    return std::string(1, letter) + ". ";
}

}  // namespace base
