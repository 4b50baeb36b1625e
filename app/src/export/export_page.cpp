/*
 * Works out where an export is written, which title it carries and how an HTML body becomes a
 * complete page, using only its arguments and the disk, not the view. export_target builds each
 * output name from export_extension, while export_format_name gives the wording for messages. For
 * the title, a keyword in the text wins over the file name, which wins over the display name.
 */
#include "export/export_page.hpp"

#include <fmt/format.h>

#include "main_view_port/untitled_note.hpp"
#include "org_render/html_helpers.hpp"
#include "org_render/prepasses.hpp"
#include "platform/unicode.hpp"

namespace quorvel {

std::string_view export_extension(ExportFormat format) {
    switch (format) {
        case ExportFormat::html: return "html";
        case ExportFormat::pdf: return "pdf";
        case ExportFormat::markdown: return "md";
    }
    return "";
}

std::string_view export_format_name(ExportFormat format) {
    switch (format) {
        case ExportFormat::html: return "HTML";
        case ExportFormat::pdf: return "PDF";
        case ExportFormat::markdown: return "Markdown";
    }
    return "";
}

ExportTarget export_target(const std::optional<Path>& document_path, const std::string& display_name,
                           const settings::AppSettings& settings, ExportFormat format) {
    const std::string extension(export_extension(format));
    if (document_path) {
        Path output = *document_path;
        // Only the last extension changes and the folder stays: "/notes/plan.org" exported as HTML
        // becomes "/notes/plan.html".
        output.replace_extension(extension);
        std::optional<Path> base;
        // A document path that is a bare file name gives no base folder, so convert_export passes
        // none on.
        if (document_path->has_parent_path()) base = document_path->parent_path();
        return {output, base};
    }
    Path folder = settings.default_save_directory.empty() ? expand_tilde("~/.config/quorvel/")
                                                          : expand_tilde(settings.default_save_directory);
    // The name the note will be saved under, so the two files pair up.
    if (auto saved = free_note_name_in(folder, display_name)) {
        Path output = *saved;
        output.replace_extension(extension);
        return {output, std::nullopt};
    }
    // Used when no free note name is found. The extension is appended, not replaced, so a dot in
    // the display name survives: "v1.2" becomes "v1.2.html", where replace_extension would give
    // "v1.html".
    return {folder / (display_name + "." + extension), std::nullopt};
}

namespace {

// Only the text is lowered, so the second argument must already be lower case or it can't match.
bool starts_with_ci(std::string_view text, std::string_view lower) {
    return text.size() >= lower.size() && platform::unicode::ascii_lower(text.substr(0, lower.size())) == lower;
}

// Reads the whole text, so the last title outside a block wins: "#+title: A" followed by "#+TITLE:
// B" gives "B". A blank title neither counts nor clears an earlier one.
std::optional<std::string> title_keyword(std::string_view text) {
    text = preview::without_byte_order_mark(text);
    std::optional<std::string> title;
    bool in_block = false;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = platform::unicode::trim(text.substr(at, end - at));
        // Moves past the newline before the line is examined. A last line without a newline puts
        // this beyond the size, which ends the loop.
        at = end + 1;
        // A title line quoted inside a block is not the note's own. This is one flag and not a
        // depth, so the first end line closes the block whatever was opened before it.
        if (starts_with_ci(line, "#+begin_")) in_block = true;
        else if (starts_with_ci(line, "#+end_")) in_block = false;
        else if (!in_block && starts_with_ci(line, "#+title:")) {
            // 8 is the length of "#+title:", so the value is what follows the colon.
            const std::string_view value = platform::unicode::trim(line.substr(8));
            if (!value.empty()) title = std::string(value);
        }
    }
    return title;
}

}  // namespace

std::string export_title(const std::optional<Path>& document_path, const std::string& display_name,
                         std::string_view text) {
    if (auto title = title_keyword(text)) return *title;
    // "/notes/plan.org" gives "plan".
    if (document_path && !document_path->stem().empty()) return platform::fs::lossy(document_path->stem());
    return display_name;
}

std::string html_page(std::string_view title, std::string_view body) {
    static constexpr std::string_view head_before_title =
        "<!DOCTYPE html>\n"
        "<html>\n"
        "<head>\n"
        "<meta charset=\"utf-8\" />\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\" />\n"
        "<title>";
    static constexpr std::string_view head_after_title =
        "</title>\n"
        "<style>\n"
        "  body { font-family: serif; max-width: 48em; margin: 2em auto; padding: 0 1em; line-height: 1.6; color: #333; }\n"
        "  h1, h2, h3, h4, h5, h6 { font-family: sans-serif; margin-top: 1.4em; }\n"
        "  pre { background: #f5f5f5; padding: 1em; overflow-x: auto; border-radius: 4px; }\n"
        "  code { background: #f5f5f5; padding: 0.2em 0.4em; border-radius: 3px; font-size: 0.9em; }\n"
        "  pre code { background: none; padding: 0; }\n"
        "  blockquote { border-left: 3px solid #ccc; margin-left: 0; padding-left: 1em; color: #666; }\n"
        "  blockquote.ai { border-left: 3px solid #9b59b6; background: #f3e8ff; padding: 0.8em 1em; border-radius: 4px; }\n"
        "  table { border-collapse: collapse; margin: 1em 0; }\n"
        "  th, td { border: 1px solid #ccc; padding: 0.4em 0.8em; }\n"
        "  th { background: #f0f0f0; }\n"
        "  .todo { color: #e00; font-weight: bold; }\n"
        "  .done { color: #080; font-weight: bold; }\n"
        "  a { color: #06c; }\n"
        "</style>\n"
        "</head>\n"
        "<body>\n";
    static constexpr std::string_view tail = "\n</body>\n</html>";
    std::string page;
    // Sized for one allocation. Escaping can lengthen the title ("&" becomes "&amp;", four bytes
    // more); the 16 spare bytes cover a few of these, and beyond that the string simply grows.
    page.reserve(head_before_title.size() + head_after_title.size() + title.size() + body.size() + tail.size() + 16);
    page += head_before_title;
    // The title is plain text and is escaped here. The body goes in as it stands, so it must
    // already be HTML.
    page += preview::html_escape(title);
    page += head_after_title;
    page += body;
    page += tail;
    return page;
}

}  // namespace quorvel
