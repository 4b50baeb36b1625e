#pragma once
// Export of the editor's current text to an HTML page, a PDF or a Markdown
// file beside the note, and import of a Markdown file as a new Org note.
//
// An export copies the text and the settings it needs on the UI thread,
// converts on the background pool (a PDF is a full typesetting run), then
// writes atomically, refreshes the sidebar and reports on the UI thread; one
// export at a time ("An export is already running"). An existing output is
// replaced only after "y" to "{} exists; replace? (y/n)" (anything else:
// "Export cancelled").
//
// An import goes through the view's switch (a dirty note is saved first),
// shows the converted note under a free ".org" name beside the Markdown file,
// saves it and reports "Imported → {}". Without a system dialog the path is
// asked in the minibuffer ("Import Markdown file:"). UI thread only.
#include <string>

#include "export/export_page.hpp"
#include "main_view/app_view.hpp"
#include "platform/result.hpp"

namespace quorvel {

void handle_export_html(AppView& view, platform::Window& window, AppView::Cx& cx);
void handle_export_pdf(AppView& view, platform::Window& window, AppView::Cx& cx);
void handle_export_markdown(AppView& view, platform::Window& window, AppView::Cx& cx);
void handle_import_markdown(AppView& view, platform::Window& window, AppView::Cx& cx);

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
ExportJob export_job(ExportFormat format, const AppView& view, const platform::App& app);
// The bytes to write (runs on any thread): the page, the PDF or the Markdown.
platform::Result<std::string> convert_export(const ExportJob& job);
// Writes the converted bytes and reports; the UI thread's share after the conversion.
void finish_export(const ExportJob& job, const platform::Result<std::string>& bytes, AppView& view, platform::App& app);

// Imports the file into the view's editor and saves the new note.
void import_markdown_file(const Path& path, AppView& view, platform::Window& window, AppView::Cx& cx);

}  // namespace quorvel
