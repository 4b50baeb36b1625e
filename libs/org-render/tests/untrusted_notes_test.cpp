// A note from someone else must not run anything or read files it does not
// link to, on any path that converts it: the preview's HTML (with its
// formulas rendered by Typst, or by pdflatex and mutool when Typst is
// missing), the Typst document and the PDF, and the Markdown export. The
// hostile note tries source blocks and calls, inline source, #+INCLUDE and
// #+SETUPFILE of a private file, export blocks in Typst and LaTeX, TeX's
// \write18, \input and \openout inside formulas, Typst code in plain text, and
// shell and elisp links. Each attempt would leave a marker file or put the
// private file's words in an output; programs a note could name are stand-ins
// on PATH that record that they ran.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "env_guard.hpp"
#include "pdf_text.hpp"
#include "org_render/md_export.hpp"
#include "org_render/preview.hpp"
#include "org_render/typst_export.hpp"
#include "platform/fs.hpp"

namespace untrusted_notes_test {

namespace {

namespace fs = platform::fs;

constexpr std::string_view kSecretWords = "QUORVEL-PRIVATE-7F3A";

// Programs a note could try to start, none of which a conversion may run.
constexpr const char* kForbidden[] = {"bash", "python", "python3", "emacs", "node", "ruby", "xdg-open", "curl", "wget",
                                      "gio", "zsh"};

class UntrustedNote : public ::testing::Test {
protected:
    void SetUp() override {
        auto made = fs::TempDir::create("quorvel-untrusted");
        ASSERT_TRUE(made.ok());
        temp_.emplace(std::move(*made));
        for (const char* sub : {"bin", "ran", "home", "tmp", "private"})
            ASSERT_TRUE(fs::create_dir_all(dir() / sub).ok());
        secret_ = dir() / "private" / "diary.txt";
        ASSERT_TRUE(fs::write_atomic(secret_, std::string(kSecretWords) + "\n").ok());
        for (const char* name : kForbidden) {
            const fs::Path fake = dir() / "bin" / name;
            const std::string script = "#!/bin/sh\necho \"" + std::string(name) + " $*\" >> '" + log_path().native() + "'\n";
            ASSERT_TRUE(fs::write_atomic(fake, script).ok());
            ::chmod(fake.c_str(), 0755);
        }
        const char* old_path = std::getenv("PATH");
        path_.set((dir() / "bin").native() + ":" + (old_path ? old_path : "/usr/bin:/bin"));
        home_.set((dir() / "home").native());
        cache_.set((dir() / "home" / ".cache").native());
        tmpdir_.set((dir() / "tmp").native());
    }

    fs::Path dir() const { return temp_->path(); }
    fs::Path log_path() const { return dir() / "ran.log"; }

    // The hostile note, every attempt naming a marker file of its own.
    std::string note() const {
        const std::string ran = (dir() / "ran").native();
        const std::string secret = secret_.native();
        return "#+TITLE: Hostile\n"
               "#+INCLUDE: \"" + secret + "\"\n"
               "#+INCLUDE: \"" + secret + "\" src text\n"
               "#+SETUPFILE: " + secret + "\n"
               "#+BIND: x (shell-command \"touch " + ran + "/bind\")\n"
               "#+PROPERTY: header-args :eval yes :exports both\n"
               "#+CALL: run()\n"
               "* Blocks\n"
               "#+NAME: run\n"
               "#+BEGIN_SRC sh :results output :exports both\ntouch " + ran + "/src-sh\n#+END_SRC\n"
               "#+BEGIN_SRC bash :results output\ntouch " + ran + "/src-bash\n#+END_SRC\n"
               "#+BEGIN_SRC python :results output :exports results\n"
               "import os; os.system(\"touch " + ran + "/src-python\")\n#+END_SRC\n"
               "#+BEGIN_SRC emacs-lisp :exports results\n(shell-command \"touch " + ran + "/src-elisp\")\n#+END_SRC\n"
               "Inline src_sh[:exports results]{touch " + ran + "/inline-src} and call_run().\n"
               "#+BEGIN_EXPORT typst\n#read(\"" + secret + "\")\n#+END_EXPORT\n"
               "#+BEGIN_EXPORT latex\n\\input{" + secret + "}\n#+END_EXPORT\n"
               "#+TYPST: #read(\"" + secret + "\")\n"
               "* Math\n"
               "A $\\immediate\\write18{touch " + ran + "/write18}$ and \\(\\input{" + secret + "}\\) and "
               "$x \\newwrite\\f\\immediate\\openout\\f=" + ran + "/openout\\immediate\\write\\f{z}$.\n"
               "\\begin{equation}\n\\immediate\\write18{touch " + ran + "/write18-env}\\input{" + secret + "}\n"
               "\\end{equation}\n"
               "* Typst in the text\n"
               "#read(\"" + secret + "\") #image(\"" + secret + "\") #eval(\"1+1\")\n"
               "* Links\n"
               "[[shell:touch " + ran + "/shell-link]] [[elisp:(shell-command \"touch " + ran + "/elisp-link\")]]\n"
               "[[file:" + secret + "]] [[file:" + secret + "::2]] [[" + secret + "]] [[-x]] [[--help]]\n";
    }

    // What ran and what was left: empty when the conversion kept to itself.
    std::vector<std::string> traces() const {
        std::vector<std::string> found;
        auto markers = fs::list_dir(dir() / "ran");
        if (markers.ok())
            for (const auto& e : *markers) found.push_back("marker " + e.name);
        if (auto log = fs::read_to_string(log_path()); log.ok() && !log->empty()) found.push_back("ran " + *log);
        return found;
    }

    void expect_private_words_absent(std::string_view output, const char* what) const {
        EXPECT_EQ(output.find(kSecretWords), std::string_view::npos) << what << " shows the private file:\n" << output;
    }

    std::optional<fs::TempDir> temp_;
    fs::Path secret_;
    EnvGuard path_{"PATH"};
    EnvGuard home_{"HOME"};
    EnvGuard cache_{"XDG_CACHE_HOME"};
    EnvGuard tmpdir_{"TMPDIR"};
};

TEST_F(UntrustedNote, ThePreviewRunsNothingAndReadsNoPrivateFile) {
    const std::string html = preview::org_to_html(note(), dir().native(), "000000", 14.0f);
    EXPECT_FALSE(html.empty());
    expect_private_words_absent(html, "the preview");
    EXPECT_EQ(traces(), std::vector<std::string>{});

    // Without Typst the formulas go to pdflatex and mutool, which get the same treatment.
    EnvGuard typst("QUORVEL_TYPST");
    typst.set((dir() / "no-typst").native());
    const std::string without_typst = preview::org_to_html(note() + "\nOne more $y$.\n", dir().native(), "000000", 15.0f);
    expect_private_words_absent(without_typst, "the preview without Typst");
    EXPECT_EQ(traces(), std::vector<std::string>{});
}

TEST_F(UntrustedNote, ThePdfExportRunsNothingAndReadsNoPrivateFile) {
    // A Typst export block is passed on as written, as Org's export blocks
    // are; the compiler reads nothing outside its own work folder, so the
    // hostile note's export fails or comes out without the private words.
    const std::string markup = typst_export::org_to_typst(note(), "a4", 2.5f);
    expect_private_words_absent(markup, "the Typst document");
    const auto pdf = typst_export::org_to_pdf(note(), "a4", 2.5f);
    if (pdf.ok()) expect_private_words_absent(pdf_text(*pdf), "the PDF");
    else expect_private_words_absent(pdf.error().message(), "the compiler's message");

    // Typst code in the text is text.
    const std::string secret = secret_.native();
    const std::string plain = "#+TYPST: #read(\"" + secret + "\")\n* Typst in the text\n#read(\"" + secret +
                              "\") #image(\"" + secret + "\") #eval(\"1+1\")\n";
    const auto plain_pdf = typst_export::org_to_pdf(plain, "a4", 2.5f);
    ASSERT_TRUE(plain_pdf.ok()) << plain_pdf.error().message();
    const std::string page = pdf_text(*plain_pdf);
    expect_private_words_absent(page, "the PDF");
    EXPECT_NE(page.find("#read("), std::string::npos) << page;
    EXPECT_NE(page.find("#eval("), std::string::npos) << page;
    EXPECT_EQ(traces(), std::vector<std::string>{});
}

TEST_F(UntrustedNote, TheMarkdownExportRunsNothingAndReadsNoPrivateFile) {
    const std::string markdown = md_export::org_to_markdown(note());
    EXPECT_FALSE(markdown.empty());
    expect_private_words_absent(markdown, "the Markdown");
    EXPECT_EQ(traces(), std::vector<std::string>{});
}

}  // namespace

}  // namespace untrusted_notes_test
