/*
 * Runs the Typst compiler on markup kept in a private folder and turns the outcome into bytes,
 * text or a position. Creating an engine writes the markup and, without system fonts, a font
 * configuration; added files must be written before the operation that needs them. The PDF, SVG
 * and position operations each build the leading arguments and hand them to one shared runner,
 * which adds the root, fonts, environment and time-out. PDF and SVG results are read back from
 * files in the folder, while a position comes from JSON on standard output. Errors travel back as
 * results at each step.
 */
#include "platform/typst/engine.hpp"

#include "platform/program_files.hpp"

#include "platform/json.hpp"
#include "platform/process.hpp"

#include <algorithm>
#include <cstdlib>
#include <fmt/format.h>

namespace platform::typst {

namespace {

constexpr std::string_view main_file = "main.typ";
// A fontconfig configuration naming no folder: the compiler then finds no
// system font at all.
constexpr std::string_view empty_fontconfig = "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";

// The label is put between "<" and ">" in the query, so a character outside this set could end the
// selector early. An empty label is refused too.
bool valid_label(std::string_view label) {
    if (label.empty()) return false;
    for (char c : label) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_';
        if (!ok) return false;
    }
    return true;
}

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\r')) text.pop_back();
    return text;
}

// The value `position_marker` records.
struct MarkerValue {
    // The field names must stay equal to the keys that position_marker writes, or the query result
    // can no longer be read.
    int page = 1;
    double x = 0;
    double y = 0;
};
const json::Record<MarkerValue>& json_record(json::Tag<MarkerValue>) {
    static const auto record = json::Record<MarkerValue>("MarkerValue")
                                   .field("page", &MarkerValue::page)
                                   .field("x", &MarkerValue::x)
                                   .field("y", &MarkerValue::y);
    return record;
}

}  // namespace

std::optional<fs::Path> compiler_path() {
    // A non-empty variable decides alone: when it names no file the result is absent, without
    // falling back to the program's folder.
    if (const char* env = std::getenv("QUORVEL_TYPST"); env != nullptr && *env != '\0') {
        return fs::is_file(env) ? std::optional<fs::Path>(env) : std::nullopt;
    }
    if (const auto folder = fs::libexec_dir(); folder && fs::is_file(*folder / "typst")) return *folder / "typst";
    return std::nullopt;
}

Result<Engine> Engine::create(std::string_view main_source, FontOptions fonts, std::chrono::milliseconds timeout) {
    auto folder = fs::TempDir::create("quorvel-typst");
    if (!folder.ok()) return Error("Failed to create the Typst work folder", folder.error());
    if (auto written = fs::write_atomic(folder->path() / main_file, main_source); !written.ok()) {
        return Error("Failed to write the Typst markup", written.error());
    }
    // The runner points FONTCONFIG_FILE at this file under the same condition, so the two tests
    // must change together.
    if (!fonts.system_fonts) {
        if (auto written = fs::write_atomic(folder->path() / "fonts.conf", empty_fontconfig); !written.ok()) {
            return Error("Failed to write the Typst markup", written.error());
        }
    }
    return Engine(std::move(*folder), std::move(fonts), timeout);
}

Result<void> Engine::add_file(std::string_view name, std::string_view bytes) const {
    // With no "/" allowed and no leading ".", a name such as "../x" is refused and the file stays
    // directly in the folder.
    const bool plain = !name.empty() && name.front() != '.' && name != main_file &&
                       std::all_of(name.begin(), name.end(), [](char c) {
                           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                                  c == '_' || c == '.';
                       });
    if (!plain) return Error(fmt::format("Invalid Typst file name {:?}", std::string(name)));
    if (auto written = fs::write_atomic(folder() / std::string(name), bytes); !written.ok())
        return Error("Failed to write a file for the Typst markup", written.error());
    return {};
}

// The caller's arguments start with the subcommand and its operands; the shared options follow
// them. The compiler is looked up on each run, so a changed environment variable takes effect at
// the next operation.
Result<std::string> Engine::run(std::vector<std::string> args) const {
    const std::optional<fs::Path> compiler = compiler_path();
    if (!compiler) return Error("Typst compiler not found");
    process::Command command;
    command.program = compiler->native();
    command.args = std::move(args);
    command.args.insert(command.args.end(), {"--root", folder().native(), "--diagnostic-format", "short"});
    for (const fs::Path& dir : fonts_.font_paths) command.args.insert(command.args.end(), {"--font-path", dir.native()});
    command.working_dir = folder();
    if (!fonts_.system_fonts) command.env.emplace_back("FONTCONFIG_FILE", (folder() / "fonts.conf").native());
    command.timeout = timeout_;
    auto outcome = process::run(command);
    if (!outcome.ok()) return Error("Typst compilation failed", outcome.error());
    // The time-out is tested before the exit state, so a killed compiler is reported as a time-out
    // rather than as a failed compilation.
    if (outcome->timed_out) return Error(fmt::format("Typst compilation timed out after {} ms", timeout_.count()));
    if (!outcome->success()) {
        std::string text = trimmed(outcome->stderr_text);
        // A compiler that wrote no diagnostics still gives a message, such as "exit status 1" or
        // "ended by signal 9".
        if (text.empty()) text = outcome->exit_code ? fmt::format("exit status {}", *outcome->exit_code)
                                                    : fmt::format("ended by signal {}", outcome->signal.value_or(0));
        return Error(fmt::format("Typst compilation failed: {}", text));
    }
    return std::move(outcome->stdout_text);
}

Result<std::string> Engine::pdf() const {
    const fs::Path out = folder() / "out.pdf";
    // A failed run returns before the file is read, so a PDF left by an earlier call is not handed
    // out as the new result.
    if (auto ran = run({"compile", std::string(main_file), out.native()}); !ran.ok()) return ran.error();
    auto bytes = fs::read_bytes(out);
    if (!bytes.ok()) return Error("Typst produced no PDF", bytes.error());
    return bytes;
}

Result<std::string> Engine::first_page_svg() const {
    // 0.10 writes one file per page and wants "{n}" in the name.
    if (auto ran = run({"compile", std::string(main_file), (folder() / "page-{n}.svg").native()}); !ran.ok()) {
        return ran.error();
    }
    const fs::Path first = folder() / "page-1.svg";
    // The run succeeded, so a missing first page means that the document had none.
    if (!fs::is_file(first)) return Error("Typst produced no pages");
    auto text = fs::read_bytes(first);
    if (!text.ok()) return Error("Typst produced no pages", text.error());
    return text;
}

// The query prints a JSON array of the recorded values: [{"page":2,"x":72,"y":90.5}] becomes page
// 2 at (72, 90.5). When several elements carry the label, the first one counts.
Result<std::optional<Position>> Engine::label_position(std::string_view label) const {
    if (!valid_label(label)) return Error(fmt::format("Invalid Typst label {:?}", std::string(label)));
    auto out = run({"query", std::string(main_file), fmt::format("<{}>", label), "--field", "value"});
    if (!out.ok()) return out.error();
    auto values = json::read<std::vector<MarkerValue>>(*out);
    if (!values.ok()) return Error("Unreadable Typst query result", values.error());
    // An unknown label is a successful result holding an empty optional, not an error.
    if (values->empty()) return std::optional<Position>();
    const MarkerValue& v = values->front();
    return std::optional<Position>(Position{v.page, v.x, v.y});
}

std::string position_marker(std::string_view label) {
    return fmt::format(
        "#locate(loc => [#metadata((page: loc.position().page, x: loc.position().x.pt(), "
        "y: loc.position().y.pt()))<{}>])",
        label);
}

}  // namespace platform::typst
