#pragma once
// Where an export goes and what the HTML export writes around the
// converter's body. Pure functions of their arguments.
#include <optional>
#include <string>
#include <string_view>

#include "org_core/settings.hpp"
#include "paths/paths.hpp"

namespace quorvel {

enum class ExportFormat { html, pdf, markdown };

// "html", "pdf" or "md".
std::string_view export_extension(ExportFormat format);
// "HTML", "PDF" or "Markdown", as the messages name it.
std::string_view export_format_name(ExportFormat format);

struct ExportTarget {
    Path output;
    // The document's folder, against which relative links and images resolve; none when untitled.
    std::optional<Path> base_folder;
};

// A document with a path: the path with the format's extension. Untitled: in
// the save folder of `settings` (the configuration folder when that setting
// is empty; "~" expanded), the free name the note would be saved under now
// with the format's extension (the display name when none is free).
ExportTarget export_target(const std::optional<Path>& document_path, const std::string& display_name,
                           const settings::AppSettings& settings, ExportFormat format);

// The page's title: the note's "#+TITLE:" (any case; the last one outside
// blocks, when not empty), else the file's stem, else the display name.
std::string export_title(const std::optional<Path>& document_path, const std::string& display_name,
                         std::string_view text);

// The 26-line page: the title escaped, the body as the converter gave it.
std::string html_page(std::string_view title, std::string_view body);

}  // namespace quorvel
