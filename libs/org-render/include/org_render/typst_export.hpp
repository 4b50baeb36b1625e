#pragma once
// Org text to PDF, for the PDF export: the text becomes a Typst document
// (page set-up, the mathematics prelude, a title block, the body), which the
// Typst engine compiles in memory, with the system's fonts.
//
// Subtrees marked as not for export (a COMMENT heading, a "noexport" tag) are
// left out. The text goes through the shared Org pre-passes (no checkbox
// pass), the Org parser, and one walk of the syntax tree by `TypstExporter`.
// LaTeX mathematics goes through the LaTeX-to-Typst converter; a formula it
// refuses is written as text, as the note has it. Nothing of the Org text can
// make the compile fail, but raw Typst of the note's own (typst snippets and
// export blocks) is passed on as written.
//
// Guarantees: `org_to_typst` never fails and an empty text gives an empty
// document; text that is not UTF-8 has its broken bytes as U+FFFD. `org_to_pdf`
// returns the PDF's bytes or the compiler's error and
// touches no file of the caller's (the export command writes the bytes).
// Threads: no shared state; any thread, several at once. `org_to_pdf` waits
// for a compiler process, up to two minutes on a huge note: callers run it off
// the UI thread (on the background executor).

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "org_syntax/traverse.hpp"
#include "platform/result.hpp"

namespace typst_export {

// The pictures a PDF shows: the note's image links (a file link without a
// description to a PNG, JPEG, GIF or SVG file that can be read, at most
// 32 MiB) are put beside the markup under names of their own. A link to
// anything else stays a link.
class PdfImages {
public:
    // Relative paths are relative to `base_folder` (none: only absolute and "~" paths).
    explicit PdfImages(std::optional<std::string> base_folder) : base_folder_(std::move(base_folder)) {}
    // The markup's name for a link target ("image-1.png"), read on the first
    // call; none when it is no picture that can be shown.
    std::optional<std::string> name_for(std::string_view target);
    // Name and bytes of every picture named so far.
    const std::vector<std::pair<std::string, std::string>>& files() const { return files_; }
    // The link target as the note writes it, of the picture named `name`.
    std::string target_of(std::string_view name) const;
    // The picture of this target shows as its link from now on (the compiler
    // could not read it).
    void leave_out(std::string_view target);

private:
    std::optional<std::string> resolve(std::string_view target) const;

    std::optional<std::string> base_folder_;
    std::vector<std::pair<std::string, std::string>> files_;
    std::vector<std::string> targets_;  // of files_, as written
    std::vector<std::pair<std::string, std::optional<std::string>>> seen_;  // file -> name
    std::vector<std::string> left_out_;  // files
};

// `paper`: a paper name the compiler knows ("a4", "us-letter" …); an unknown
// one is the compiler's error. `margin_cm`: the page margin in centimetres.
// `base_folder`: the note's folder, for its pictures. A picture the compiler
// cannot read (a cut or broken file) is left out, its link shown as text, and
// its target as the note writes it is added to `left_out`; the others stay.
platform::Result<std::string> org_to_pdf(std::string_view text, std::string_view paper, float margin_cm,
                                         const std::optional<std::string>& base_folder = std::nullopt,
                                         std::vector<std::string>* left_out = nullptr);

// The Typst document `org_to_pdf` compiles; with `images`, image links show
// their pictures (at their natural size, at most the width of the page).
std::string org_to_typst(std::string_view text, std::string_view paper, float margin_cm, PdfImages* images = nullptr);

// Text for Typst markup: a backslash before each of # $ * < > @ \ _ ` ~ / [ ]
// (the slash would start a comment, a bracket end the enclosing content).
// Not for string literals: those are written by platform::typst::string_literal.
std::string typst_escape(std::string_view text);

// The walk's state and writer. Made by `org_to_typst` for one tree and one
// walk; public so the writer's rules can be seen and tried on their own.
class TypstExporter : public org_syntax::Visitor {
public:
    // Finds the footnote definitions, so the first reference to a named
    // footnote carries its text and later ones point to it.
    explicit TypstExporter(const org_syntax::Tree& tree, PdfImages* images = nullptr);
    ~TypstExporter() override;
    TypstExporter(const TypstExporter&) = delete;
    TypstExporter& operator=(const TypstExporter&) = delete;

    org_syntax::Walk enter(const org_syntax::Tree& tree, org_syntax::NodeId node) override;
    void leave(const org_syntax::Tree& tree, org_syntax::NodeId node) override;
    void leaf(const org_syntax::Tree& tree, org_syntax::NodeId node) override;

    // Into the open table cell, else into the output.
    void push(std::string_view text);

    // The body written so far, and the TITLE and AUTHOR found.
    const std::string& output() const;
    const std::optional<std::string>& title() const;
    const std::optional<std::string>& author() const;

private:
    void text(std::string_view text);
    // `source` is the fragment as the note writes it, shown when the math is not understood.
    void math(std::string_view latex, bool display, std::string_view source);
    // A LaTeX environment: display math, numbered as LaTeX numbers it.
    void environment(std::string_view source);
    org_syntax::Walk footnote_reference(const org_syntax::Tree& tree, org_syntax::NodeId node);
    void write_table();
    void write_long_block();

    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace typst_export
