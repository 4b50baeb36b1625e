#pragma once
// The Typst engine: compiles Typst markup held in memory with the `typst`
// compiler (0.10) run as a separate process.
//
// Each engine writes its markup as "main.typ" into a private temporary folder
// (mode 0700) that is also the compiler's project root, so the markup can read
// no file outside it; the folder goes when the engine does. Every operation is
// one run of the compiler, killed with its process group when the time-out
// passes. The compiler is `$QUORVEL_TYPST` when set, else "typst" in the
// program's libexec/quorvel/ folder (platform/program_files.hpp); without
// either every operation fails with "Typst compiler not found".
//
// Fonts: the compiler's embedded faces are always there. 0.10 has no switch to
// leave the system's fonts out, so an engine without them runs the compiler
// with an empty fontconfig file (only the embedded faces and `font_paths`).
//
// Engines are independent: several may run at once on any threads.

#include "platform/fs.hpp"
#include "platform/result.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::typst {

struct FontOptions {
    std::vector<fs::Path> font_paths;  // extra folders searched for fonts
    bool system_fonts = false;         // the system's fontconfig fonts too
};

// The time-outs callers use: one formula, one whole document.
inline constexpr std::chrono::milliseconds FORMULA_TIMEOUT{10'000};
inline constexpr std::chrono::milliseconds DOCUMENT_TIMEOUT{120'000};

// Where a labelled element sits, in points from the page's top left corner.
struct Position {
    int page = 1;  // from 1
    double x = 0;
    double y = 0;
};

class Engine {
public:
    // Writes the markup into a fresh private folder. Fails only when the
    // folder or the file cannot be made.
    static Result<Engine> create(std::string_view main_source, FontOptions fonts = {},
                                 std::chrono::milliseconds timeout = FORMULA_TIMEOUT);

    // Writes a file beside the markup (an image it shows), which the markup
    // names by `name`: ASCII letters, digits, "-", "_" and ".", not first, and
    // not "main.typ". Fails on another name or when the file cannot be written.
    Result<void> add_file(std::string_view name, std::string_view bytes) const;

    // The PDF file's bytes. A compile error is "Typst compilation failed: {}"
    // with the compiler's own diagnostics; a time-out is
    // "Typst compilation timed out after {} ms".
    Result<std::string> pdf() const;
    // The first page as SVG text (root width and height in points, without
    // unit). Errors as for pdf(); a document without pages is
    // "Typst produced no pages".
    Result<std::string> first_page_svg() const;
    // The position recorded by `position_marker(label)` in the markup; absent
    // when no element carries the label. Errors as for pdf().
    Result<std::optional<Position>> label_position(std::string_view label) const;

    const fs::Path& folder() const { return folder_.path(); }

private:
    Engine(fs::TempDir folder, FontOptions fonts, std::chrono::milliseconds timeout)
        : folder_(std::move(folder)), fonts_(std::move(fonts)), timeout_(timeout) {}
    Result<std::string> run(std::vector<std::string> args) const;

    fs::TempDir folder_;
    FontOptions fonts_;
    std::chrono::milliseconds timeout_;
};

// Markup that records its own position under `label` (letters, digits, "-"
// and "_"), for `Engine::label_position`. It takes no room: put it where the
// position is wanted, e.g. in a zero-sized box on a text line's baseline.
// 0.10's query reports metadata values but not where they sit, so the marker
// stores the position as its value (numbers in points: lengths would be
// rounded to two decimals).
std::string position_marker(std::string_view label);

// The compiler the engine runs: `$QUORVEL_TYPST` when set and not empty, else
// the one beside the program (libexec/quorvel/typst); absent when that file
// does not exist.
std::optional<fs::Path> compiler_path();

}  // namespace platform::typst
