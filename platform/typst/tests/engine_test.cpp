/*
 * Checks what the engine makes of markup (SVG, PDF, label positions) and how it fails: bad markup,
 * reads outside its folder, a compiler that hangs or is absent. Creating an engine succeeds even
 * with bad markup or no compiler; those errors come from first_page_svg or pdf, so the tests
 * assert the two steps apart. Two tests swap the compiler through QUORVEL_TYPST, while those that
 * expect output need a working one. The string literal is checked twice, as text and by having
 * Typst compile it.
 */
#include "platform/typst/engine.hpp"
#include "platform/typst/string_literal.hpp"

#include "env_guard.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>

namespace engine_test {

namespace fs = platform::fs;
namespace typst = platform::typst;

namespace {

TEST(TypstEngine, SvgPdfAndLabelPosition) {
    // The marker sits in a box of no size ahead of the formula, so it takes no width and its x is
    // the page's left edge plus the margin.
    const std::string markup = "#set page(width: auto, height: auto, margin: 2pt)\n#set text(size: 16pt)\n#box(width: 0pt, height: 0pt)[" +
                               typst::position_marker("base-line") + "]$x^2 + y$";
    auto engine = typst::Engine::create(markup);
    ASSERT_TRUE(engine.ok()) << engine.error().full_message();

    auto svg = engine->first_page_svg();
    ASSERT_TRUE(svg.ok()) << svg.error().full_message();
    // rfind from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(svg->rfind("<svg", 0), 0u);
    EXPECT_NE(svg->find("height=\""), std::string::npos);

    auto pdf = engine->pdf();
    ASSERT_TRUE(pdf.ok()) << pdf.error().full_message();
    EXPECT_EQ(pdf->substr(0, 5), "%PDF-");

    auto position = engine->label_position("base-line");
    ASSERT_TRUE(position.ok()) << position.error().full_message();
    ASSERT_TRUE(position->has_value());
    EXPECT_EQ((*position)->page, 1);
    EXPECT_DOUBLE_EQ((*position)->x, 2.0);  // the margin
    // The exact y depends on font metrics, so it is only held between the top margin and the
    // height one 16pt line could need.
    EXPECT_GT((*position)->y, 2.0);
    EXPECT_LT((*position)->y, 30.0);

    // A label that is not there is a good result without a value; a name with ">", which closes a
    // label in Typst, is an error.
    auto missing = engine->label_position("nothing-here");
    ASSERT_TRUE(missing.ok());
    EXPECT_FALSE(missing->has_value());
    EXPECT_FALSE(engine->label_position("a>b").ok());
}

TEST(TypstEngine, CompileErrorCarriesTheCompilersText) {
    auto engine = typst::Engine::create("$ undefinedthing $");
    ASSERT_TRUE(engine.ok());
    auto svg = engine->first_page_svg();
    ASSERT_FALSE(svg.ok());
    EXPECT_EQ(svg.error().message().rfind("Typst compilation failed: ", 0), 0u) << svg.error().message();
    EXPECT_NE(svg.error().message().find("unknown variable: undefinedthing"), std::string::npos);
}

TEST(TypstEngine, MarkupCannotReadOutsideItsFolder) {
    auto secret_dir = fs::TempDir::create("quorvel-typst-secret");
    ASSERT_TRUE(secret_dir.ok());
    const fs::Path secret = secret_dir->path() / "secret.txt";
    ASSERT_TRUE(fs::write_atomic(secret, "top secret words").ok());
    const std::string name = secret_dir->path().filename().native();
    // The secret is tried by absolute path and by climbing out of the engine's folder into a
    // sibling temporary folder.
    for (const std::string& path : {secret.native(), "../" + name + "/secret.txt"}) {
        auto engine = typst::Engine::create("#read(\"" + path + "\")");
        ASSERT_TRUE(engine.ok());
        auto svg = engine->first_page_svg();
        ASSERT_FALSE(svg.ok()) << path;
        // The error carries the compiler's own text, so that must not leak the file's words
        // either.
        EXPECT_EQ(svg.error().message().find("top secret"), std::string::npos);
    }
}

// A file the markup shows sits beside it; no name can place one elsewhere.
TEST(TypstEngine, FilesBesideTheMarkup) {
    auto engine = typst::Engine::create("#read(\"note.txt\")");
    ASSERT_TRUE(engine.ok());
    ASSERT_TRUE(engine->add_file("note.txt", "words beside").ok());
    auto svg = engine->first_page_svg();
    ASSERT_TRUE(svg.ok()) << svg.error().message();
    for (const char* name : {"", "../x.png", "a/b.png", ".hidden", "main.typ", "a b.png"})
        EXPECT_FALSE(engine->add_file(name, "x").ok()) << name;
    // A refused name must also leave nothing behind: "../x.png" would have landed in the parent
    // folder.
    EXPECT_FALSE(fs::exists(engine->folder().parent_path() / "x.png"));
}

TEST(TypstEngine, HungCompilerIsKilledAtTheTimeOut) {
    auto bin = fs::TempDir::create("quorvel-typst-stub");
    ASSERT_TRUE(bin.ok());
    const fs::Path stub = bin->path() / "typst";
    // The script sleeps 30 s, a hundred times the 300 ms limit set below.
    ASSERT_TRUE(fs::write_atomic(stub, "#!/bin/sh\nsleep 30\n").ok());
    ::chmod(stub.c_str(), 0755);
    EnvGuard env("QUORVEL_TYPST");
    env.set(stub.native());

    auto engine = typst::Engine::create("x", {}, std::chrono::milliseconds(300));
    ASSERT_TRUE(engine.ok());
    const auto start = std::chrono::steady_clock::now();
    auto svg = engine->first_page_svg();
    const auto spent = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(svg.ok());
    EXPECT_EQ(svg.error().message(), "Typst compilation timed out after 300 ms");
    // Ten seconds leaves room for a slow machine yet is well short of 30, so passing shows that
    // the call did not wait for the script to finish.
    EXPECT_LT(spent, std::chrono::seconds(10));
}

TEST(TypstEngine, MissingCompiler) {
    EnvGuard env("QUORVEL_TYPST");
    env.set("/nonexistent/typst");
    auto engine = typst::Engine::create("x");
    ASSERT_TRUE(engine.ok());
    // Both outputs must report the absent compiler with the same message.
    for (const auto& error : {engine->pdf().error(), engine->first_page_svg().error()}) {
        EXPECT_EQ(error.message(), "Typst compiler not found");
    }
}

TEST(TypstEngine, FolderIsPrivateAndGoesWithTheEngine) {
    // Declared outside the block so the path can still be checked once the engine is destroyed.
    fs::Path folder;
    {
        auto engine = typst::Engine::create("x");
        ASSERT_TRUE(engine.ok());
        folder = engine->folder();
        struct stat st {};
        ASSERT_EQ(::stat(folder.c_str(), &st), 0);
        // The mask drops the file type bits; 0700 leaves access to the owner alone.
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    EXPECT_FALSE(fs::exists(folder));
}

TEST(TypstStringLiteral, EscapesEverythingThatCouldEndTheString) {
    const struct {
        const char* text;
        const char* literal;
    } cases[] = {
        {"plain", "\"plain\""},
        {"a\"b", "\"a\\\"b\""},
        {"back\\slash", "\"back\\\\slash\""},
        {"line\nfeed\r\t", "\"line\\nfeed\\r\\t\""},
        {"\x01", "\"\\u{1}\""},
        {"#code $math$ ü", "\"#code $math$ ü\""},
    };
    for (const auto& c : cases) EXPECT_EQ(typst::string_literal(c.text), c.literal) << c.text;
}

TEST(TypstStringLiteral, CompilesToTheSameText) {
    const std::string text = "quote \" back \\ hash # dollar $ ] \n end";
    std::string codes;
    // The text is plain ASCII, so each byte is also its code point.
    for (unsigned char c : text) codes += std::to_string(c) + ", ";
    // Typst itself compares the code points, and a failed assert is a compile error, so a good SVG
    // proves that the literal reads back unchanged.
    auto engine = typst::Engine::create("#let s = " + typst::string_literal(text) +
                                        "\n#assert.eq(s.codepoints().map(str.to-unicode), (" + codes + "))\nok");
    ASSERT_TRUE(engine.ok());
    auto svg = engine->first_page_svg();
    EXPECT_TRUE(svg.ok()) << svg.error().full_message();
}

}  // namespace

}  // namespace engine_test
