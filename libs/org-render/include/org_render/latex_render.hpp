#pragma once
// The LaTeX renderer: one math fragment → an SVG file in the per-user cache
// ("$XDG_CACHE_HOME/quorvel/latex", 0700), named by a hash of everything that
// shapes the picture, so a fragment is typeset once per machine.
//
// Two routes. First our LaTeX → Typst converter and the Typst engine (no
// system fonts; a position marker on the baseline gives inline formulas their
// baseline ratio). When that fails, `pdflatex` and `mutool`, when both were
// found: run without shell escape, reading and writing only inside a private
// temporary work folder made for the run (removed afterwards), with time-outs. Cache
// files appear whole (written beside and renamed). A fragment the typesetters
// refused is not tried again while the process lives (its key is remembered),
// so a broken formula costs nothing on the next edit; one that failed for the
// machine's sake (a time-out on a busy machine, a tool that did not start, a
// file that could not be written) is tried again on the next call.
//
// A renderer is immutable apart from that memory (guarded); `render` may run
// on several threads at once.

#include "org_core/org_ops/inline_markup.hpp"
#include "platform/fs.hpp"
#include "platform/result.hpp"
#include "platform/typst/engine.hpp"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace latex_render {

namespace fs = platform::fs;

struct LatexBackend {
    std::string pdflatex;  // a path, or a bare name found on PATH
    std::string mutool;
};

struct RenderedLatex {
    fs::Path path;  // the SVG file
    std::optional<double> width;
    std::optional<double> height;
    // Top edge to baseline over the height, 0..1; inline formulas only.
    std::optional<double> baseline_ratio;

    // Always succeeds: what cannot be read from the file's root element stays
    // absent (a ratio outside 0..1 too; "pt" after a size is allowed).
    static RenderedLatex from_path(const fs::Path& path);
};

class LatexRenderer {
public:
    // The process's renderer: the cache folder (created), `pdflatex` and
    // `mutool` looked up; when either is missing, one warning on standard error.
    static std::unique_ptr<LatexRenderer> create();
    // A renderer on a given cache folder (created 0700), for tests and tools.
    LatexRenderer(fs::Path cache_dir, std::optional<LatexBackend> backend, bool typst_route = true);
    virtual ~LatexRenderer() = default;
    LatexRenderer(const LatexRenderer&) = delete;
    LatexRenderer& operator=(const LatexRenderer&) = delete;

    // The image of `latex` (the math without its delimiters; an environment's
    // body for the environment kind), or nothing when neither route could make
    // one. `color` is six hexadecimal digits; anything else draws in black.
    virtual std::optional<RenderedLatex> render(std::string_view latex, bool display,
                                                const org_ops::LatexDelimiter& kind, std::uint32_t math_size,
                                                std::string_view color,
                                                const std::optional<std::string>& equation_number) const;

    // The picture of an earlier render still in the cache folder, without typesetting.
    std::optional<RenderedLatex> cached(std::string_view latex, bool display, std::uint32_t math_size,
                                        std::string_view color, const std::optional<std::string>& equation_number) const;
    // Whether the typesetters refused this picture before, in this process.
    bool failed_before(std::string_view latex, bool display, std::uint32_t math_size, std::string_view color,
                       const std::optional<std::string>& equation_number) const;

    // The cache folder is kept to this many pictures and bytes, the oldest
    // removed first: when the renderer is made and after every
    // `prune_interval` pictures it wrote.
    static constexpr std::size_t max_cached_files = 20'000;
    static constexpr std::uintmax_t max_cached_bytes = 256u << 20;
    static constexpr std::size_t prune_interval = 500;

    const fs::Path& cache_dir() const { return cache_dir_; }
    const std::optional<LatexBackend>& backend() const { return backend_; }

private:
    std::optional<RenderedLatex> render_with_typst(std::string_view latex, bool display, std::uint32_t math_size,
                                                   std::string_view color,
                                                   const std::optional<std::string>& equation_number,
                                                   const fs::Path& cache_file, bool& machine_fault) const;
    std::optional<RenderedLatex> render_with_pdflatex(std::string_view latex, bool display,
                                                      const org_ops::LatexDelimiter& kind, std::uint32_t math_size,
                                                      std::string_view color, const fs::Path& cache_file,
                                                      bool& machine_fault) const;

    fs::Path cache_dir_;
    std::optional<LatexBackend> backend_;
    bool typst_route_;
    mutable std::mutex failed_mutex_;
    mutable std::unordered_set<std::string> failed_keys_;
    mutable std::atomic<std::size_t> written_{0};
};

// Removes the oldest ".svg" files of `dir` (by modification time) until at
// most `max_files` of them holding at most `max_bytes` are left; other files
// and folders are left alone. Returns how many it removed.
std::size_t prune_cache_folder(const fs::Path& dir, std::size_t max_files, std::uintmax_t max_bytes);

// The process-wide renderer, made on first use.
const LatexRenderer& RENDERER();
// The engine's font options for formulas: no extra folders, no system fonts.
const platform::typst::FontOptions& TYPST_ENGINE_CACHE();

// A formula's key: SipHash-1-3 (zero keys) over the text, display flag, size,
// colour, number and `format_tag`, as 16 hexadecimal digits.
std::string formula_key(std::string_view latex, bool display, std::uint32_t math_size, std::string_view color,
                        const std::optional<std::string>& equation_number, std::string_view format_tag);
// The cache file's key (tag "typst-v5-stroke").
std::string cache_key(std::string_view latex, bool display, std::uint32_t math_size, std::string_view color,
                      const std::optional<std::string>& equation_number);

// The second route's LaTeX document.
std::string latex_document(std::string_view latex, bool display, const org_ops::LatexDelimiter& kind,
                           std::uint32_t math_size, std::string_view color);

// A program that starts with "--version" and ends within a few seconds,
// whatever its exit status.
bool tool_works(std::string_view program);
// `name` when it runs from PATH: the first PATH entry holding a regular file
// of that name, else the bare name; otherwise the first working one in
// /usr/local/texlive/<2026|2025|2024>/bin/x86_64-linux or /usr/local/bin.
std::optional<std::string> find_tool(std::string_view name);

// Doubles the root's width and height ("pt" after a number is dropped).
platform::Result<void> scale_svg_dimensions(const fs::Path& path);

}  // namespace latex_render
