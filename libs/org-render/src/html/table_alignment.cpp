/*
 * Writes column alignments into the cells of HTML tables. The outer pass cuts the HTML into tables
 * and pairs them with the alignment entries by position; the inner pass walks the tags of one
 * table, counts the cells of each row and puts a text-align declaration into the opening tags.
 * Both append to one output string, and whatever needs no style is copied as it was. The code
 * works on the text of the tags and builds no tree.
 */
#include "html_passes.hpp"

namespace preview {

namespace {

// A column marked with anything but 'c' or 'r' is aligned left.
std::string_view style_for(char a) {
    switch (a) {
        case 'c': return "text-align: center";
        case 'r': return "text-align: right";
        default: return "text-align: left";
    }
}

// The tags of one table with the alignment styles of its columns.
void align_table(std::string_view table, const TableAlignment& alignment, std::string& out) {
    std::size_t pos = 0;
    std::size_t column = 0;
    // Needed because "<th" also matches "<thead>": that tag stands outside a row and must be
    // neither styled nor counted as a cell.
    bool in_row = false;
    while (pos < table.size()) {
        const std::size_t lt = table.find('<', pos);
        if (lt == std::string_view::npos) {
            out += table.substr(pos);
            return;
        }
        out += table.substr(pos, lt - pos);
        std::size_t gt = table.find('>', lt);
        const std::size_t tag_end = gt == std::string_view::npos ? table.size() : gt + 1;
        const std::string_view tag = table.substr(lt, tag_end - lt);
        pos = tag_end;
        if (tag.starts_with("<tr")) {
            in_row = true;
            column = 0;
        } else if (tag.starts_with("</tr")) {
            in_row = false;
        } else if (in_row && (tag.starts_with("<td") || tag.starts_with("<th"))) {
            // Cells past the last alignment entry, and a tag cut off before its ">", are copied
            // unchanged.
            if (column < alignment.size() && gt != std::string_view::npos) {
                const std::string_view style = style_for(alignment[column]);
                const std::string_view attributes = table.substr(lt + 3, gt - lt - 3);
                out += tag.substr(0, 3);
                // A second style attribute would be ignored by HTML parsers, so the alignment goes
                // at the front of the existing one: style="color:red" becomes style="text-align:
                // right; color:red". A text-align already there comes later and wins.
                if (attributes.find("style=\"") != std::string_view::npos) {
                    std::size_t a = 0;
                    while (true) {
                        const std::size_t s = attributes.find("style=\"", a);
                        if (s == std::string_view::npos) break;
                        out += attributes.substr(a, s - a);
                        out += "style=\"";
                        out += style;
                        out += "; ";
                        a = s + 7;
                    }
                    out += attributes.substr(a);
                } else {
                    out += " style=\"";
                    out += style;
                    out += '"';
                    out += attributes;
                }
                out += '>';
                ++column;
                continue;
            }
            ++column;
        }
        out += tag;
    }
}

}  // namespace

std::string align_table_cells(std::string_view html, const std::vector<TableAlignment>& alignments) {
    bool any = false;
    for (const TableAlignment& a : alignments) any = any || !a.empty();
    if (!any) return std::string(html);
    std::string out;
    out.reserve(html.size() + html.size() / 4);
    std::size_t pos = 0;
    std::size_t k = 0;
    while (true) {
        const std::size_t start = html.find("<table", pos);
        if (start == std::string_view::npos) break;
        out += html.substr(pos, start - pos);
        const std::size_t close = html.find("</table>", start);
        // A table without a closing tag extends to the end of the HTML.
        const std::size_t end = close == std::string_view::npos ? html.size() : close + 8;
        const std::string_view table = html.substr(start, end - start);
        if (k < alignments.size() && !alignments[k].empty()) align_table(table, alignments[k], out);
        else out += table;
        // Tables without alignments advance the index as well, or later tables would get the wrong
        // entry.
        ++k;
        pos = end;
    }
    out += html.substr(pos);
    return out;
}

}  // namespace preview
