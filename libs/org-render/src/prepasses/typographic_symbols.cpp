// Typographic symbols for the preview: entity names such as "\alpha" become
// their characters, and runs of hyphens and dots become dashes and ellipses,
// except inside blocks, on rules and on keyword or table-rule lines.
#include "org_render/prepasses.hpp"

#include "org_core/entities.hpp"
#include "platform/unicode.hpp"
#include "text_lines.hpp"

namespace preview {

namespace {

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_alnum(char c) { return is_ascii_letter(c) || (c >= '0' && c <= '9'); }

// "\name" and "\name{}" through the entity table; "\begin", "\end" and unknown
// names stay.
void replace_entities(std::string_view line, std::string& out) {
    std::size_t i = 0;
    while (i < line.size()) {
        const std::size_t slash = line.find('\\', i);
        if (slash == std::string_view::npos || slash + 1 >= line.size() || !is_ascii_letter(line[slash + 1])) {
            const std::size_t stop = slash == std::string_view::npos ? line.size() : slash + 1;
            out += line.substr(i, stop - i);
            i = stop;
            continue;
        }
        out += line.substr(i, slash - i);
        std::size_t end = slash + 1;
        while (end < line.size() && is_ascii_alnum(line[end])) ++end;
        const std::string_view name = line.substr(slash + 1, end - slash - 1);
        if (line.substr(end, 2) == "{}") end += 2;
        const auto unicode = name == "begin" || name == "end" ? std::nullopt : entities::entity_to_unicode(name);
        if (unicode) out += *unicode;
        else out += line.substr(slash, end - slash);
        i = end;
    }
}

bool is_rule_or_keyword(std::string_view line) {
    const std::string_view t = lines::trim(line);
    if (t.size() >= 5 && t.find_first_not_of("- ") == std::string_view::npos) return true;
    return t.size() >= 2 && (t.starts_with("#+") || t.starts_with("|-"));
}

// Dashes and ellipses in one pass over the line: each run of hyphens yields an
// em dash per three, then an en dash when two remain or a hyphen when one
// does; each run of dots yields an ellipsis per three and keeps the rest.
void replace_dashes_and_dots(std::string_view line, std::string& out) {
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c != '-' && c != '.') {
            // A byte loop: find_first_of searches the set once per byte.
            std::size_t stop = i + 1;
            while (stop < line.size() && line[stop] != '-' && line[stop] != '.') ++stop;
            out += line.substr(i, stop - i);
            i = stop;
            continue;
        }
        std::size_t run = 0;
        while (i + run < line.size() && line[i + run] == c) ++run;
        i += run;
        if (c == '-') {
            for (std::size_t k = 0; k < run / 3; ++k) out += "\u2014";
            if (run % 3 == 2) out += "\u2013";
            else if (run % 3 == 1) out += '-';
        } else {
            for (std::size_t k = 0; k < run / 3; ++k) out += "\u2026";
            out.append(run % 3, '.');
        }
    }
}

// Whether the line holds a backslash, a hyphen or a dot.
bool may_change(std::string_view line) {
    for (const char c : line) {
        if (c == '\\' || c == '-' || c == '.') return true;
    }
    return false;
}

}  // namespace

std::string preprocess_special_symbols(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 64);
    bool in_block = false;
    std::string entities_done;
    lines::for_each(text, [&](std::string_view line) {
        if (!out.empty()) out += '\n';
        if (lines::opens_block(line)) {
            in_block = true;
            out += line;
            return;
        }
        if (lines::closes_block(line)) {
            in_block = false;
            out += line;
            return;
        }
        if (in_block) {
            out += line;
            return;
        }
        if (!may_change(line)) {
            out += line;  // nothing any step could change
            return;
        }
        entities_done.clear();
        replace_entities(line, entities_done);
        if (is_rule_or_keyword(entities_done)) out += entities_done;
        else replace_dashes_and_dots(entities_done, out);
    });
    if (lines::ends_with_newline(text)) out += '\n';
    return out;
}

}  // namespace preview
