/*
 * Carries an export through three stages: start_export gathers a job from the editor and settles
 * whether an existing output may be replaced, run_export converts and writes it in the background,
 * and report_export shows the outcome back on the UI thread. The view's export_running flag spans
 * the background stage and turns further exports away. Import takes a path from the system dialog
 * or the minibuffer, and both routes end in import_markdown_file, which swaps the editor's
 * document and then saves it.
 */
#include "export/export_commands.hpp"

#include <filesystem>

#include <fmt/format.h>

#include "main_view_port/command_steps.hpp"
#include "dialogs/dialog_steps.hpp"
#include "main_view_port/openable_file.hpp"
#include "org_render/md_export.hpp"
#include "org_render/html_export.hpp"
#include "org_render/preview.hpp"
#include "org_render/typst_export.hpp"
#include "globals/app_globals.hpp"
#include "minibuffer/minibuffer.hpp"

namespace quorvel {

namespace {

using org_editor::OrgEditor;

// The exported page draws on white, whatever the theme.
constexpr std::string_view page_text_color = "1a1a1a";

void run_export(ExportJob job, MainViewPort& view, ViewContext& cx) {
    // Set before the work is queued and cleared in the completion below, so start_export, called
    // in between, refuses a second run.
    view.export_running = true;
    // A PDF is a typesetting run of some seconds on a long note, and a page
    // typesets the formulas not yet in the cache, one by one.
    if (job.format != ExportFormat::markdown) {
        say_status(view, fmt::format("Exporting {}\u2026", export_format_name(job.format)), cx.app());
    }
    // The background work uses nothing but its own copy of the job, and the completion reaches the
    // view weakly, so the view may close during a long run; the report is then dropped.
    auto weak = cx.weak_entity();
    cx.app()
        .background([job]() {
                        std::vector<std::string> left_out;
                        // Converted in a statement of its own, because write_export reads the list
                        // of left-out pictures that this call fills.
                        auto bytes = convert_export(job, &left_out);
                        return write_export(job, bytes, left_out);
                    },
                    [weak](ExportOutcome outcome, platform::App& app) {
                        (void)weak.update(app, [&](MainViewPort& v, ViewContext&) {
                            v.export_running = false;
                            end_status(v, app);
                            report_export(outcome, v, app);
                        });
                    })
        .detach();
}

// Reaches run_export directly when the output path is free, or else through the y/n question. The
// question's callback runs after this function has returned, so it holds the job by value and the
// view weakly.
void start_export(ExportFormat format, MainViewPort& view, platform::Window& window, ViewContext& cx) {
    platform::App& app = cx.app();
    if (view.export_running) {
        say(view, "An export is already running", app);
        return;
    }
    // The text is copied before the question is asked, so a "y" exports the note as it stood then;
    // edits made while the question is open are not in the output.
    ExportJob job = export_job(format, view, app);
    std::error_code ec;
    // Links are not followed: a symbolic link whose target is gone still counts as an existing
    // entry and leads to the question. The error code overload keeps a failed lookup from
    // throwing.
    if (!std::filesystem::exists(std::filesystem::symlink_status(job.target.output, ec))) {
        run_export(std::move(job), view, cx);
        return;
    }
    auto weak = cx.weak_entity();
    ask_key(view, fmt::format("{} exists; replace? (y/n)", collapse_home_path(job.target.output)),
            [weak, job](std::string_view key, platform::Window& w, platform::App& a) {
                with_view(weak, w, a, [&](MainViewPort& v, platform::Window&, ViewContext& c) {
                    if (!is_yes(key)) {
                        say(v, "Export cancelled", c.app());
                        return;
                    }
                    // Another export may have started while the question was open.
                    if (v.export_running) say(v, "An export is already running", c.app());
                    else run_export(job, v, c);
                });
            },
            window, app);
}

}  // namespace

// Three lines "a", "b" and "c" come out as "a (and 2 more)"; a single line comes back without a
// count, and text with no lines gives an empty string.
std::string first_line_of_many(std::string_view text) {
    const std::vector<std::string_view> lines = trimmed_lines(text);
    if (lines.empty()) return {};
    if (lines.size() == 1) return std::string(lines.front());
    return fmt::format("{} (and {} more)", lines.front(), lines.size() - 1);
}

ExportJob export_job(ExportFormat format, const MainViewPort& view, const platform::App& app) {
    const OrgEditor& e = view.editor().read(app);
    const settings::AppSettings& held = in_memory_settings(app);
    const auto path = e.document_path();
    const std::string name = e.display_name();
    ExportJob job;
    job.format = format;
    job.text = e.current_text(app);
    // An untitled note's folder comes from the settings file as it is now.
    job.target = path ? export_target(path, name, held, format)
                      : export_target(path, name, settings::AppSettings::load(), format);
    job.title = export_title(path, name, job.text);
    // Font size, paper and margin come from the settings in memory even for an untitled note,
    // whose folder was read from the settings file above.
    job.font_size = held.buffer_font_size;
    job.paper = held.pdf_page_size;
    job.margin_cm = held.pdf_margin_cm;
    return job;
}

// Works from the job alone, with no view or editor, which is what lets it run off the UI thread.
// Only the PDF case fills left_out; the other two leave it as it was.
platform::Result<std::string> convert_export(const ExportJob& job, std::vector<std::string>* left_out) {
    switch (job.format) {
        case ExportFormat::html: {
            std::optional<std::string> base;
            if (job.target.base_folder) base = platform::fs::lossy(*job.target.base_folder);
            return html_page(job.title, preview::html_export_body(job.text, base, page_text_color, job.font_size,
                                                                  preview::picture_cache_folders()));
        }
        case ExportFormat::pdf: {
            std::optional<std::string> base;
            if (job.target.base_folder) base = platform::fs::lossy(*job.target.base_folder);
            return typst_export::org_to_pdf(job.text, job.paper, job.margin_cm, base, left_out);
        }
        case ExportFormat::markdown: return md_export::org_to_markdown(job.text);
    }
    // Reached only when the format matches none of the cases above, since each of them returns;
    // the caller then gets an error and writes no file.
    return platform::Error("Unknown export format");
}

std::string left_out_note(const std::vector<std::string>& left_out) {
    if (left_out.empty()) return {};
    std::string names;
    // At most three names are listed and the rest are counted: five pictures a to e give " (5
    // pictures that cannot be read left out: a, b, c and 2 more)".
    for (std::size_t i = 0; i < left_out.size() && i < 3; ++i) names += (i == 0 ? "" : ", ") + left_out[i];
    if (left_out.size() > 3) names += fmt::format(" and {} more", left_out.size() - 3);
    return left_out.size() == 1 ? fmt::format(" (a picture that cannot be read left out: {})", names)
                                : fmt::format(" ({} pictures that cannot be read left out: {})", left_out.size(), names);
}

ExportOutcome write_export(const ExportJob& job, const platform::Result<std::string>& bytes,
                           const std::vector<std::string>& left_out) {
    if (!bytes) {
        // The prefix is joined on before the first line is taken, so it appears in the short
        // message as well as in the full text for the log.
        const std::string full = "PDF export failed: " + bytes.error().full_message();
        return {false, first_line_of_many(full), full};
    }
    const std::string_view kind = export_format_name(job.format);
    const Path& output = job.target.output;
    // A bare file name has no parent, and there is then no folder to create.
    if (output.has_parent_path()) {
        if (auto made = platform::fs::create_dir_all(output.parent_path()); !made)
            return {false, "Export failed: " + made.error().full_message(),
                    fmt::format("Failed to create directory for {} export: {}", kind, made.error().full_message())};
    }
    if (auto written = platform::fs::write_atomic(output, *bytes); !written)
        return {false, "Export failed: " + written.error().full_message(),
                fmt::format("Failed to write {} export: {}", kind, written.error().full_message())};
    // Left-out pictures do not make the export a failure: they are named in the message, and no
    // log line is set.
    return {true, "Exported to " + collapse_home_path(output) + left_out_note(left_out), std::nullopt};
}

void report_export(const ExportOutcome& outcome, MainViewPort& view, platform::App& app) {
    if (outcome.log_line) platform::log::error(command_log_target, "{}", *outcome.log_line);
    if (outcome.written) refresh_sidebar(view, app);
    say(view, outcome.message, app);
}

void handle_export_html(MainViewPort& view, platform::Window& window, ViewContext& cx) {
    start_export(ExportFormat::html, view, window, cx);
}
void handle_export_pdf(MainViewPort& view, platform::Window& window, ViewContext& cx) {
    start_export(ExportFormat::pdf, view, window, cx);
}
void handle_export_markdown(MainViewPort& view, platform::Window& window, ViewContext& cx) {
    start_export(ExportFormat::markdown, view, window, cx);
}

void import_markdown_file(const Path& path, MainViewPort& view, platform::Window& window, ViewContext& cx) {
    platform::App& app = cx.app();
    // Tested before the current edits are dealt with, so a file that cannot be opened is refused
    // while the open note is still untouched.
    if (auto openable = openable_file(path); !openable) {
        report_failure(view, "Import failed: " + openable.error().full_message(), app);
        return;
    }
    // Must come before the import, which replaces the editor's document; when the edits cannot be
    // kept, the import stops here and the open note stays.
    if (!view.keep_current_edits(cx)) return;
    auto imported =
        view.editor().update(app, [&](OrgEditor& e, OrgEditor::Cx& ecx) { return e.import_markdown(path, window, ecx); });
    if (!imported) {
        platform::log::error(command_log_target, "Failed to import markdown: {}", imported.error().full_message());
        say(view, "Import failed: " + imported.error().full_message(), app);
        return;
    }
    auto saved = view.editor().update(app, [&](OrgEditor& e, OrgEditor::Cx& ecx) { return e.save(ecx); });
    if (!saved) platform::log::error(command_log_target, "Failed to save imported file: {}", saved.error().full_message());
    const OrgEditor& e = view.editor().read(app);
    say(view, "Imported → " + e.display_name(), app);
    refresh_sidebar(view, app);
    // The path is optional, so the sidebar's active file changes only when the editor has one
    // after the save.
    if (auto doc = e.document_path()) view.ports().sidebar->set_active_file(*doc, app);
}

void handle_import_markdown(MainViewPort& view, platform::Window& window, ViewContext& cx) {
    (void)view;
    auto weak = cx.weak_entity();
    // Shared by the dialog and the typed path. It goes through with_view each time because either
    // answer comes after this handler has returned, when the view may be gone.
    auto import = [weak](const Path& path, platform::Window& w, platform::App& a) {
        with_view(weak, w, a, [path](MainViewPort& v, platform::Window& win, ViewContext& c) {
            import_markdown_file(path, v, win, c);
        });
    };
    ask_open_path(cx.app(), window, [weak, import](platform::PathsAnswer answer, platform::Window& w, platform::App& a) {
        // Only a missing system dialog leads to the minibuffer; a cancelled one falls through to
        // the check below and does not ask again.
        if (answer.is_unavailable()) {
            with_view(weak, w, a, [import](MainViewPort& v, platform::Window& win, ViewContext& c) {
                ask_text(v, "Import Markdown file:", typed_path_start(v, c.app()),
                         [import](std::string_view typed, platform::Window& w2, platform::App& a2) {
                             if (!typed.empty()) import(expand_tilde(typed), w2, a2);
                         },
                         win, c.app());
            });
            return;
        }
        // Ends silently when nothing was chosen. The empty test also guards front(), which is
        // undefined on an empty vector.
        if (!answer.is_chosen() || answer.value.empty()) return;
        import(Path(answer.value.front()), w, a);
    });
}

}  // namespace quorvel
