/*
 * Turns formulas into SVG files in a cache folder and hands them back as RenderedLatex. A render
 * looks for the file named by the formula's key, then for a remembered failure, and only then
 * typesets: with Typst if that route is on, otherwise or after its failure with pdflatex and
 * mutool if both were found. Both routes write the same cache file atomically. Failures blamed on
 * the formula are kept in memory under a mutex, while those blamed on the machine are left open
 * for another try. The folder is pruned at construction and again after every prune_interval new
 * pictures.
 */
#include "org_render/latex_render.hpp"

#include "platform/process.hpp"
#include "platform/siphash.hpp"
#include "platform/typst/latex_math.hpp"
#include "platform/typst/string_literal.hpp"
#include "svg_text.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fmt/format.h>

namespace latex_render {

namespace {

// Written into the markup and looked up again after typesetting, so both places must use this one
// constant.
constexpr std::string_view baseline_label = "quorvel-math-baseline";
// Each tool has its own limit, so one call on this route can block for about a minute.
constexpr std::chrono::milliseconds pdflatex_timeout{30'000};
constexpr std::chrono::milliseconds mutool_timeout{30'000};

bool is_six_hex_digits(std::string_view color) {
    if (color.size() != 6) return false;
    for (char c : color) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) return false;
    }
    return true;
}

// Colours reach Typst code and the LaTeX document only as six hex digits.
std::string safe_color(std::string_view color) { return is_six_hex_digits(color) ? std::string(color) : "000000"; }

// Set rules in Typst affect only what follows them, so the page, text and numbering rules must
// precede the formula. The colour goes into a string literal unescaped and must already be six hex
// digits, which the caller ensures with safe_color. An equation number is ignored unless the
// formula is a display.
std::string typst_markup(std::string_view math, bool display, std::uint32_t math_size, std::string_view color,
                         const std::optional<std::string>& equation_number) {
    std::string text(platform::typst::MATH_PRELUDE);
    text += "#set page(width: auto, height: auto, margin: 2pt, fill: none)\n";
    text += fmt::format("#set text(size: {}pt, fill: rgb(\"{}\"), top-edge: \"bounds\", bottom-edge: \"bounds\")\n",
                        math_size, color);
    if (display && equation_number) {
        // The number is note text: a string literal, so "]" or "#" stays text.
        text += fmt::format("#set math.equation(numbering: (..nums) => [(#{})])\n",
                            platform::typst::string_literal(*equation_number));
        text += "#set math.equation(supplement: none)\n";
        text += fmt::format("$ {} $", math);
    } else if (display) {
        // The blanks inside the dollars matter: Typst sets "$ x $" as a display and "$x$" inline.
        text += fmt::format("$ {} $", math);
    } else {
        // Without a zero leading 0.10 cuts superscripts off the page.
        text += "#set par(leading: 0pt)\n";
        // The marker sits in a box without width or height, so it takes no room in front of the
        // formula.
        text += fmt::format("#box(width: 0pt, height: 0pt)[{}]${}$", platform::typst::position_marker(baseline_label),
                            math);
    }
    return text;
}

// Whether the compiler ran to its end and refused the formula (its
// diagnostics, or no page): typesetting it again gives the same. A time-out,
// a compiler that could not start or was killed is the machine's fault.
bool compiler_refused(const platform::Error& error) {
    const std::string& message = error.message();
    // This and the texts below must match the engine's messages exactly, since nothing but the
    // wording and the cause tells the cases apart.
    if (message == "Typst produced no pages") return true;
    constexpr std::string_view failed = "Typst compilation failed: ";
    // The prefix test must come before the compare, which throws if the message is shorter than
    // the prefix. 16 is the length of "ended by signal ", so "Typst compilation failed: ended by
    // signal 9" counts as the machine's fault.
    return error.cause() == nullptr && message.rfind(failed, 0) == 0 &&
           message.compare(failed.size(), 16, "ended by signal ") != 0;
}

void warn(std::string_view line) {
    std::string text = fmt::format("[org-render] {}\n", line);
    std::fwrite(text.data(), 1, text.size(), stderr);
}

fs::Path cache_folder() {
    if (auto dir = fs::cache_dir()) return *dir / "latex";
    // No home folder: a private folder for this run.
    static const std::optional<fs::TempDir> fallback = [] {
        auto made = fs::TempDir::create("quorvel-latex");
        return made.ok() ? std::optional<fs::TempDir>(std::move(*made)) : std::nullopt;
    }();
    return fallback ? fallback->path() : fs::Path("/nonexistent-quorvel-latex");
}

}  // namespace

// Hashes everything passed in, in a fixed order; changing the order or a field's width changes the
// key of every formula and orphans the files already cached.
std::string formula_key(std::string_view latex, bool display, std::uint32_t math_size, std::string_view color,
                        const std::optional<std::string>& equation_number, std::string_view format_tag) {
    platform::SipHasher h;
    h.write_str(latex);
    h.write_u8(display ? 1 : 0);
    h.write_u32_le(math_size);
    h.write_str(color);
    // The flag keeps a formula without a number apart from one whose number is empty text.
    h.write_u64_le(equation_number ? 1 : 0);
    if (equation_number) h.write_str(*equation_number);
    h.write_str(format_tag);
    return platform::hex_digest(h.finish());
}

// cached, render and failed_before all take their key from here, so they agree on which formula is
// meant. Another size or colour is another file.
std::string cache_key(std::string_view latex, bool display, std::uint32_t math_size, std::string_view color,
                      const std::optional<std::string>& equation_number) {
    // The tag changes whenever the pictures do, so older files in the cache are not shown.
    return formula_key(latex, display, math_size, color, equation_number, "typst-v5-stroke");
}

// A folder that cannot be made is not reported here; it shows up later as a failed write, which
// counts as the machine's fault. Pruning at once bounds what earlier runs left behind.
LatexRenderer::LatexRenderer(fs::Path cache_dir, std::optional<LatexBackend> backend, bool typst_route)
    : cache_dir_(std::move(cache_dir)), backend_(std::move(backend)), typst_route_(typst_route) {
    (void)fs::create_dir_all(cache_dir_, 0700);
    prune_cache_folder(cache_dir_, max_cached_files, max_cached_bytes);
}

std::unique_ptr<LatexRenderer> LatexRenderer::create() {
    std::optional<LatexBackend> backend;
    std::optional<std::string> pdflatex = find_tool("pdflatex");
    std::optional<std::string> mutool = find_tool("mutool");
    // Both tools are needed, as pdflatex yields a PDF and mutool turns it into SVG. With either
    // missing the renderer is still created, just without this route.
    if (pdflatex && mutool) {
        backend = LatexBackend{*pdflatex, *mutool};
    } else {
        warn("No LaTeX rendering backend found. Install pdflatex + mutool (mupdf-tools) for rendered math in "
             "preview.");
    }
    return std::make_unique<LatexRenderer>(cache_folder(), std::move(backend));
}

// Built on the first call and shared by the whole process; the initialisation of a local static is
// thread-safe. The search for tools happens only then, so one installed later is noticed after a
// restart.
const LatexRenderer& RENDERER() {
    static const std::unique_ptr<LatexRenderer> renderer = LatexRenderer::create();
    return *renderer;
}

const platform::typst::FontOptions& TYPST_ENGINE_CACHE() {
    static const platform::typst::FontOptions options{{}, false};
    return options;
}

// Looks at the disk only and starts no compiler. An empty result may mean not yet rendered or
// refused; failed_before tells the two apart.
std::optional<RenderedLatex> LatexRenderer::cached(std::string_view latex, bool display, std::uint32_t math_size,
                                                   std::string_view color,
                                                   const std::optional<std::string>& equation_number) const {
    const fs::Path cache_file = cache_dir_ / (cache_key(latex, display, math_size, color, equation_number) + ".svg");
    if (!fs::exists(cache_file)) return std::nullopt;
    return RenderedLatex::from_path(cache_file);
}

std::optional<RenderedLatex> LatexRenderer::render(std::string_view latex, bool display,
                                                   const org_ops::LatexDelimiter& kind, std::uint32_t math_size,
                                                   std::string_view color,
                                                   const std::optional<std::string>& equation_number) const {
    const std::string key = cache_key(latex, display, math_size, color, equation_number);
    const fs::Path cache_file = cache_dir_ / (key + ".svg");
    // The disk is asked before the failure set, so a picture written by another process is used
    // even if this one had given up on the formula.
    if (fs::exists(cache_file)) return RenderedLatex::from_path(cache_file);
    {
        // Held for the set alone, not while typesetting. Two threads may therefore render the same
        // formula at once, which is harmless to readers because each writes the file atomically.
        std::lock_guard lock(failed_mutex_);
        if (failed_keys_.count(key) != 0) return std::nullopt;
        // A control character is no mathematics: refused at once, before a
        // compiler waits out its time on it, and never tried again.
        if (std::any_of(latex.begin(), latex.end(), [](char c) {
                // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass for
                // control characters without this cast.
                const auto u = static_cast<unsigned char>(c);
                return (u < 0x20 && c != '\t' && c != '\n' && c != '\r') || u == 0x7f;
            })) {
            failed_keys_.insert(key);
            return std::nullopt;
        }
    }
    std::optional<RenderedLatex> result;
    // The routes only ever set this to true. If Typst could not start and pdflatex then refuses
    // the formula, it stays true and the formula is tried again.
    bool machine_fault = false;
    if (typst_route_) {
        result = render_with_typst(latex, display, math_size, color, equation_number, cache_file, machine_fault);
    }
    if (!result && backend_) {
        result = render_with_pdflatex(latex, display, kind, math_size, color, cache_file, machine_fault);
    }
    if (!result) {
        // Tried again on the next call when the machine was to blame.
        if (!machine_fault) {
            std::lock_guard lock(failed_mutex_);
            failed_keys_.insert(key);
        }
    } else if ((written_.fetch_add(1) + 1) % prune_interval == 0) {
        // fetch_add returns the old count, so adding 1 gives this picture's own number, and just
        // one thread meets each multiple of the interval. Cache hits returned earlier and are not
        // counted.
        prune_cache_folder(cache_dir_, max_cached_files, max_cached_bytes);
    }
    return result;
}

// Reports failures of this renderer object only; the set is not written to disk, so a new process
// starts with none.
bool LatexRenderer::failed_before(std::string_view latex, bool display, std::uint32_t math_size,
                                  std::string_view color, const std::optional<std::string>& equation_number) const {
    const std::string key = cache_key(latex, display, math_size, color, equation_number);
    std::lock_guard lock(failed_mutex_);
    return failed_keys_.count(key) != 0;
}

// Deletes the oldest pictures until both limits hold and returns how many really went. With sizes
// 40, 30 and 50 from oldest to newest and a limit of 80 bytes, removing the first brings 120 down
// to 80 and the loop stops.
std::size_t prune_cache_folder(const fs::Path& dir, std::size_t max_files, std::uintmax_t max_bytes) {
    namespace stdfs = std::filesystem;
    struct Picture {
        stdfs::file_time_type written;
        std::uintmax_t bytes;
        stdfs::path path;
    };
    std::vector<Picture> pictures;
    std::uintmax_t total = 0;
    std::error_code ec;
    // The error_code forms do not throw on file system errors: a folder that cannot be opened ends
    // the loop at once, and pruning then finds nothing to do.
    for (stdfs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e;
        // is_regular_file follows links, hence the separate test for them. Whatever is skipped
        // here is neither counted nor deleted.
        if (!it->is_regular_file(e) || it->is_symlink(e) || it->path().extension() != ".svg") continue;
        const std::uintmax_t bytes = it->file_size(e);
        // A file may vanish between listing and reading, for instance through another process
        // pruning; it is passed over.
        if (e) continue;
        const stdfs::file_time_type written = it->last_write_time(e);
        if (e) continue;
        pictures.push_back({written, bytes, it->path()});
        total += bytes;
    }
    if (pictures.size() <= max_files && total <= max_bytes) return 0;
    // Age is the time of writing, not of last use, so a picture shown often can still be the first
    // to go.
    std::sort(pictures.begin(), pictures.end(),
              [](const Picture& a, const Picture& b) { return a.written < b.written; });
    std::size_t removed = 0, left = pictures.size();
    for (const Picture& p : pictures) {
        if (left <= max_files && total <= max_bytes) break;
        std::error_code e;
        if (stdfs::remove(p.path, e)) ++removed;
        // Counted down even if the removal failed, so a file that cannot be deleted does not cost
        // a newer one its place.
        --left;
        total -= p.bytes;
    }
    return removed;
}

// Translates the formula to Typst, typesets it, edits the SVG text and stores it. Each empty
// return either sets machine_fault or leaves it alone, and that decides whether render remembers
// the failure.
std::optional<RenderedLatex> LatexRenderer::render_with_typst(std::string_view latex, bool display,
                                                              std::uint32_t math_size, std::string_view color,
                                                              const std::optional<std::string>& equation_number,
                                                              const fs::Path& cache_file, bool& machine_fault) const {
    auto math = platform::typst::latex_to_typst(latex);
    // Translation depends on the formula alone, so machine_fault stays as it was.
    if (!math.ok()) return std::nullopt;
    auto engine = platform::typst::Engine::create(typst_markup(*math, display, math_size, safe_color(color),
                                                               equation_number),
                                                  TYPST_ENGINE_CACHE(), platform::typst::FORMULA_TIMEOUT);
    if (!engine.ok()) {
        machine_fault = true;
        return std::nullopt;
    }
    auto svg = engine->first_page_svg();
    if (!svg.ok()) {
        if (!compiler_refused(svg.error())) machine_fault = true;
        return std::nullopt;
    }
    // Read before the picture is scaled, while the height is still in the units of the label's
    // position.
    const std::optional<double> page_height = svg_root_size(*svg).height;
    if (!page_height) return std::nullopt;  // not an SVG we can read
    std::string text = std::move(*svg);
    // Only inline formulas carry the marker. A baseline at 12 on a page 16 high gives 0.750000000;
    // if the position is not found, the picture is still used, without the attribute.
    if (!display) {
        auto position = engine->label_position(baseline_label);
        if (position.ok() && *position && *page_height > 0) {
            insert_root_attribute(text, fmt::format("data-baseline-ratio=\"{:.9f}\"", (*position)->y / *page_height));
        }
    }
    // The engine we ship cannot outline text itself: a thin outline of 0.02 em
    // in the text's colour goes on the glyphs of its picture, so formulas are
    // as heavy as the text around them.
    text = outline_glyphs(text, safe_color(color), 0.02 * math_size);
    // The baseline ratio is a fraction of the height, so it still holds after scaling.
    text = scale_root_size(text, 1.06);
    if (!fs::write_atomic(cache_file, text).ok() || !fs::exists(cache_file)) {
        machine_fault = true;
        return std::nullopt;
    }
    return RenderedLatex::from_path(cache_file);
}

// Runs pdflatex and then mutool in a temporary folder and copies the scaled SVG into the cache.
// backend_ must be set, which render checks before calling.
std::optional<RenderedLatex> LatexRenderer::render_with_pdflatex(std::string_view latex, bool display,
                                                                 const org_ops::LatexDelimiter& kind,
                                                                 std::uint32_t math_size, std::string_view color,
                                                                 const fs::Path& cache_file,
                                                                 bool& machine_fault) const {
    namespace process = platform::process;
    // Unless a tool ran to its end and refused the formula, a failure is the
    // machine's: a tool that did not start or ran out of time, a file that
    // could not be written.
    bool refused = false;
    // Captures refused by reference, so it has to be set before fail is called, as both tool
    // checks below do.
    auto fail = [&](const std::string& why) -> std::optional<RenderedLatex> {
        warn(fmt::format("LaTeX render failed for {:?}: {}", std::string(latex), why));
        if (!refused) machine_fault = true;
        return std::nullopt;
    };
    // A private folder per run (0700, unpredictable name): nobody can prepare
    // it or plant links in it, and two runs never share one.
    auto work = fs::TempDir::create("quorvel-latex-work_" + cache_file.stem().native());
    if (!work.ok()) return fail(work.error().full_message());
    // Just a path; work owns the folder and has to stay in scope until the SVG has been read back.
    const fs::Path folder = work->path();
    if (auto w = fs::write_atomic(folder / "math.tex", latex_document(latex, display, kind, math_size, color));
        !w.ok()) {
        return fail(w.error().full_message());
    }

    process::Command tex;
    tex.program = backend_->pdflatex;
    // No shell escape, and TeX may open files only below its working folder.
    tex.args = {"-no-shell-escape", "-interaction=nonstopmode", "-halt-on-error", "math.tex"};
    // The file name is relative and the "p" setting rejects absolute paths, so TeX has to start
    // inside the folder.
    tex.working_dir = folder;
    tex.env = {{"openin_any", "p"}, {"openout_any", "p"}, {"shell_escape", "f"}};
    tex.stdout_mode = process::OutputMode::Discard;
    tex.stderr_mode = process::OutputMode::Discard;
    tex.timeout = pdflatex_timeout;
    // With nonstopmode and halt-on-error, TeX ends at the first error instead of waiting for an
    // answer on the terminal.
    auto ran = process::run(tex);
    if (!ran.ok()) return fail(ran.error().full_message());
    // Success also requires the PDF itself, since TeX can end normally without having produced a
    // page.
    if (!ran->success() || !fs::is_file(folder / "math.pdf")) {
        refused = !ran->timed_out;
        // -1 stands for a run that timed out or has no exit code.
        return fail(fmt::format("pdflatex exited with {}", ran->exit_code && !ran->timed_out ? *ran->exit_code : -1));
    }

    process::Command convert;
    convert.program = backend_->mutool;
    convert.args = {"convert", "-F", "svg", "-o", (folder / "math.svg").native(), (folder / "math.pdf").native()};
    convert.working_dir = folder;
    convert.stdout_mode = process::OutputMode::Discard;
    convert.stderr_mode = process::OutputMode::Discard;
    convert.timeout = mutool_timeout;
    auto converted = process::run(convert);
    if (!converted.ok()) return fail(converted.error().full_message());
    if (!converted->success()) {
        refused = !converted->timed_out;
        return fail("mutool convert failed");
    }
    // mutool numbers the pages of its output.
    if (fs::is_file(folder / "math1.svg")) {
        // The document has one page, so number 1 is the whole picture; the steps below expect it
        // under the plain name.
        if (auto r = fs::rename(folder / "math1.svg", folder / "math.svg"); !r.ok()) return fail(r.error().full_message());
    }
    if (auto scaled = scale_svg_dimensions(folder / "math.svg"); !scaled.ok()) {
        return fail(scaled.error().full_message());
    }
    // Into the cache through a temporary file and a rename: no reader sees half a file.
    auto svg = fs::read_bytes(folder / "math.svg");
    if (!svg.ok()) return fail(svg.error().full_message());
    if (auto w = fs::write_atomic(cache_file, *svg); !w.ok()) return fail(w.error().full_message());
    if (!fs::exists(cache_file)) {
        warn(fmt::format("LaTeX render produced no output for: {}", latex));
        return std::nullopt;
    }
    return RenderedLatex::from_path(cache_file);
}

}  // namespace latex_render
