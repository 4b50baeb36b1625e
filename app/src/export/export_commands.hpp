#pragma once
// Export of the editor's current text to an HTML page, a PDF or a Markdown
// file beside the note, and import of a Markdown file as a new Org note.
//
// An export copies the text and the settings it needs on the UI thread,
// converts and writes atomically on the background pool (a PDF is a full
// typesetting run, and a flushed write can wait on a busy disk), then
// refreshes the sidebar and reports on the UI thread; one export at a time
// ("An export is already running"). An existing output is
// replaced only after "y" to "{} exists; replace? (y/n)" (anything else:
// "Export cancelled").
//
// An import goes through the view's switch (a dirty note is saved first),
// shows the converted note under a free ".org" name beside the Markdown file,
// saves it and reports "Imported → {}". Without a system dialog the path is
// asked in the minibuffer ("Import Markdown file:"). UI thread only.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/export_page.hpp"
#include "main_view_port/main_view_port.hpp"
#include "platform/result.hpp"

namespace quorvel {

void handle_export_html(MainViewPort& view, platform::Window& window, ViewContext& cx);
void handle_export_pdf(MainViewPort& view, platform::Window& window, ViewContext& cx);
void handle_export_markdown(MainViewPort& view, platform::Window& window, ViewContext& cx);
void handle_import_markdown(MainViewPort& view, platform::Window& window, ViewContext& cx);

// Everything a conversion needs, copied off the editor and the settings.
struct ExportJob {
    ExportFormat format = ExportFormat::html;
    std::string text;
    ExportTarget target;
    std::string title;
    float font_size = 16;
    std::string paper = "a4";
    float margin_cm = 2;
};

// The job for the view's current document (the UI thread's share before the conversion).
ExportJob export_job(ExportFormat format, const MainViewPort& view, const platform::App& app);
// The bytes to write (any thread): the page, the PDF or the Markdown. The
// pictures a PDF had to leave out (files the compiler cannot read) are added
// to `left_out`, as the note names them.
platform::Result<std::string> convert_export(const ExportJob& job, std::vector<std::string>* left_out = nullptr);

// What an export came to, for the report.
struct ExportOutcome {
    bool written = false;
    std::string message;                  // shown in the minibuffer
    std::optional<std::string> log_line;  // logged at error level
};
// A compiler's report for the bottom line: its first line, and how many
// follow (a broken note can give thousands of lines; the log keeps them all).
std::string first_line_of_many(std::string_view text);
// Creates the output's folder and writes the converted bytes (any thread). A
// failed conversion's message is the first line of its error.
// The message "Exported to {}" says which pictures were left out, if any.
ExportOutcome write_export(const ExportJob& job, const platform::Result<std::string>& bytes,
                           const std::vector<std::string>& left_out = {});
// " (a picture that cannot be read left out: x.svg)", or nothing when none was.
std::string left_out_note(const std::vector<std::string>& left_out);
// The UI thread's share after the pool: log, sidebar refresh, message.
void report_export(const ExportOutcome& outcome, MainViewPort& view, platform::App& app);

// Imports the file into the view's editor and saves the new note.
void import_markdown_file(const Path& path, MainViewPort& view, platform::Window& window, ViewContext& cx);

}  // namespace quorvel
